#include "term/raw_mode.hpp"

#include <cerrno>
#include <cstring>

namespace tintra::term {

termios raw_attributes(termios t) {
  t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Unlike cfmakeraw, output post-processing (OPOST, with ONLCR) stays on. The screen is drawn
  // with absolute cursor moves and never relies on a bare line feed, so the translation cannot
  // disturb it; but text that reaches the terminal while raw mode is still on (a message written
  // on the way out of a failure) then starts each line at the left edge instead of in a staircase.
  t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

std::expected<termios, std::string> get_attributes(int fd) {
  termios t{};
  int rc;
  do {
    rc = ::tcgetattr(fd, &t);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return std::unexpected(std::string(std::strerror(errno)));
  return t;
}

std::expected<void, std::string> set_attributes(int fd, const termios& attributes) {
  int rc;
  do {
    rc = ::tcsetattr(fd, TCSANOW, &attributes);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

std::expected<RawMode, std::string> RawMode::enable(int fd) {
  auto saved = get_attributes(fd);
  if (!saved) return std::unexpected(saved.error());
  RawMode guard(fd, *saved);
  if (auto on = guard.reenable(); !on) return std::unexpected(on.error());
  return guard;
}

RawMode::RawMode(RawMode&& other) noexcept
    : fd_(other.fd_), saved_(other.saved_), active_(other.active_) {
  other.active_ = false;
}

RawMode::~RawMode() {
  (void)disable();
}

std::expected<void, std::string> RawMode::disable() {
  if (!active_) return {};
  auto done = set_attributes(fd_, saved_);
  if (done) active_ = false;
  return done;
}

std::expected<void, std::string> RawMode::reenable() {
  auto done = set_attributes(fd_, raw_attributes(saved_));
  if (done) active_ = true;
  return done;
}

}  // namespace tintra::term
