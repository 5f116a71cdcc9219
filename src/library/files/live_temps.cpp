#include "library/files/live_temps.hpp"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "library/backend.hpp"

namespace tintra::library::backend::files {
namespace {

// The signals that end the process by default when asked from outside.
constexpr std::array<int, 3> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP};

// The temporary file being written: a name in a directory still open, and the file's descriptor
// while it is open. Only the flag is atomic, as the handler reads it; the place is written while
// the flag is down, and the descriptor while the ending signals are held. No write runs inside
// another, so one place suffices; a write inside another would be counted but not recorded.
struct LiveSlot {
  std::atomic<bool> set{false};
  int dir = -1;
  int file = -1;
  char name[NAME_MAX + 1] = {};
};

LiveSlot live_slot;
void (*before_close_hook)() = nullptr;
std::size_t live_depth = 0;
std::array<struct sigaction, ENDING_SIGNALS.size()> previous_actions{};
std::array<bool, ENDING_SIGNALS.size()> handled{};

// Only async-signal-safe calls: the files go, then the signal is raised again under the action
// that stood before, which ends the process as the sender meant (the terminal session's own
// handler, or the default).
extern "C" void remove_live_temps(int signal) {
  if (live_slot.set.exchange(false)) {
    // Closed first: on a FUSE mount without a write cache a file removed while open comes back
    // when the process's descriptors are closed at its end.
    if (live_slot.file >= 0) static_cast<void>(::close(live_slot.file));
    static_cast<void>(::unlinkat(live_slot.dir, live_slot.name, 0));
  }
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    if (ENDING_SIGNALS[i] == signal) ::sigaction(signal, &previous_actions[i], nullptr);
  }
  ::raise(signal);
}

// Catches the ending signals that the process does not ignore.
void catch_ending_signals() {
  struct sigaction action {};
  action.sa_handler = remove_live_temps;
  sigemptyset(&action.sa_mask);
  // Not deferred: the signal raised again inside the handler reaches the earlier action at once.
  action.sa_flags = SA_NODEFER | SA_RESTART;
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    struct sigaction current {};
    if (::sigaction(ENDING_SIGNALS[i], nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    handled[i] = ::sigaction(ENDING_SIGNALS[i], &action, &previous_actions[i]) == 0;
  }
}

// The actions that stood before come back, unless someone has put another in place of ours.
void release_ending_signals() {
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    if (!std::exchange(handled[i], false)) continue;
    struct sigaction current {};
    if (::sigaction(ENDING_SIGNALS[i], nullptr, &current) == 0 &&
        !(current.sa_flags & SA_SIGINFO) && current.sa_handler == remove_live_temps) {
      ::sigaction(ENDING_SIGNALS[i], &previous_actions[i], nullptr);
    }
  }
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : ENDING_SIGNALS)
    sigaddset(&held, signal);
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void remember_temp(int dir, std::string_view name, int file) {
  const EndingSignalsHeld held;
  if (live_depth++ > 0) return;
  catch_ending_signals();
  if (name.size() > NAME_MAX) return;
  std::copy(name.begin(), name.end(), live_slot.name);
  live_slot.name[name.size()] = '\0';
  live_slot.dir = dir;
  live_slot.file = file;
  live_slot.set = true;
}

std::expected<void, format::FsError> close_temp(Fd& file) {
  // Closed and forgotten with the ending signals held: a signal that came in between would
  // remove a file still open, which a FUSE mount without a write cache brings back once it is
  // closed. One held until then removes the closed file.
  const EndingSignalsHeld held;
  if (before_close_hook != nullptr) before_close_hook();
  const int fd = file.get();
  auto closed = file.close();
  if (live_slot.file == fd) live_slot.file = -1;
  return closed;
}

void forget_temp() {
  const EndingSignalsHeld held;
  if (live_depth == 0 || --live_depth > 0) return;
  live_slot.set = false;
  live_slot.file = -1;
  release_ending_signals();
}

bool is_live_temp(std::string_view name) {
  const EndingSignalsHeld held;
  return live_depth > 0 && live_slot.set && name == std::string_view(live_slot.name);
}

}  // namespace tintra::library::backend::files

namespace tintra::library::backend {

void before_temp_close_for_tests(void (*hook)()) {
  files::before_close_hook = hook;
}

}  // namespace tintra::library::backend
