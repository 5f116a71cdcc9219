// The program as tests run it when they need a fence of their own: the directory that
// TINTRA_TEST_FENCE names is fenced besides "/etc", so that a test can watch a refusal without
// ever reaching the real "/etc". TINTRA_TEST_APPEND_BEFORE_RENAME holds a text appended to each
// file that a rewrite is about to replace, right before its last check, as an editor saving in
// place at that moment would. Built with the tests only; the program itself has no such way.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/entry.hpp"
#include "library/backend.hpp"

namespace {

const char* appended = nullptr;

void append_in_place(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  static_cast<void>(::write(fd, appended, std::strlen(appended)));
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* fence = std::getenv("TINTRA_TEST_FENCE")) {
    tintra::library::backend::fence_also_for_tests(fence);
  }
  if ((appended = std::getenv("TINTRA_TEST_APPEND_BEFORE_RENAME")) != nullptr) {
    tintra::library::backend::before_rename_for_tests(&append_in_place);
  }
  return tintra::cli::main_entry(argc, argv);
}
