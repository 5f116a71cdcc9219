// The program as tests run it when they need a fence of their own: the directory that
// TINTRA_TEST_FENCE names is fenced besides "/etc", so that a test can watch a refusal without
// ever reaching the real "/etc". Right before its last check of each file that a rewrite is about
// to replace, TINTRA_TEST_APPEND_BEFORE_RENAME holds a text appended to the file, as an editor
// saving in place at that moment would; TINTRA_TEST_TOUCH_BEFORE_RENAME (any value) has the
// file's times set to now, which moves its change time and no byte, as a touch would;
// TINTRA_TEST_CHMOD_BEFORE_RENAME holds an octal mode the file is given, as a chmod would;
// TINTRA_TEST_EDIT_BEFORE_RENAME holds a text written over the file's first bytes, its
// modification time put back after, as `cp -p` or a sync tool would;
// TINTRA_TEST_REPLACE_BEFORE_RENAME holds a text that a new file put over the file by a rename
// holds, as an editor that saves through a file of its own would; and
// TINTRA_TEST_EXIT_BEFORE_RENAME (any value) ends the process there at once, leaving its
// temporary file, as a kill would. Built with the tests only; the program itself has no such way.
#include <fcntl.h>
#include <sys/stat.h>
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

// The change time moves in ticks of the system's coarse clock: the times are set again until it
// has moved.
void touch(const std::string& path) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return;
  struct stat now = before;
  for (int i = 0; i < 1'000'000 && now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                  now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
       ++i) {
    if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0 || ::stat(path.c_str(), &now) != 0) {
      return;
    }
  }
}

mode_t given_mode = 0;

void set_mode(const std::string& path) {
  static_cast<void>(::chmod(path.c_str(), given_mode));
}

const char* edit_text = nullptr;

void edit_keeping_times(const std::string& path) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  static_cast<void>(::pwrite(fd, edit_text, std::strlen(edit_text), 0));
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  static_cast<void>(::futimens(fd, times));
  ::close(fd);
}

const char* replacement = nullptr;

void replace_by_rename(const std::string& path) {
  const std::string saved = path + ".saved";
  const int fd = ::open(saved.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static_cast<void>(::write(fd, replacement, std::strlen(replacement)));
  ::close(fd);
  static_cast<void>(::rename(saved.c_str(), path.c_str()));
}

// Exit status 137, as of a process killed by SIGKILL.
void exit_at_once(const std::string&) {
  ::_exit(128 + 9);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* fence = std::getenv("TINTRA_TEST_FENCE")) {
    tintra::library::backend::fence_also_for_tests(fence);
  }
  if ((appended = std::getenv("TINTRA_TEST_APPEND_BEFORE_RENAME")) != nullptr) {
    tintra::library::backend::before_rename_for_tests(&append_in_place);
  } else if (std::getenv("TINTRA_TEST_TOUCH_BEFORE_RENAME") != nullptr) {
    tintra::library::backend::before_rename_for_tests(&touch);
  } else if (const char* mode = std::getenv("TINTRA_TEST_CHMOD_BEFORE_RENAME")) {
    given_mode = static_cast<mode_t>(std::strtoul(mode, nullptr, 8));
    tintra::library::backend::before_rename_for_tests(&set_mode);
  } else if ((edit_text = std::getenv("TINTRA_TEST_EDIT_BEFORE_RENAME")) != nullptr) {
    tintra::library::backend::before_rename_for_tests(&edit_keeping_times);
  } else if ((replacement = std::getenv("TINTRA_TEST_REPLACE_BEFORE_RENAME")) != nullptr) {
    tintra::library::backend::before_rename_for_tests(&replace_by_rename);
  } else if (std::getenv("TINTRA_TEST_EXIT_BEFORE_RENAME") != nullptr) {
    tintra::library::backend::before_rename_for_tests(&exit_at_once);
  }
  return tintra::cli::main_entry(argc, argv);
}
