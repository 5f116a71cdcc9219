#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "library/env.hpp"
#include "library/themes/process.hpp"

// Asking a running terminal to re-read its configuration after a push. kitty takes SIGUSR1 or its
// remote-control command, Ghostty SIGUSR2 to its single-instance application; Alacritty watches
// its file by itself. The process table is read below a root ("/proc" in production).
namespace tintra::library::themes {

inline constexpr std::int32_t SIGNAL_USR1 = 10;
inline constexpr std::int32_t SIGNAL_USR2 = 12;

// One process of the table: pid, "comm" untrimmed, "cmdline" with its NUL bytes; both texts
// with invalid UTF-8 replaced by U+FFFD.
struct ProcessRow {
  std::uint32_t pid = 0;
  std::string comm;
  std::string cmdline;
  auto operator<=>(const ProcessRow&) const = default;
};

// What to ask of a terminal: nothing, a signal to a process (as the table showed it), or a
// command to run.
struct SignalRequest {
  ProcessDir process;
  std::int32_t signal = 0;
};
struct CommandRequest {
  std::vector<std::string> words;
};
using ReloadRequest = std::variant<std::monostate, SignalRequest, CommandRequest>;

// The pid a variable holds: optionally signed decimal digits, nothing else, from 1 to
// 2147483647, the range of a process id.
std::optional<std::uint32_t> env_pid(std::string_view var, const EnvLookup& env);

// True when kitty's variables are set, or when an ancestor of the process (its parent first, up
// to 64 of them, never process 1) has the command name "kitty".
bool in_kitty(const std::filesystem::path& proc_root, std::uint32_t pid, const EnvLookup& env);

// Every readable process below the root, in pid order; none when the root cannot be listed.
std::vector<ProcessRow> ghostty_app_rows_proc(const std::filesystem::path& proc_root);

// The first row named "ghostty" whose command line mentions "ghostty" and "single-instance" and
// whose pid `ours` accepts.
std::optional<std::uint32_t> pick_ghostty_app(std::span<const ProcessRow> rows,
                                              const std::function<bool(std::uint32_t)>& ours);

// `pick_ghostty_app` over `ghostty_app_rows_proc`, each candidate opened as the entry of its pid
// in the same table open at `table` and accepted only when, read through that entry, it is still
// a single-instance Ghostty and a whole process (not a thread of another program) whose real and
// effective user are ours, as for kitty below.
std::optional<ProcessDir> ghostty_app_pid(const std::filesystem::path& proc_root, int table);

// How to ask the terminal named exactly "kitty" or "ghostty"; nothing for any other name, whose
// table is not even opened. kitty's `KITTY_PID` is signalled only when its "comm" names kitty,
// since a stale pid may belong to an unrelated process by now, and only when "status" shows a
// whole process (its "Tgid" is that pid, not a thread of another program) whose real and
// effective user are ours; otherwise, inside kitty, its remote-control command is run. A table
// that is not this process's pid namespace's (a "/proc" of a parent namespace, whose numbers
// name other processes) is not used at all: nothing in it is signalled, nor its ancestry read.
ReloadRequest reload_request(std::string_view terminal, const std::filesystem::path& proc_root,
                             const EnvLookup& env);

// The report line of a request that succeeded; empty for no request.
std::string reloaded_line(std::string_view terminal, const ReloadRequest& request);

// Carries out `reload_request` through the runner; the report line on success, else empty.
template <ReloadBackend R>
std::string reload_terminal_with(std::string_view terminal, const R& runner,
                                 const std::filesystem::path& proc_root, const EnvLookup& env) {
  const ReloadRequest request = reload_request(terminal, proc_root, env);
  bool done = false;
  if (const auto* s = std::get_if<SignalRequest>(&request)) {
    done = runner.send_signal(s->process, s->signal);
  } else if (const auto* c = std::get_if<CommandRequest>(&request)) {
    done = runner.run_command(c->words);
  }
  return done ? reloaded_line(terminal, request) : std::string();
}

}  // namespace tintra::library::themes
