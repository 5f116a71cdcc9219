#include "term/session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>

#include <fmt/core.h>

#include "core/error.hpp"
#include "support/pty_screen.hpp"
#include "term/output.hpp"

namespace tintra::term {
namespace {

using testing::PtyScreen;

// What the child writes on its terminal; the parent reads it through the screen.
void say(std::string_view text) {
  (void)write_all(STDOUT_FILENO, text);
}

// Blocks the child until the parent sends one byte.
void await_byte() {
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
}

termios slave_attributes(const PtyScreen& pty) {
  termios t{};
  // The master side answers with the attributes of the terminal the child sees.
  EXPECT_EQ(::tcgetattr(pty.master_fd(), &t), 0);
  return t;
}

bool raw(const PtyScreen& pty) {
  return (slave_attributes(pty).c_lflag & (ICANON | ECHO)) == 0;
}

std::string restore_bytes() {
  return std::string(MOUSE_OFF) + std::string(SHOW_CURSOR) + std::string(LEAVE_ALTERNATE_SCREEN);
}

TEST(TermSession, SetsTheTerminalUpAndRestoresItWhenAnExceptionUnwinds) {
  PtyScreen pty(40, 8);
  pty.start_function([] {
    say("before the session\r\n");
    try {
      auto device = Device::open();
      auto session = Session::start(std::move(*device), STDOUT_FILENO);
      if (!session) return 2;
      (void)(*session)->set_mouse(true);
      say("inside");
      await_byte();
      core::broken_invariant("an invariant broke");
    } catch (const core::InternalError& e) {
      say(fmt::format("{}\r\n", e.what()));
    }
    await_byte();
    return 0;
  });
  ASSERT_TRUE(pty.wait_for_text("inside"));
  EXPECT_TRUE(pty.alternate_screen());
  EXPECT_FALSE(pty.cursor_visible());
  EXPECT_NE(pty.mouse_mode(), 0);
  EXPECT_TRUE(raw(pty));
  EXPECT_EQ(pty.screen_text().find("before the session"), std::string::npos);
  const std::size_t mark = pty.output().size();
  pty.send("x");
  ASSERT_TRUE(pty.wait_for_text("an invariant broke"));
  EXPECT_FALSE(pty.alternate_screen());
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_EQ(pty.mouse_mode(), 0);
  EXPECT_FALSE(raw(pty));
  EXPECT_EQ(pty.row_text(0), "before the session");
  EXPECT_EQ(pty.row_text(1), "an invariant broke");
  EXPECT_TRUE(pty.output().substr(mark).starts_with(restore_bytes()));
  pty.send("\r");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
}

TEST(TermSession, AFatalSignalRestoresTheTerminalAndEndsTheProcessByThatSignal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    PtyScreen pty(40, 8);
    pty.start_function([] {
      say("normal screen\r\n");
      auto session = Session::start(*Device::open(), STDOUT_FILENO);
      if (!session) return 2;
      (void)(*session)->set_mouse(true);
      say("waiting");
      while (true)
        ::pause();
    });
    ASSERT_TRUE(pty.wait_for_text("waiting")) << signal;
    EXPECT_TRUE(raw(pty));
    ASSERT_EQ(::kill(pty.pid(), signal), 0);
    ASSERT_TRUE(pty.wait_exit()) << signal;
    EXPECT_EQ(pty.exit_status(), 128 + signal);
    EXPECT_TRUE(pty.output().ends_with("waiting" + restore_bytes())) << signal;
    EXPECT_FALSE(pty.alternate_screen());
    EXPECT_FALSE(raw(pty)) << signal;
    EXPECT_EQ(pty.row_text(0), "normal screen");
  }
}

// A crash inside the session: the handler may only write, yet the terminal has to come back
// (cooked mode, normal screen, mouse off, cursor shown) before the signal ends the process.
TEST(TermSession, ACrashSignalRestoresTheTerminalAndStillEndsTheProcessByIt) {
  struct Case {
    int signal;
    void (*crash)();
  } cases[] = {
      // A real fault: a store into a page that may not be written.
      {SIGSEGV,
       [] {
         void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         *static_cast<volatile int*>(page) = 1;
       }},
      {SIGABRT, [] { std::abort(); }},
      {SIGBUS, [] { ::raise(SIGBUS); }},
      {SIGFPE, [] { ::raise(SIGFPE); }},
      {SIGILL, [] { ::raise(SIGILL); }},
  };
  for (const Case& c : cases) {
    PtyScreen pty(40, 8);
    pty.start_function([&c] {
      const rlimit no_core{0, 0};  // the crash is wanted; its core file is not
      ::setrlimit(RLIMIT_CORE, &no_core);
      say("normal screen\r\n");
      auto session = Session::start(*Device::open(), STDOUT_FILENO);
      if (!session) return 2;
      (void)(*session)->set_mouse(true);
      say("running");
      await_byte();
      c.crash();
      return 3;
    });
    ASSERT_TRUE(pty.wait_for_text("running")) << c.signal;
    EXPECT_TRUE(raw(pty));
    EXPECT_NE(pty.mouse_mode(), 0);
    pty.send("x");
    ASSERT_TRUE(pty.wait_exit()) << c.signal;
    EXPECT_EQ(pty.exit_status(), 128 + c.signal);
    EXPECT_TRUE(pty.output().ends_with("running" + restore_bytes())) << c.signal;
    EXPECT_FALSE(raw(pty)) << c.signal;
    EXPECT_FALSE(pty.alternate_screen()) << c.signal;
    EXPECT_EQ(pty.mouse_mode(), 0) << c.signal;
    EXPECT_TRUE(pty.cursor_visible()) << c.signal;
    EXPECT_EQ(pty.row_text(0), "normal screen") << c.signal;
  }
}

TEST(TermSession, TerminateRestoresTheTerminalBeforeThePreviousHandler) {
  PtyScreen pty(40, 8);
  pty.start_function([] {
    std::set_terminate([] {
      say("previous handler");
      ::_exit(7);
    });
    auto session = Session::start(*Device::open(), STDOUT_FILENO);
    if (!session) return 2;
    say("running");
    std::terminate();
  });
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 7);
  EXPECT_TRUE(pty.output().ends_with(std::string(SHOW_CURSOR) +
                                     std::string(LEAVE_ALTERNATE_SCREEN) + "previous handler"));
  EXPECT_FALSE(pty.alternate_screen());
}

