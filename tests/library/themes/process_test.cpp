#include "library/themes/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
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

// The process table, opened once.
struct ProcTable {
  int fd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ~ProcTable() {
    if (fd >= 0) ::close(fd);
  }
};

TEST(ProcessRunner, SendSignalReachesTheProcessOpened) {
  const ProcTable table;
  ASSERT_GE(table.fd, 0);
  const pid_t child = sleeper();
  ASSERT_GT(child, 0);
  const auto process = ProcessDir::open(table.fd, static_cast<std::uint32_t>(child));
  ASSERT_TRUE(process.has_value());
  EXPECT_EQ(process->pid(), static_cast<std::uint32_t>(child));
  EXPECT_TRUE(SystemReloader{}.send_signal(*process, 15));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == 15);
}

TEST(ProcessRunner, SendSignalFailsForAnEndedProcessOrAnEntryOfNoProcess) {
  const ProcTable table;
  ASSERT_GE(table.fd, 0);
  // Signal 0 only checks that the process could be signalled, so nothing is disturbed even if a
  // refusal were missing.
  const pid_t child = sleeper();
  ASSERT_GT(child, 0);
  const auto ended = ProcessDir::open(table.fd, static_cast<std::uint32_t>(child));
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  ASSERT_TRUE(ended.has_value());
  EXPECT_FALSE(SystemReloader{}.send_signal(*ended, 0)) << "its pid may be another's by now";

  testing::TempDir fake;
  std::filesystem::create_directories(fake / "42");
  const int fake_table = ::open(fake.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fake_table, 0);
  const auto lookalike = ProcessDir::open(fake_table, 42);
  ::close(fake_table);
  ASSERT_TRUE(lookalike.has_value());
  EXPECT_FALSE(SystemReloader{}.send_signal(*lookalike, 0)) << "a directory that is no process's";

  for (const std::uint32_t pid : {0u, 2147483647u, 4294967295u})
    EXPECT_FALSE(ProcessDir::open(table.fd, pid).has_value()) << pid;
}

}  // namespace
}  // namespace tintra::library::themes
