#include "term/event_source.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string_view>

#include "term/raw_mode.hpp"

namespace tintra::term {
namespace {

// The test's own pseudo-terminal in raw mode, read through an event source on its slave side.
struct Fixture {
  int master = -1;
  int slave = -1;
  std::optional<RawMode> raw;
  std::unique_ptr<EventSource> source;

  Fixture() {
    winsize ws{24, 80, 0, 0};
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    raw.emplace(*RawMode::enable(slave));
    auto opened = EventSource::open(slave);
    if (!opened) throw std::runtime_error(opened.error());
    source = std::move(*opened);
  }
  ~Fixture() {
    source.reset();
    raw.reset();
    if (master >= 0) ::close(master);
    ::close(slave);
  }

  // Types the bytes and waits until all of them can be read on the other side, so that what a
  // zero-wait poll sees does not depend on the kernel's timing.
  void type(std::string_view bytes) const {
    int before = 0;
    ASSERT_EQ(::ioctl(slave, FIONREAD, &before), 0);
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    for (int waited = 0; waited < 30'000; waited += 10) {
      int ready = 0;
      ASSERT_EQ(::ioctl(slave, FIONREAD, &ready), 0);
      if (ready >= before + int(bytes.size())) return;
      ::poll(nullptr, 0, 10);
    }
    FAIL() << "typed bytes never arrived";
  }
  std::string next() const {
    auto event = source->read();
    return event ? describe(*event) : "error: " + event.error();
  }
};

TEST(TermEventSource, ReadsKeysAndTellsWhetherMoreArePending) {
  Fixture f;
  f.type("a\x1b[A");
  EXPECT_EQ(f.next(), "key Char \"a\" mods 0 press");
  EXPECT_EQ(f.source->poll(), true);
  EXPECT_EQ(f.next(), "key Up mods 0 press");
  EXPECT_EQ(f.source->poll(), false);
}

TEST(TermEventSource, ALoneEscIsTheEscKey) {
  Fixture f;
  f.type("\x1b");
  EXPECT_EQ(f.next(), "key Esc mods 0 press");
}

TEST(TermEventSource, ASequenceSplitAcrossReadsWaitsForItsEnd) {
  Fixture f;
  f.type("\x1b[1;");
  EXPECT_EQ(f.source->poll(), false);
  f.type("5A");
  EXPECT_EQ(f.next(), "key Up mods 4 press");
}

TEST(TermEventSource, TheWindowSizeSignalGivesTheNewSize) {
  Fixture f;
  winsize ws{12, 50, 0, 0};
  ASSERT_EQ(::ioctl(f.master, TIOCSWINSZ, &ws), 0);
  ASSERT_EQ(::raise(SIGWINCH), 0);
  EXPECT_EQ(f.source->poll(), true);
  EXPECT_EQ(f.next(), "resize 50x12");
}

// Discarding drops the keys already read and the half of a sequence still waiting for its end,
// but not a change of size.
TEST(TermEventSource, DiscardingInputKeepsResizes) {
  Fixture f;
  f.type("ab\x1b[1;");
  winsize ws{12, 50, 0, 0};
  ASSERT_EQ(::ioctl(f.master, TIOCSWINSZ, &ws), 0);
  ASSERT_EQ(::raise(SIGWINCH), 0);
  ASSERT_EQ(f.source->poll(), true);
  f.source->discard_input();
  EXPECT_EQ(f.next(), "resize 50x12");
  EXPECT_EQ(f.source->poll(), false);
  f.type("5A");
  EXPECT_EQ(f.next(), "key Char \"5\" mods 0 press");
}

TEST(TermEventSource, TheTerminalsEndIsAnError) {
  Fixture f;
  ::close(f.master);
  f.master = -1;
  EXPECT_TRUE(f.next().starts_with("error: "));
}

TEST(TermEventSource, OneAtATimeAndThePreviousSignalHandlerComesBack) {
  {
    Fixture f;
    auto second = EventSource::open(f.slave);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "an event source is already open");
  }
  struct sigaction now {};
  ASSERT_EQ(::sigaction(SIGWINCH, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace tintra::term
