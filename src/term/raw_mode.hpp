#pragma once

#include <termios.h>

#include <expected>
#include <string>

namespace tintra::term {

// The attributes of raw mode made from the cooked ones: no line editing, echo, signal keys,
// flow control or input translation, eight-bit characters, reads that return from one byte.
termios raw_attributes(termios cooked);

// The terminal attributes of `fd`, or the system's error text.
std::expected<termios, std::string> get_attributes(int fd);
// Applies the attributes at once (typed-ahead input is kept).
std::expected<void, std::string> set_attributes(int fd, const termios& attributes);

// Raw mode on one terminal for as long as the guard lives: whatever way the scope is left, the
// attributes saved when it was made are put back.
class RawMode {
 public:
  // Saves the current attributes of `fd` and switches it to raw mode.
  static std::expected<RawMode, std::string> enable(int fd);

  RawMode(RawMode&& other) noexcept;
  RawMode& operator=(RawMode&&) = delete;
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  // Restores the saved attributes when raw mode is on; an error can no longer be reported.
  ~RawMode();

  // Back to the saved attributes; nothing to do when raw mode is already off.
  std::expected<void, std::string> disable();
  // Raw mode again after `disable` (a line read in between, for instance).
  std::expected<void, std::string> reenable();

  bool active() const { return active_; }
  int fd() const { return fd_; }
  const termios& saved() const { return saved_; }

 private:
  RawMode(int fd, const termios& saved) : fd_(fd), saved_(saved) {}

  int fd_;
  termios saved_;
  bool active_ = false;
};

}  // namespace tintra::term
