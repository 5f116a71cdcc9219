#include "app/debug.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>
#include <cerrno>
#include <string>

#include "core/text.hpp"
#include "term/output.hpp"

namespace tintra::app::debug {

Trace Trace::from(const shell::EnvLookup& env) {
  return Trace{env("TINTRA_DEBUG").has_value(), env("TINTRA_DEBUG_LOG")};
}

Trace Trace::from_environment() {
  return from(&shell::process_env);
}

void emit(const Trace& trace, std::string_view message) {
  if (!trace.on) return;
  const std::string line = fmt::format("tintra.app: {}\n", message);
  // Best effort: a failure drops the rest of the line.
  static_cast<void>(term::write_fully(STDERR_FILENO, line));
  if (!trace.log || trace.log->empty() || !core::text::is_valid_utf8(*trace.log)) return;
  const char* log = trace.log->c_str();
  // Opened and closed for every line, so a log removed or rotated meanwhile is simply recreated.
  // Never waits: a log that is a pipe nobody reads (or one that is full) loses the line instead
  // of stopping the session.
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return;
  static_cast<void>(term::write_fully(fd, line));
  ::close(fd);
}

void redraw(const Trace& trace, std::size_t width, std::size_t height, std::size_t rows,
            std::size_t blocks, std::size_t selected, std::size_t widest) {
  emit(trace, fmt::format("redraw {}x{}: {} rows, {} blocks, sel={}, widest={}", width, height,
                          rows, blocks, selected, widest));
}

void stages(const Trace& trace, double key_ms, double frame_ms, double draw_ms) {
  emit(trace,
       fmt::format("stages key={:.3f}ms frame={:.3f}ms draw={:.3f}ms", key_ms, frame_ms, draw_ms));
}

}  // namespace tintra::app::debug
