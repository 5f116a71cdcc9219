#pragma once

#include <csignal>
#include <deque>
#include <expected>
#include <memory>
#include <string>

#include "term/event.hpp"

namespace tintra::term {

// The events of one terminal: decoded keys, mouse reports, focus and paste from its input, and a
// resize event with the new size each time the window-size signal (SIGWINCH) arrives. The
// signal handler only writes a byte into a pipe that the wait watches next to the terminal, so
// a resize wakes a blocked read. One source at a time per process, for the signal handler's sake.
class EventSource {
 public:
  // Watches `fd` (the session's device, kept open by the caller) and the window-size signal; the
  // previous handler of that signal comes back with the source's end.
  static std::expected<std::unique_ptr<EventSource>, std::string> open(int fd);

  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;
  ~EventSource();

  // Blocks until the next event. The terminal's end of input, or a failed wait or read, is an
  // error with the system's text.
  std::expected<Event, std::string> read();

  // Whether an event can be read without waiting: one already decoded, or one decoded from
  // what is waiting now. A lone ESC is the Esc key only when no byte waits behind it.
  std::expected<bool, std::string> poll();

  // Forgets the input already read but not yet handed out: decoded keys, mouse, focus and paste
  // events and undecoded bytes. Resize events stay, so the size the loop knows stays true.
  void discard_input();

 private:
  EventSource(int fd, int pipe_read, int pipe_write)
      : fd_(fd), wake_(pipe_read), waker_(pipe_write) {}

  // Waits up to `timeout_ms` (-1: no limit) for input or a resize and queues what it gives.
  std::expected<void, std::string> fill(int timeout_ms);
  std::expected<void, std::string> read_input();

  int fd_;
  int wake_;
  int waker_;
  struct sigaction previous_ {};
  std::string pending_;
  std::deque<Event> queue_;
};

}  // namespace tintra::term
