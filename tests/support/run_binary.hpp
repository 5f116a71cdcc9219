#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/sandbox.hpp"

namespace tintra::testing {

// A copy of the built program that every user can run, in a fresh directory under /tmp that
// every user can enter. Runs under another user start the copy, because the build tree may lie
// below a directory that only its owner can enter (root's home, a mktemp -d).
class ReachableProgram {
 public:
  explicit ReachableProgram(const std::string& program) {
    namespace fs = std::filesystem;
    std::string pattern = "/tmp/tintra-program-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    path_ = dir_ / "tintra";
    fs::copy_file(program, path_);
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  ~ReachableProgram() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ReachableProgram(const ReachableProgram&) = delete;
  ReachableProgram& operator=(const ReachableProgram&) = delete;

  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path dir_;
  std::filesystem::path path_;
};

// What one run of the program left behind.
struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or 128 + the signal that ended the process
};

// A sandbox for running the built program (see `Sandbox`); standard input from /dev/null or a
// given text, which is never a terminal.
class BinaryRun : public Sandbox {
 public:
  // From now on a run that takes longer than this is killed (status 128 + SIGKILL), so that a
  // program that hangs fails its test instead of stopping the suite.
  void set_time_limit(int milliseconds) { limit_ms_ = milliseconds; }

  // From now on a run may hold about this much memory, so that a program that reads without end
  // fails its test instead of taking the machine's memory. AddressSanitizer reserves terabytes of
  // address space at start, so a sanitized program is held by its own limit on resident memory
  // (it then ends with a report), any other by a limit on its address space.
  void set_memory_limit(std::size_t megabytes) {
#if defined(__SANITIZE_ADDRESS__)
    set_env("ASAN_OPTIONS", "hard_rss_limit_mb=" + std::to_string(megabytes));
#else
    memory_bytes_ = static_cast<rlim_t>(megabytes) << 20;
#endif
  }

  // Puts a stand-in for each named program first on the PATH of later runs: it only appends its
  // arguments as one line to "<name>.args" in the sandbox, so tests see what would have run.
  // Everyone may run them, so that runs under another user find them too.
  void record_programs(std::initializer_list<const char*> names) {
    namespace fs = std::filesystem;
    for (const char* name : names) {
      const auto script =
          dir().write(std::string("bin/") + name,
                      "#!/bin/sh\necho \"$@\" >> '" + (dir() / name).string() + ".args'\n");
      fs::permissions(script, fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec | fs::perms::group_read |
                                  fs::perms::others_read);
    }
    set_env("PATH", (dir() / "bin").string() + ":/usr/bin:/bin");
  }

  // From now on runs take this user and group (the test runs as root to change them), and start
  // a copy of the program that the user can reach.
  void run_as(uid_t uid, gid_t gid) {
    user_ = std::pair(uid, gid);
    if (!copy_) copy_ = std::make_unique<ReachableProgram>(built());
  }

  // From now on runs start the program built for tests that fences `dir` as it fences "/etc", so
  // that a test sees refusals without the real "/etc" in reach. Called before `run_as`.
  void fence(const std::string& dir) {
    set_env("TINTRA_TEST_FENCE", dir);
    fenced_ = true;
  }

  // From now on runs start the program built for tests, which appends `text` to each file that a
  // rewrite is about to replace, right before its last check: a save in place at that moment.
  void append_before_rename(const std::string& text) {
    set_env("TINTRA_TEST_APPEND_BEFORE_RENAME", text);
    fenced_ = true;
  }

  // From now on runs start the program built for tests, which sets the times of each file that a
  // rewrite is about to replace to now, right before its last check: a touch at that moment, which
  // moves the file's change time and no byte.
  void touch_before_rename() {
    set_env("TINTRA_TEST_TOUCH_BEFORE_RENAME", "1");
    fenced_ = true;
  }

  // From now on runs start the program built for tests, which sets the mode of each file that a
  // rewrite is about to replace to `mode`, right before its last check: a chmod at that moment.
  void chmod_before_rename(unsigned mode) {
    char octal[16];
    std::snprintf(octal, sizeof octal, "%o", mode);
    set_env("TINTRA_TEST_CHMOD_BEFORE_RENAME", octal);
    fenced_ = true;
  }

  // From now on runs start the program built for tests, which writes `text` over the first bytes
  // of each file that a rewrite is about to replace, right before its last check, and puts the
  // file's modification time back: an edit of the same size made then by `cp -p` or a sync tool.
  void edit_keeping_times_before_rename(const std::string& text) {
    set_env("TINTRA_TEST_EDIT_BEFORE_RENAME", text);
    fenced_ = true;
  }

  // From now on runs start the program built for tests, which puts a new file holding `text` over
  // each file that a rewrite is about to replace, by a rename right before its last check: an
  // editor that saves through a file of its own at that moment.
  void replace_before_rename(const std::string& text) {
    set_env("TINTRA_TEST_REPLACE_BEFORE_RENAME", text);
    fenced_ = true;
  }

