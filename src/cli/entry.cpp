#include "cli/entry.hpp"

#include <unistd.h>
#include <csignal>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/fd_stream.hpp"
#include "cli/run.hpp"
#include "cli/write.hpp"
#include "core/error.hpp"
#include "library/env.hpp"

namespace tintra::cli {
namespace {

// A reader that went away must not kill the process: the write fails, and writes ignore that.
void ignore_broken_pipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace

int main_entry(int argc, char** argv) {
  ignore_broken_pipe();
  const bool interactive = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  const std::vector<std::string> args(argv, argv + argc);

  // Standard output goes out line by line and before anything on standard error, so both
  // streams interleave on a terminal as they were written.
  FdWriter out_buffer(STDOUT_FILENO, FdWriter::Flush::EachLine);
  FdWriter err_buffer(STDERR_FILENO, FdWriter::Flush::EachWrite);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  err.tie(&out);

  int status = 0;
  try {
    // The commands see the process environment through this lookup only.
    status = run(args, out, err, interactive, std::nullopt, library::process_env);
  } catch (const core::InternalError& e) {
    write_line(err, e.what());
    status = 101;
  } catch (const std::bad_alloc&) {
    // Only what runs before or after a command can land here; `cli::run` catches its own.
    fail(err, OUT_OF_MEMORY);
    status = 1;
  }
  out.flush();
  return status;
}

}  // namespace tintra::cli