TEST(TermSession, SuspendsForALinePromptAndComesBack) {
  PtyScreen pty(40, 8);
  pty.start_function([] {
    auto session = Session::start(*Device::open(), STDOUT_FILENO);
    if (!session) return 2;
    Session& s = **session;
    if (Session::current() != &s) return 3;
    (void)s.set_mouse(true);
    const bool first = s.take_repaint();
    const bool again = s.take_repaint();
    say(fmt::format("full screen {} {}", first, again));
    await_byte();
    (void)s.set_raw(false);
    (void)s.set_alternate_screen(false);
    (void)s.set_mouse(false);
    say("name? ");
    char line[64] = {};
    (void)!::read(STDIN_FILENO, line, sizeof line - 1);
    (void)s.set_raw(true);
    (void)s.set_alternate_screen(true);
    (void)s.set_mouse(true);
    say(fmt::format("back {}", s.take_repaint()));
    await_byte();
    return 0;
  });
  ASSERT_TRUE(pty.wait_for_text("full screen true false"));
  pty.send("x");
  ASSERT_TRUE(pty.wait_for_text("name?"));
  EXPECT_FALSE(pty.alternate_screen());
  EXPECT_EQ(pty.mouse_mode(), 0);
  EXPECT_FALSE(raw(pty));
  pty.send("ann\r");
  ASSERT_TRUE(pty.wait_for_text("back true"));
  EXPECT_TRUE(pty.alternate_screen());
  EXPECT_NE(pty.mouse_mode(), 0);
  EXPECT_TRUE(raw(pty));
  pty.send("x");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
  // The prompt and its answer stay on the normal screen.
  EXPECT_NE(pty.screen_text().find("name? ann"), std::string::npos);
  EXPECT_FALSE(pty.alternate_screen());
}

TEST(TermSession, OneAtATime) {
  PtyScreen pty(40, 8);
  pty.start_function([] {
    auto first = Session::start(*Device::open(), STDOUT_FILENO);
    auto second = Session::start(Device::borrow(STDIN_FILENO), STDOUT_FILENO);
    if (!first || second) return 2;
    first->reset();  // back on the normal screen, where the message stays
    say(second.error() + "\r\n");
    return 0;
  });
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_NE(pty.screen_text().find("a terminal session is running"), std::string::npos);
}

TEST(TermDevice, TakesTheControllingTerminalWhenStandardInputIsNotOne) {
  PtyScreen pty(33, 9);
  pty.start_function([] {
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null < 0 || ::dup2(null, STDIN_FILENO) < 0) return 2;
    auto device = Device::open();
    if (!device) return 3;
    auto size = device->size();
    if (!size) return 4;
    say(fmt::format("{} {} {}x{}\r\n", device->owned() ? "owned" : "borrowed",
                    device->fd() == STDIN_FILENO ? "stdin" : "tty", size->columns, size->rows));
    return 0;
  });
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_EQ(pty.row_text(0), "owned tty 33x9");
}

TEST(TermDevice, TakesStandardInputWhenItIsATerminal) {
  PtyScreen pty(33, 9);
  pty.start_function([] {
    auto device = Device::open();
    if (!device) return 3;
    say(fmt::format("{} {}\r\n", device->owned() ? "owned" : "borrowed",
                    device->fd() == STDIN_FILENO ? "stdin" : "tty"));
    return 0;
  });
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.row_text(0), "borrowed stdin");
}

}  // namespace
}  // namespace tintra::term
