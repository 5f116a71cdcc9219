#include "term/raw_mode.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "term/device.hpp"

namespace tintra::term {
namespace {

// A pseudo-terminal pair of the test's own, never the user's terminal.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    winsize ws{24, 80, 0, 0};
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
};

termios attributes(int fd) {
  termios t{};
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  return t;
}

TEST(TermRawMode, SwitchesOffLineEditingEchoAndSignalsButKeepsOutputProcessing) {
  Pty pty;
  const termios before = attributes(pty.slave);
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(before.c_lflag & ECHO);
  {
    auto raw = RawMode::enable(pty.slave);
    ASSERT_TRUE(raw) << raw.error();
    EXPECT_TRUE(raw->active());
    const termios during = attributes(pty.slave);
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN));
    EXPECT_FALSE(during.c_iflag & (ICRNL | IXON | BRKINT | ISTRIP | INLCR | IGNCR));
    EXPECT_TRUE(during.c_oflag & OPOST);
    EXPECT_EQ(during.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(during.c_cflag & PARENB);
    EXPECT_EQ(during.c_cc[VMIN], 1);
    EXPECT_EQ(during.c_cc[VTIME], 0);
  }
  const termios after = attributes(pty.slave);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
}

TEST(TermRawMode, SwitchesOffAndOnAgainAndMovesWithItsOwner) {
  Pty pty;
  const termios before = attributes(pty.slave);
  auto raw = RawMode::enable(pty.slave);
  ASSERT_TRUE(raw);
  ASSERT_TRUE(raw->disable());
  EXPECT_FALSE(raw->active());
  EXPECT_EQ(attributes(pty.slave).c_lflag, before.c_lflag);
  ASSERT_TRUE(raw->disable());  // already off: nothing to do
  ASSERT_TRUE(raw->reenable());
  EXPECT_FALSE(attributes(pty.slave).c_lflag & ICANON);
  {
    RawMode moved(std::move(*raw));
    EXPECT_FALSE(raw->active());
    EXPECT_TRUE(moved.active());
  }
  EXPECT_EQ(attributes(pty.slave).c_lflag, before.c_lflag);
}

TEST(TermRawMode, FailsWithTheSystemsTextOffATerminal) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  auto raw = RawMode::enable(ends[0]);
  ASSERT_FALSE(raw);
  EXPECT_EQ(raw.error(), std::strerror(ENOTTY));
  auto size = window_size(ends[0]);
  ASSERT_FALSE(size);
  EXPECT_EQ(size.error(), std::strerror(ENOTTY));
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(TermDevice, ReadsTheWindowSize) {
  Pty pty;
  EXPECT_EQ(window_size(pty.slave), (Size{80, 24}));
  winsize ws{9, 33, 0, 0};
  ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &ws), 0);
  EXPECT_EQ(Device::borrow(pty.slave).size(), (Size{33, 9}));
}

}  // namespace
}  // namespace tintra::term
