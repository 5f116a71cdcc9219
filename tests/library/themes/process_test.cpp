#include "library/themes/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

// A sleeper of our own; it ends within the minute even if a test loses it.
pid_t sleeper() {
  const std::vector<std::string> words{"sleep", "60"};
  std::vector<char*> argv{const_cast<char*>(words[0].c_str()), const_cast<char*>(words[1].c_str()),
                          nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "sleep", nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return child;
}

// A sleeper of our own and its entry in the process table, opened once.
class SignalledSleeper : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(table, 0);
    child = sleeper();
    ASSERT_GT(child, 0);
    entry = ProcessDir::open(table, static_cast<std::uint32_t>(child));
    ASSERT_TRUE(entry.has_value());
  }
  void TearDown() override {
    if (child > 0) {
      ::kill(child, SIGKILL);
      ended();
    }
    if (table >= 0) ::close(table);
  }
  // How the sleeper ended, once it has.
  int ended() {
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) child = 0;
    return status;
  }

  int table = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  pid_t child = 0;
  std::optional<ProcessDir> entry;
};

TEST_F(SignalledSleeper, SendSignalReachesTheProcessOpened) {
  EXPECT_EQ(entry->pid(), static_cast<std::uint32_t>(child));
  EXPECT_TRUE(SystemReloader{}.send_signal(*entry, 15));
  const int status = ended();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == 15) << status;
}

TEST_F(SignalledSleeper, SendSignalFailsForAnEndedProcessOrAnEntryOfNoProcess) {
  // Signal 0 only checks that the process could be signalled, so nothing is disturbed even if a
  // refusal were missing.
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  ended();
  EXPECT_FALSE(SystemReloader{}.send_signal(*entry, 0)) << "its pid may be another's by now";

  testing::TempDir fake;
  std::filesystem::create_directories(fake / "42");
  const int fake_table = ::open(fake.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fake_table, 0);
  const auto lookalike = ProcessDir::open(fake_table, 42);
  ::close(fake_table);
  ASSERT_TRUE(lookalike.has_value());
  EXPECT_FALSE(SystemReloader{}.send_signal(*lookalike, 0)) << "a directory that is no process's";

  for (const std::uint32_t pid : {0u, 2147483647u, 4294967295u})
    EXPECT_FALSE(ProcessDir::open(table, pid).has_value()) << pid;
}

}  // namespace
}  // namespace tintra::library::themes
