#include "library/themes/reload.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fake_env.hpp"
#include "support/tempdir.hpp"

namespace tintra::library::themes {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;
using Files = std::map<std::string, std::string>;
using Calls = std::vector<std::string>;

// Records every effect instead of carrying it out.
struct FakeRunner {
  bool succeeds = true;
  mutable Calls calls;

  bool run_command(std::span<const std::string> command) const {
    calls.push_back(fmt::format("run {}", fmt::join(command, " ")));
    return succeeds;
  }
  bool send_signal(const ProcessDir& process, std::int32_t signal) const {
    calls.push_back(fmt::format("signal {} {}", process.pid(), signal));
    return succeeds;
  }
};
static_assert(ReloadBackend<FakeRunner>);

// A process-table root holding the given files, and "self", a link that names this process by
// its pid unless the entry "self" gives another target.
void lay_out(const testing::TempDir& root, const Files& files) {
  for (const auto& [rel, bytes] : files) {
    if (rel != "self") root.write(rel, bytes);
  }
  const auto self = files.find("self");
  std::filesystem::create_symlink(self == files.end() ? std::to_string(::getpid()) : self->second,
                                  root / "self");
}

// The "status" of a task: its thread group and its real and effective user (saved and
// file-system ids follow the effective one), as Linux lays it out.
std::string status(std::uint32_t tgid, unsigned ruid, unsigned euid) {
  return fmt::format(
      "Name:\tsome\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t{}\nNgid:\t0\n"
      "Pid:\t9\nPPid:\t1\nUid:\t{}\t{}\t{}\t{}\nGid:\t0\t0\t0\t0\n",
      tgid, ruid, euid, euid, euid);
}

// The files of one process of this user whose "stat" names its parent.
Files process(std::uint32_t pid, std::uint32_t parent, const std::string& comm) {
  const std::string p = std::to_string(pid);
  return {{p + "/stat", fmt::format("{} ({}) S {} {} 0 0\n", pid, comm, parent, pid)},
          {p + "/comm", comm + "\n"},
          {p + "/cmdline", comm + std::string(1, '\0')},
          {p + "/status", status(pid, ::geteuid(), ::geteuid())}};
}

// `process` with "status" replaced.
Files with_status(Files files, std::uint32_t pid, std::string text) {
  files[std::to_string(pid) + "/status"] = std::move(text);
  return files;
}

Files merged(std::initializer_list<Files> parts) {
  Files all;
  for (const Files& part : parts)
    all.insert(part.begin(), part.end());
  return all;
}

std::uint32_t own_pid() {
  return static_cast<std::uint32_t>(::getpid());
}

// The table as a parent pid namespace shows it: this process named by another pid there.
const Files ELSEWHERE{{"self", "4242"}};

// The table of a parent pid namespace that names this process by the same pid it has here, by
// chance: its "status" there lists both.
Files same_number_elsewhere() {
  return {{std::to_string(own_pid()) + "/status",
           fmt::format("Name:\ttintra\nNSpid:\t{}\t{}\n", own_pid(), own_pid())}};
}

// This process, started from a shell in kitty.
Files run_from_kitty() {
  return merged({process(own_pid(), 77, "tintra"), process(77, 1, "kitty")});
}

const std::string SINGLE = std::string("/usr/bin/ghostty\0--gtk-single-instance=true\0", 44);

// Ghostty processes of this user: two single-instance applications, a plain Ghostty and one
// whose command line cannot be read.
const Files GHOSTTIES{
    {"1000/comm", "ghostty\n"},
    {"1000/cmdline", SINGLE},
    {"1000/status", status(1000, ::geteuid(), ::geteuid())},
    {"900/comm", "ghostty\n"},
    {"900/cmdline", SINGLE},
    {"900/status", status(900, ::geteuid(), ::geteuid())},
    {"800/comm", "ghostty\n"},
    {"800/cmdline", std::string("ghostty\0", 8)},
    {"800/status", status(800, ::geteuid(), ::geteuid())},
    {"700/comm", "ghostty\n"},  // no cmdline: passed over
    {"700/status", status(700, ::geteuid(), ::geteuid())},
};

TEST(TerminalReload, AsksEachTerminalItsOwnWay) {
  const std::string kitty_line = "kitty: reloaded (config re-read, pid 42)";
  const std::string command_line = "kitty: reloaded (kitty @ load-config)";
  struct Case {
    const char* label;
    const char* terminal;
    Vars vars;
    Files table;
    bool succeeds;
    Calls calls;
    std::string line;
  } cases[] = {
      {"KITTY_PID naming kitty",
       "kitty",
       {{"KITTY_PID", "+42"}},
       process(42, 1, "kitty"),
       true,
       {"signal 42 10"},
       kitty_line},
      {"failed signal tries nothing else",
       "kitty",
       {{"KITTY_PID", "42"}},
       process(42, 1, "kitty"),
       false,
       {"signal 42 10"},
       ""},
      {"KITTY_PID naming another program",
       "kitty",
       {{"KITTY_PID", "42"}},
       process(42, 1, "bash"),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"KITTY_PID naming a program whose name holds kitty",
       "kitty",
       {{"KITTY_PID", "42"}},
       process(42, 1, "notakitty"),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"KITTY_PID naming a program whose name starts with kitty",
       "kitty",
       {{"KITTY_PID", "42"}},
       process(42, 1, "kitty2"),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"KITTY_PID naming a thread called kitty inside another program",
       "kitty",
       {{"KITTY_PID", "42"}},
       with_status(process(42, 1, "kitty"), 42, status(40, ::geteuid(), ::geteuid())),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"KITTY_PID naming another user's kitty",
       "kitty",
       {{"KITTY_PID", "42"}},
       with_status(process(42, 1, "kitty"), 42, status(42, ::geteuid() + 1, ::geteuid() + 1)),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"KITTY_PID naming a kitty running as another user",
       "kitty",
       {{"KITTY_PID", "42"}},
       with_status(process(42, 1, "kitty"), 42, status(42, ::geteuid(), ::geteuid() + 1)),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"KITTY_PID naming a kitty whose status cannot be read",
       "kitty",
       {{"KITTY_PID", "42"}},
       [] {
         Files files = process(42, 1, "kitty");
         files.erase("42/status");
         return files;
       }(),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"KITTY_PID without a process",
       "kitty",
       {{"KITTY_PID", "42"}},
       {},
       true,
       {"run kitty @ load-config"},
       command_line},
      {"unusable KITTY_PID",
       "kitty",
       {{"KITTY_PID", "4294967295"}},
       process(42, 1, "kitty"),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"KITTY_LISTEN_ON only",
       "kitty",
       {{"KITTY_LISTEN_ON", "unix:/tmp/k"}},
       {},
       true,
       {"run kitty @ load-config"},
       command_line},
      {"failed command",
       "kitty",
       {{"KITTY_LISTEN_ON", "unix:/tmp/k"}},
       {},
       false,
       {"run kitty @ load-config"},
       ""},
      {"outside kitty", "kitty", {}, process(42, 1, "kitty"), true, {}, ""},
      {"lowest single-instance ghostty",
       "ghostty",
       {},
       GHOSTTIES,
       true,
       {"signal 900 12"},
       "ghostty: reloaded (config re-read, pid 900)"},
      {"failed ghostty signal", "ghostty", {}, GHOSTTIES, false, {"signal 900 12"}, ""},
      {"another user's ghostty at a lower pid",
       "ghostty",
       {},
       with_status(GHOSTTIES, 900, status(900, ::geteuid() + 1, ::geteuid() + 1)),
       true,
       {"signal 1000 12"},
       "ghostty: reloaded (config re-read, pid 1000)"},
      {"a ghostty running as another user at a lower pid",
       "ghostty",
       {},
       with_status(GHOSTTIES, 900, status(900, ::geteuid(), ::geteuid() + 1)),
       true,
       {"signal 1000 12"},
       "ghostty: reloaded (config re-read, pid 1000)"},
      {"a thread called ghostty inside another program at a lower pid",
       "ghostty",
       {},
       with_status(GHOSTTIES, 900, status(899, ::geteuid(), ::geteuid())),
       true,
       {"signal 1000 12"},
       "ghostty: reloaded (config re-read, pid 1000)"},
      {"a ghostty whose status cannot be read at a lower pid",
       "ghostty",
       {},
       [] {
         Files files = GHOSTTIES;
         files.erase("900/status");
         return files;
       }(),
       true,
       {"signal 1000 12"},
       "ghostty: reloaded (config re-read, pid 1000)"},
      {"no ghostty of ours",
       "ghostty",
       {},
       with_status(with_status(GHOSTTIES, 900, status(900, ::geteuid() + 1, ::geteuid() + 1)), 1000,
                   status(1000, ::geteuid() + 1, ::geteuid() + 1)),
       true,
       {},
       ""},
      {"no single-instance ghostty", "ghostty", {}, process(800, 1, "ghostty"), true, {}, ""},
      {"ghostty in the table of another pid namespace",
       "ghostty",
       {},
       merged({GHOSTTIES, ELSEWHERE}),
       true,
       {},
       ""},
      {"ghostty in the table of a parent pid namespace that gives this process its pid here",
       "ghostty",
       {},
       merged({GHOSTTIES, same_number_elsewhere()}),
       true,
       {},
       ""},
      {"KITTY_PID in the table of another pid namespace",
       "kitty",
       {{"KITTY_PID", "42"}},
       merged({process(42, 1, "kitty"), ELSEWHERE}),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"run from kitty",
       "kitty",
       {},
       run_from_kitty(),
       true,
       {"run kitty @ load-config"},
       command_line},
      {"run from kitty as the table of another pid namespace would have it",
       "kitty",
       {},
       merged({run_from_kitty(), ELSEWHERE}),
       true,
       {},
       ""},
      {"Kitty", "Kitty", {{"KITTY_PID", "42"}}, process(42, 1, "kitty"), true, {}, ""},
      {"KITTY", "KITTY", {{"KITTY_LISTEN_ON", "x"}}, {}, true, {}, ""},
      {"alacritty", "alacritty", {{"KITTY_LISTEN_ON", "x"}}, GHOSTTIES, true, {}, ""},
  };
  for (const auto& c : cases) {
    testing::TempDir root;
    lay_out(root, c.table);
    FakeRunner runner{c.succeeds, {}};
    const std::string line =
        reload_terminal_with(c.terminal, runner, root.path(), testing::fake_env(c.vars));
    EXPECT_EQ(runner.calls, c.calls) << c.label;
    EXPECT_EQ(line, c.line) << c.label;
  }
}

TEST(TerminalReload, MissingProcessTableFindsNoGhostty) {
  testing::TempDir dir;
  FakeRunner runner;
  EXPECT_EQ(reload_terminal_with("ghostty", runner, dir / "missing", testing::fake_env({})), "");
  EXPECT_TRUE(runner.calls.empty());
}

// What the reload does in a process of a pid namespace of its own that still sees the parent
// namespace's "/proc", where every number names another process than it would here: a bit for
// each thing gone wrong.
int reload_in_a_pid_namespace_of_its_own(pid_t ghostty) {
  int wrong = 0;
  FakeRunner runner;
  if (!reload_terminal_with("ghostty", runner, "/proc", testing::fake_env({})).empty()) wrong |= 1;
  if (!runner.calls.empty()) wrong |= 2;
  if (!reload_terminal_with("ghostty", SystemReloader{}, "/proc", testing::fake_env({})).empty()) {
    wrong |= 4;
  }
  // Even an entry of that table taken for one of ours carries no signal out of this namespace.
  const int table = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const auto process = ProcessDir::open(table, static_cast<std::uint32_t>(ghostty));
  if (!process) wrong |= 8;
  if (process && SystemReloader{}.send_signal(*process, SIGNAL_USR2)) wrong |= 16;
  return wrong;
}

TEST(TerminalReload, OnlyAGhosttyOfThisPidNamespaceIsSignalled) {
  // Ghostty's single-instance application as the table shows it: sleep run under the name
  // "ghostty", its command line free text.
  testing::TempDir dir;
  const std::string program = (dir / "ghostty").string();
  std::filesystem::create_symlink("/bin/sleep", program);
  int exec_done[2];
  ASSERT_EQ(::pipe2(exec_done, O_CLOEXEC), 0);
  const pid_t ghostty = ::fork();
  ASSERT_GE(ghostty, 0);
  if (ghostty == 0) {
    ::execl(program.c_str(), "ghostty --gtk-single-instance=true", "60",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(exec_done[1]);
  char byte = 0;
  // The pipe closes without a word once the exec has given the process its name.
  const bool started = ::read(exec_done[0], &byte, 1) == 0;
  ::close(exec_done[0]);

  constexpr int NO_NAMESPACE = 100;
  const pid_t outer = started ? ::fork() : -1;
  if (outer == 0) {
    if (::unshare(CLONE_NEWPID) != 0) ::_exit(NO_NAMESPACE);
    // The first child is the first process of the new namespace.
    const pid_t inner = ::fork();
    if (inner < 0) ::_exit(NO_NAMESPACE + 1);
    if (inner == 0) ::_exit(reload_in_a_pid_namespace_of_its_own(ghostty));
    int status = 0;
    ::waitpid(inner, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : NO_NAMESPACE + 2);
  }
  int status = 0;
  if (outer > 0) ::waitpid(outer, &status, 0);
  const bool alive = ::waitpid(ghostty, nullptr, WNOHANG) == 0;
  const auto end_ghostty = [&] {
    ::kill(ghostty, SIGKILL);
    ::waitpid(ghostty, nullptr, 0);
  };
  if (!started || outer < 0 || !WIFEXITED(status)) end_ghostty();
  ASSERT_TRUE(started && outer > 0 && WIFEXITED(status));
  if (WEXITSTATUS(status) == NO_NAMESPACE) {
    end_ghostty();
    GTEST_SKIP() << "no pid namespace of its own here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a bit for each thing gone wrong there";
  EXPECT_TRUE(alive) << "the Ghostty outside that namespace got a signal";

  // Here, in its own namespace, the Ghostty found is the one signalled.
  const std::string line =
      reload_terminal_with("ghostty", SystemReloader{}, "/proc", testing::fake_env({}));
  // A fatal signal fixes how the process ends when it is sent.
  ::kill(ghostty, SIGKILL);
  int ended = 0;
  ::waitpid(ghostty, &ended, 0);
  EXPECT_EQ(line, fmt::format("ghostty: reloaded (config re-read, pid {})", ghostty));
  EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGUSR2) << ended;
}

TEST(TerminalReload, EnvPid) {
  struct Case {
    const char* value;
    std::optional<std::uint32_t> pid;
  } cases[] = {
      {"42", 42},         {"+42", 42},
      {"0042", 42},       {"2147483647", 2147483647},
      {"0", {}},          {"-5", {}},
      {"-0", {}},         {"2147483648", {}},
      {"4294967296", {}}, {"99999999999999999999", {}},
      {"abc", {}},        {" 42", {}},
      {"42 ", {}},        {"+", {}},
      {"+-5", {}},        {"", {}},
      {"4\xFF", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(env_pid("KITTY_PID", testing::fake_env({{"KITTY_PID", c.value}})), c.pid) << c.value;
  }
}

// A chain of processes 500, 501, ... each the child of the next; the top one is `top_comm`
// at `depth` parents above 500 and its own parent is process 1.
Files ancestry(int depth, const std::string& top_comm) {
  Files files = process(500, 501, "tintra");
  for (int i = 1; i <= depth; ++i) {
    const std::uint32_t pid = 500 + static_cast<std::uint32_t>(i);
    files.merge(process(pid, i == depth ? 1 : pid + 1, i == depth ? top_comm : "sh"));
  }
  return files;
}

TEST(TerminalReload, InKittyWalksTheAncestry) {
  struct Case {
    const char* label;
    Vars vars;
    Files table;
    bool inside;
  } cases[] = {
      {"parent is kitty", {}, ancestry(1, "kitty"), true},
      {"64th parent is kitty", {}, ancestry(64, "kitty"), true},
      {"65th parent is kitty", {}, ancestry(65, "kitty"), false},
      {"chain reaches process 1", {}, ancestry(3, "bash"), false},
      {"own name is never compared", {}, process(500, 1, "kitty"), false},
      {"name must be exactly kitty", {}, ancestry(1, "kitty-helper"), false},
      {"closing parenthesis inside the name",
       {},
       merged({{{"500/stat", "500 (a) S 9 (x) S 300 500 0\n"}}, process(300, 1, "kitty")}),
       true},
      {"parent field not a number",
       {},
       merged({{{"500/stat", "500 (a) S 3x0 500\n"}}, process(300, 1, "kitty")}),
       false},
      {"no stat", {}, {}, false},
      {"KITTY_PID of any value", {{"KITTY_PID", "abc"}}, {}, true},
      {"empty KITTY_PID", {{"KITTY_PID", ""}}, {}, false},
      {"KITTY_LISTEN_ON", {{"KITTY_LISTEN_ON", "x"}}, {}, true},
  };
  for (const auto& c : cases) {
    testing::TempDir root;
    lay_out(root, c.table);
    EXPECT_EQ(in_kitty(root.path(), 500, testing::fake_env(c.vars)), c.inside) << c.label;
  }
}

TEST(TerminalReload, GhosttyRowsDecodeAndSortByPid) {
  testing::TempDir root;
  lay_out(root, {{"1000/comm", "gh\xFFst\n"},
                 {"1000/cmdline", std::string("a\0b\0", 4)},
                 {"900/comm", "ghostty\n"},
                 {"900/cmdline", ""},
                 {"99999999999/comm", "ghostty\n"},
                 {"99999999999/cmdline", SINGLE}});
  const std::vector<ProcessRow> expected{{900, "ghostty\n", ""},
                                         {1000, "gh\uFFFDst\n", std::string("a\0b\0", 4)}};
  EXPECT_EQ(ghostty_app_rows_proc(root.path()), expected);
}

}  // namespace
}  // namespace tintra::library::themes
