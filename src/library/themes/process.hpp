#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>

// Running external programs and signalling processes, the effects of asking a terminal to reload.
namespace tintra::library::themes {

// The process effects of a reload, chosen at build time so that tests can record them instead.
template <class R>
concept ReloadBackend = requires(const R& runner, std::span<const std::string> command,
                                 std::uint32_t pid, std::int32_t signal) {
  { runner.run_command(command) } -> std::same_as<bool>;
  { runner.send_signal(pid, signal) } -> std::same_as<bool>;
};

// How long a command may run before the caller stops waiting for it.
inline constexpr std::chrono::milliseconds COMMAND_LIMIT{5000};

// Starts the command (program first, found on the search path) with its standard streams on the
// null device; true when it exits with status 0 within the limit. A child still running at the
// limit is left to run: a detached thread waits for it and drops its result.
bool run_within(std::span<const std::string> command, std::chrono::milliseconds limit);

// The option that tells "kill" the signal: "-USR1" for 10, "-USR2" for 12, else "-" and the number.
std::string kill_option(std::int32_t signal);

// The runner of production; it keeps no state.
struct SystemReloader {
  // `run_within` with `COMMAND_LIMIT`.
  bool run_command(std::span<const std::string> command) const;

  // Runs "kill" with `kill_option` and the pid to its end; true when it exits with status 0.
  // Refuses pid 0 and pids above 2147483647, which kill would take for a process group or for
  // every process of the user.
  bool send_signal(std::uint32_t pid, std::int32_t signal) const;
};

static_assert(ReloadBackend<SystemReloader>);

}  // namespace tintra::library::themes
