#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "term/device.hpp"
#include "term/raw_mode.hpp"

namespace tintra::term {

// The terminal of a full-screen session: raw mode on the device, the alternate screen and a
// hidden cursor on the output, and mouse reporting when asked for. Whatever way the process
// leaves the session, the terminal is put back as it was: the destructor restores it while an
// exception unwinds (so `main` prints the message on the normal screen), a `std::terminate`
// restores it before the previous terminate handler runs, and the fatal signals (SIGTERM, SIGHUP,
// SIGINT and SIGQUIT from outside, SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT of a crash) restore
// it with async-signal-safe writes and then end the process with their default action.
//
// One session at a time per process, because the signal handlers work from a process-wide
// record of what was switched on.
class Session {
 public:
  // Installs the handlers, switches raw mode on, enters the alternate screen and hides the
  // cursor; on a failure everything done so far is undone and the system's error text returned.
  static std::expected<std::unique_ptr<Session>, std::string> start(Device device, int out_fd);

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // `restore`, its failure ignored, then the previous signal and terminate handlers.
  ~Session();

  // Mouse reporting off, cursor shown, raw mode off, alternate screen left: each step that is
  // still needed is tried; the first failure is returned.
  std::expected<void, std::string> restore();

  // The single switches, for a line prompt that suspends the session and for the mouse guard;
  // each keeps the record that the signal handlers undo up to date. Switching to the state the
  // terminal is already in writes nothing.
  std::expected<void, std::string> set_raw(bool on);
  std::expected<void, std::string> set_alternate_screen(bool on);
  std::expected<void, std::string> set_mouse(bool on);
  std::expected<void, std::string> set_cursor_visible(bool visible);

  // Whether the alternate screen has been entered since the last call (at the start, or again
  // after a line prompt): it comes back blank, so the next draw has to send every cell.
  bool take_repaint() { return std::exchange(repaint_, false); }

  // A line prompt throws away the input typed ahead of its question; what the event reader has
  // already taken from the terminal but not yet handed out goes with it. The prompt marks that
  // here, and the event loop drops its read-ahead when it takes the mark.
  void mark_read_ahead_stale() { read_ahead_stale_ = true; }
  bool take_read_ahead_stale() { return std::exchange(read_ahead_stale_, false); }

  const Device& device() const { return device_; }
  int out_fd() const { return out_fd_; }

  // The running session, or null; callers without state of their own reach it here.
  static Session* current();

 private:
  Session(Device device, int out_fd, RawMode raw);

  Device device_;
  int out_fd_;
  RawMode raw_;
  bool repaint_ = false;
  bool read_ahead_stale_ = false;
};

}  // namespace tintra::term