  // With `on`, runs start the program built for tests, which ends at once (status 137) right
  // before its last check of a file that a rewrite is about to replace, leaving its temporary file
  // as a kill at that moment would; without, they go on.
  void exit_before_rename(bool on) {
    set_env("TINTRA_TEST_EXIT_BEFORE_RENAME", on ? std::optional<std::string>("1") : std::nullopt);
    fenced_ = fenced_ || on;
  }

  // From now on runs start the program through `launcher`, a program and its arguments that run
  // the program given after them (`unshare` making a new pid namespace for it).
  void launch_through(std::vector<std::string> launcher) {
    launcher_ = std::move(launcher);
  }

  // Starts the program with every standard stream on /dev/null and gives its process id at once,
  // for tests that stop it part-way or run several together; the caller waits for it.
  pid_t start(const std::vector<std::string>& args) const {
    const Launch launch(launched(args), environment(), dir().str());
    const auto& [argv, envp, cwd] = launch.view();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    return pid;
  }

  // Runs the program with the arguments (its own path is put first, after the launcher if any) in
  // the sandbox's directory.
  RunResult run(const std::vector<std::string>& args,
                std::optional<std::string> input = std::nullopt) const {
    const Launch launch(launched(args), environment(), dir().str());
    const auto& [argv, envp, cwd] = launch.view();
    ignore_broken_pipe();

    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      // Only async-signal-safe calls between fork and exec.
      int stdin_fd = in[0];
      if (!input) stdin_fd = ::open("/dev/null", O_RDONLY);
      ::dup2(stdin_fd, 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      if (user_ && (::setgroups(0, nullptr) != 0 || ::setgid(user_->second) != 0 ||
                    ::setuid(user_->first) != 0))
        ::_exit(125);
      if (memory_bytes_) {
        const rlimit limit{*memory_bytes_, *memory_bytes_};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(124);
      }
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    RunResult result;
    pump(input.value_or(""), input ? in[1] : -1, out[0], err[0], result, pid, limit_ms_);
    if (!input) ::close(in[1]);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
  }

 private:
  // The program's arguments (its own path first), environment and directory, prepared before the
  // fork: the child may only make async-signal-safe calls, so it must not build them itself.
  class Launch {
   public:
    struct View {
      std::vector<char*> argv;
      std::vector<char*> envp;
      std::string cwd;
    };
    Launch(std::vector<std::string> args, std::vector<std::string> env, std::string cwd)
        : args_(std::move(args)), env_(std::move(env)) {
      view_ = View{pointers(args_), pointers(env_), std::move(cwd)};
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;
    const View& view() const { return view_; }

   private:
    std::vector<std::string> args_;
    std::vector<std::string> env_;
    View view_;
  };

  // A program that exits before reading all its input must not take the test process with it.
  static void ignore_broken_pipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  }

  // Feeds the input and drains both outputs together, so that neither side can block the other.
  static void pump(const std::string& input, int in_fd, int out_fd, int err_fd, RunResult& r,
                   pid_t pid, std::optional<int> limit_ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms.value_or(0));
    bool killed = false;
    std::size_t sent = 0;
    if (in_fd >= 0 && input.empty()) {
      ::close(in_fd);
      in_fd = -1;
    }
    while (out_fd >= 0 || err_fd >= 0) {
      pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
      int wait_ms = -1;
      if (limit_ms && !killed) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
          ::kill(pid, SIGKILL);
          killed = true;
        } else {
          wait_ms = static_cast<int>(left);
        }
      }
      if (::poll(fds, 3, wait_ms) < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error("poll failed");
      }
      if (fds[2].revents != 0) {
        const ssize_t n = ::write(in_fd, input.data() + sent, input.size() - sent);
        if (n > 0) sent += static_cast<std::size_t>(n);
        if (n <= 0 || sent == input.size()) {
          ::close(in_fd);
          in_fd = -1;
        }
      }
      drain(fds[0], out_fd, r.out);
      drain(fds[1], err_fd, r.err);
    }
    if (in_fd >= 0) ::close(in_fd);
  }

  static void drain(const pollfd& p, int& fd, std::string& into) {
    if (fd < 0 || p.revents == 0) return;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      ::close(fd);
      fd = -1;
    }
  }

  std::string built() const {
    return fenced_ ? TINTRA_FENCED_BINARY : TINTRA_BINARY;
  }

  std::string program() const {
    return copy_ ? copy_->path() : built();
  }

  // What runs: the launcher if any, the program, its arguments.
  std::vector<std::string> launched(const std::vector<std::string>& args) const {
    std::vector<std::string> out = launcher_;
    out.push_back(program());
    out.insert(out.end(), args.begin(), args.end());
    return out;
  }

  std::optional<int> limit_ms_;
  std::optional<rlim_t> memory_bytes_;
  std::optional<std::pair<uid_t, gid_t>> user_;
  bool fenced_ = false;
  std::unique_ptr<ReachableProgram> copy_;
  std::vector<std::string> launcher_;
};

}  // namespace tintra::testing
