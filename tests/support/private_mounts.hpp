#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace tintra::testing {

// The exit status of a child that could not have the mounts its test needs.
inline constexpr int NO_MOUNTS = 77;

// Runs `body` in a child with a mount namespace of its own, every mount in it private, so that
// nothing it mounts is seen elsewhere and all of it goes when the child ends. The child's
// failures are reported as they happen; its exit status is 0 when there were none, `NO_MOUNTS`
// when it could not have such a namespace or a mount it asked for.
template <class Body>
int in_private_mounts(Body body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      std::fprintf(stderr, "no mount namespace of its own: %s\n", std::strerror(errno));
      ::_exit(NO_MOUNTS);
    }
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A mount in the child of `in_private_mounts`, which ends (`NO_MOUNTS`) when it fails.
inline void mount_or_leave(const std::filesystem::path& source, const std::filesystem::path& at,
                           const char* type, unsigned long flags, const std::string& data = "") {
  if (::mount(source.c_str(), at.c_str(), type, flags, data.empty() ? nullptr : data.c_str()) !=
      0) {
    std::fprintf(stderr, "cannot mount %s here: %s\n", at.c_str(), std::strerror(errno));
    ::_exit(NO_MOUNTS);
  }
}

}  // namespace tintra::testing
