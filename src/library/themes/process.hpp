#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Running external programs and signalling processes, the effects of asking a terminal to reload.
namespace tintra::library::themes {

// The bytes of the file `name` in the directory open at `dir` (`AT_FDCWD` for a path), read to
// its end without waiting on it; none when it cannot be opened or read.
std::optional<std::string> read_entry(int dir, const char* name);

// A process's directory in a process table, opened once. What is read through it, and a signal
// sent through it, concern the process that was there when it was opened: should that process
// end and its pid go to another, reads and signals fail instead of reaching the newcomer.
class ProcessDir {
 public:
  // The entry of `pid` in the table open at `table`; none when there is no such entry.
  static std::optional<ProcessDir> open(int table, std::uint32_t pid);

  ProcessDir(ProcessDir&& other) noexcept;
  ProcessDir& operator=(ProcessDir&& other) noexcept;
  ProcessDir(const ProcessDir&) = delete;
  ProcessDir& operator=(const ProcessDir&) = delete;
  ~ProcessDir();

  // The pid by which the table names it.
  std::uint32_t pid() const { return pid_; }
  int fd() const { return fd_; }

  // `read_entry` of one of its files ("comm", "status").
  std::optional<std::string> read(const char* name) const { return read_entry(fd_, name); }

 private:
  ProcessDir(std::uint32_t pid, int fd) : pid_(pid), fd_(fd) {}
  std::uint32_t pid_;
  int fd_;
};

// The process effects of a reload, chosen at build time so that tests can record them instead.
// A signal goes to a process as the table showed it, never to a pid, which names another
// process in another pid namespace, or once the process has ended.
template <class R>
concept ReloadBackend = requires(const R& runner, std::span<const std::string> command,
                                 const ProcessDir& process, std::int32_t signal) {
  { runner.run_command(command) } -> std::same_as<bool>;
  { runner.send_signal(process, signal) } -> std::same_as<bool>;
};

// How long a command may run before the caller stops waiting for it.
inline constexpr std::chrono::milliseconds COMMAND_LIMIT{5000};

// Starts the command (program first, found on the search path) with its standard streams on the
// null device; true when it exits with status 0 within the limit. A child still running at the
// limit is left to run: a detached thread waits for it and drops its result.
bool run_within(std::span<const std::string> command, std::chrono::milliseconds limit);

// The runner of production; it keeps no state.
struct SystemReloader {
  // `run_within` with `COMMAND_LIMIT`.
  bool run_command(std::span<const std::string> command) const;

  // Sends the signal through the process's directory, as through a pidfd: true when it was
  // delivered. The kernel refuses a process that has ended, a directory that is no process's
  // entry in a process table, and a process outside this one's pid namespace (one seen in the
  // table of a parent namespace).
  bool send_signal(const ProcessDir& process, std::int32_t signal) const;
};

static_assert(ReloadBackend<SystemReloader>);

}  // namespace tintra::library::themes
