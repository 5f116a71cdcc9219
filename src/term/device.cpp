#include "term/device.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tintra::term {

std::expected<Size, std::string> window_size(int fd) {
  winsize ws{};
  int rc;
  do {
    rc = ::ioctl(fd, TIOCGWINSZ, &ws);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return std::unexpected(std::string(std::strerror(errno)));
  return Size{ws.ws_col, ws.ws_row};
}

std::expected<Device, std::string> Device::open() {
  if (window_size(STDIN_FILENO)) return Device(STDIN_FILENO, false);
  int fd;
  do {
    fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected("/dev/tty: " + std::string(std::strerror(errno)));
  return Device(fd, true);
}

Device& Device::operator=(Device&& other) noexcept {
  if (this != &other) {
    if (owned_) ::close(fd_);
    fd_ = other.fd_;
    owned_ = other.owned_;
    other.owned_ = false;
  }
  return *this;
}

Device::~Device() {
  // A close interrupted by a signal has still released the descriptor on Linux; retrying could
  // close one that another open has taken meanwhile.
  if (owned_) ::close(fd_);
}

}  // namespace tintra::term
