#pragma once

#include <expected>
#include <memory>
#include <string>

#include "app/shell.hpp"
#include "term/event.hpp"
#include "term/event_source.hpp"
#include "term/screen.hpp"
#include "term/session.hpp"

// The full-screen session: the terminal set up, the event loop over the shell, the terminal
// restored. The screen changes only in answer to input: no timers, no idle redraws.
namespace tintra::app::shell {

// Mouse reporting for as long as the guard lives, switched through the session so that its
// crash handlers know to switch it off; switching failures are ignored.
class MouseCapture {
 public:
  explicit MouseCapture(term::Session& session);
  ~MouseCapture();
  MouseCapture(const MouseCapture&) = delete;
  MouseCapture& operator=(const MouseCapture&) = delete;

 private:
  term::Session& session_;
};

// What the loop drives: the session's terminal, its events and the screen drawn by difference.
struct Terminal {
  term::Session& session;
  term::EventSource& events;
  term::Screen& screen;
};

// The default session runner: sets the terminal up (raw mode, alternate screen), runs the loop,
// restores the terminal and hands the shell back. A failure to set up or to read events or draw
// is the error; the terminal is restored in every case.
std::expected<std::unique_ptr<Shell>, std::string> run(std::unique_ptr<Shell> shell);

// Draws, then handles each batch of pending events and draws once after it, until a handler or
// the editor asks to quit. Mouse reporting is on while it runs.
std::expected<void, std::string> run_loop(Terminal& terminal, Shell& shell);

// One event: resizes record the size, key presses and repeats are routed, a left click is
// hit-tested, the wheel moves the import cursor or an overlay's cursor. True when the session
// must end.
bool handle_event(Shell& shell, const term::Event& event);

// Whether `handle_event` leaves the shell as it is for the event, so the screen needs neither a
// refresh nor a draw: pointer motion, button releases and unbound buttons, key releases, focus
// changes, pastes and a resize to the recorded size.
bool inert(const Shell& shell, const term::Event& event);

// One frame of the current terminal size painted from the shell and sent by difference (every
// cell when a line prompt has used the terminal since the last draw).
std::expected<void, std::string> draw(Terminal& terminal, Shell& shell);

}  // namespace tintra::app::shell
