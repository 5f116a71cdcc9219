#include "library/themes/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tintra::library::themes {
namespace {

class FileActions {
 public:
  FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  // Standard input, output and error all on the null device; the child opens it itself, so no
  // descriptor of ours is involved.
  bool quiet() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      const int flags = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
      if (!ok_ || posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0) != 0) {
        return false;
      }
    }
    return true;
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

// The child's pid, or none when it could not be started. posix_spawnp reports a program that
// cannot be executed as an error, so a missing program fails here rather than as exit 127.
std::optional<pid_t> spawn_quiet(std::span<const std::string> command) {
  if (command.empty()) return std::nullopt;
  // A NUL inside a word would silently cut the argument short.
  if (std::ranges::any_of(command, [](const std::string& w) { return w.contains('\0'); })) {
    return std::nullopt;
  }
  std::vector<char*> argv;
  for (const std::string& word : command)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  FileActions actions;
  if (!actions.quiet()) return std::nullopt;
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) {
    return std::nullopt;
  }
  return pid;
}

// Waits for the child to end; true when it exited with status 0.
bool ended_ok(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> read_entry(int dir, const char* name) {
  int fd;
  do {
    fd = ::openat(dir, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

std::optional<ProcessDir> ProcessDir::open(int table, std::uint32_t pid) {
  const std::string name = std::to_string(pid);
  int fd;
  // Read-only, not a path-only descriptor: only a descriptor open for reading carries a signal.
  do {
    fd = ::openat(table, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  return ProcessDir(pid, fd);
}

ProcessDir::ProcessDir(ProcessDir&& other) noexcept
    : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)) {}

ProcessDir& ProcessDir::operator=(ProcessDir&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    pid_ = other.pid_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ProcessDir::~ProcessDir() {
  if (fd_ >= 0) ::close(fd_);
}

bool run_within(std::span<const std::string> command, std::chrono::milliseconds limit) {
  const std::optional<pid_t> child = spawn_quiet(command);
  if (!child) return false;
  // A promise's future, unlike std::async's, does not block in its destructor, so the caller
  // can walk away at the limit while the waiter thread keeps the child reaped.
  std::promise<bool> sender;
  std::future<bool> receiver = sender.get_future();
  try {
    std::thread([pid = *child, sender = std::move(sender)]() mutable {
      sender.set_value(ended_ok(pid));
    }).detach();
  } catch (const std::system_error&) {
    // Without a waiter the child cannot be waited for within the limit; it runs on and is
    // reaped by the system when this program ends.
    return false;
  }
  return receiver.wait_for(limit) == std::future_status::ready && receiver.get();
}

bool SystemReloader::run_command(std::span<const std::string> command) const {
  return run_within(command, COMMAND_LIMIT);
}

bool SystemReloader::send_signal(const ProcessDir& process, std::int32_t signal) const {
  return ::syscall(SYS_pidfd_send_signal, process.fd(), signal, nullptr, 0) == 0;
}

}  // namespace tintra::library::themes
