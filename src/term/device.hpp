#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace tintra::term {

// A terminal's size in character cells.
struct Size {
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
  bool operator==(const Size&) const = default;
};

// The window size the kernel keeps for the terminal behind `fd` (TIOCGWINSZ); an error with the
// system's text when `fd` is not a terminal.
std::expected<Size, std::string> window_size(int fd);

// The terminal the session reads keys from and sets raw mode on: standard input when it is a
// terminal, otherwise the controlling terminal, so that `tintra edit < file` still works.
class Device {
 public:
  // Standard input when a window-size query on it succeeds, else "/dev/tty" opened for reading
  // and writing; the error names the device that could not be opened.
  static std::expected<Device, std::string> open();
  // A device over a descriptor the caller keeps owning.
  static Device borrow(int fd) { return Device(fd, false); }

  Device(Device&& other) noexcept : fd_(other.fd_), owned_(other.owned_) { other.owned_ = false; }
  Device& operator=(Device&& other) noexcept;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device();

  int fd() const { return fd_; }
  // Whether the descriptor was opened here (and is closed with the device).
  bool owned() const { return owned_; }
  std::expected<Size, std::string> size() const { return window_size(fd_); }

 private:
  Device(int fd, bool owned) : fd_(fd), owned_(owned) {}

  int fd_;
  bool owned_;
};

}  // namespace tintra::term
