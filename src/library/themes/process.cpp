#include "library/themes/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <future>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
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

std::string kill_option(std::int32_t signal) {
  switch (signal) {
    case 10:
      return "-USR1";
    case 12:
      return "-USR2";
    default:
      return "-" + std::to_string(signal);
  }
}

bool SystemReloader::run_command(std::span<const std::string> command) const {
  return run_within(command, COMMAND_LIMIT);
}

bool SystemReloader::send_signal(std::uint32_t pid, std::int32_t signal) const {
  if (pid == 0 || pid > std::uint32_t{std::numeric_limits<std::int32_t>::max()}) return false;
  const std::array<std::string, 3> command{"kill", kill_option(signal), std::to_string(pid)};
  const std::optional<pid_t> child = spawn_quiet(command);
  return child && ended_ok(*child);
}

}  // namespace tintra::library::themes
