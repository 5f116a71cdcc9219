#include "library/themes/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tempdir.hpp"

namespace tintra::library::themes {
namespace {

using Words = std::vector<std::string>;

TEST(ProcessRunner, RunCommandSucceedsOnlyOnExitZero) {
  struct Case {
    const char* label;
    Words command;
    bool ok;
  } cases[] = {
      {"exit 0", {"true"}, true},
      {"exit 1", {"false"}, false},
      {"exit 3", {"sh", "-c", "exit 3"}, false},
      {"killed by a signal", {"sh", "-c", "kill -9 $$"}, false},
      {"missing program", {"tintra-no-such-program"}, false},
      {"empty command", {}, false},
      {"NUL inside a word", {std::string("true\0x", 6)}, false},
      {"standard streams on the null device",
       {"sh", "-c",
        "for fd in 0 1 2; do [ \"$(readlink /proc/$$/fd/$fd)\" = /dev/null ] || exit 1; done"},
       true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SystemReloader{}.run_command(c.command), c.ok) << c.label;
}

TEST(ProcessRunner, GivesUpAtTheLimitWithoutWaitingForTheChild) {
  testing::TempDir dir;
  const std::string fifo = (dir / "gate").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The child cannot end before this test opens the gate, so a runner that waited for it
  // would never return.
  EXPECT_FALSE(
      run_within(Words{"sh", "-c", "read line < \"$0\"", fifo}, std::chrono::milliseconds(1)));
  const int gate = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(gate, 0);
  close(gate);
}

TEST(ProcessRunner, KillOptions) {
  struct Case {
    int signal;
    const char* option;
  } cases[] = {{10, "-USR1"}, {12, "-USR2"}, {15, "-15"}, {0, "-0"}};
  for (const auto& c : cases)
    EXPECT_EQ(kill_option(c.signal), c.option) << c.signal;
}

TEST(ProcessRunner, SendSignalReachesOwnChild) {
  const std::vector<std::string> words{"sleep", "30"};
  std::vector<char*> argv{const_cast<char*>(words[0].c_str()), const_cast<char*>(words[1].c_str()),
                          nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv.data(), environ), 0);
  EXPECT_TRUE(SystemReloader{}.send_signal(static_cast<std::uint32_t>(child), 15));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == 15);
}

TEST(ProcessRunner, SendSignalFailsOrRefuses) {
  // Signal 0 only checks that a process could be signalled, so nothing is disturbed even if a
  // refusal were missing: kill would then report success for pid 0 (our process group) and
  // for 4294967295 (read as -1, every process of the user).
  struct Case {
    const char* label;
    std::uint32_t pid;
  } cases[] = {
      {"no such process (beyond any pid_max)", 2147483647},
      {"process group", 0},
      {"above the signed range", 2147483648u},
      {"read as -1 by kill", 4294967295u},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(SystemReloader{}.send_signal(c.pid, 0)) << c.label;
}

}  // namespace
}  // namespace tintra::library::themes
