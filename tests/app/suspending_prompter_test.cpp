#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/prompts.hpp"
#include "support/pty_screen.hpp"
#include "term/device.hpp"
#include "term/output.hpp"
#include "term/session.hpp"

namespace tintra::app::prompts {
namespace {

using tintra::testing::PtyScreen;

bool raw(const PtyScreen& pty) {
  termios t{};
  EXPECT_EQ(::tcgetattr(pty.master_fd(), &t), 0);
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

// The child's exit statuses.
constexpr int ANSWERED = 0;
constexpr int WRONG_ANSWER = 1;
constexpr int NO_REPAINT = 2;
constexpr int NO_SESSION = 3;

TEST(SuspendingPrompter, AsksOnTheNormalScreenAndBringsTheViewBack) {
  PtyScreen pty(40, 8);
  pty.start_function([] {
    auto device = term::Device::open();
    if (!device) return NO_SESSION;
    auto session = term::Session::start(std::move(*device), STDOUT_FILENO);
    if (!session) return NO_SESSION;
    (void)(*session)->set_mouse(true);
    (void)(*session)->take_repaint();
    (void)term::write_all(STDOUT_FILENO, "full screen");
    const std::optional<std::string> answer =
        suspending_prompter("name? ", debug::Trace{true, {}, nullptr});
    if (!(*session)->take_repaint()) return NO_REPAINT;
    return answer == "hello" ? ANSWERED : WRONG_ANSWER;
  });
  // The debug line goes out while the full-screen view is still up; the question comes after.
  ASSERT_TRUE(pty.wait_until([&] {
    return !pty.alternate_screen() && pty.screen_text().find("name?") != std::string::npos;
  }));
  EXPECT_EQ(pty.mouse_mode(), 0);
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_FALSE(raw(pty));
  const std::size_t asked = pty.output().size();
  // An interrupt at the prompt neither ends the program nor answers the question.
  pty.send("\x03");
  pty.send("  hello \n");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), ANSWERED);
  const std::string after = pty.output().substr(asked);
  const std::size_t back = after.find(term::ENTER_ALTERNATE_SCREEN);
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(after.find(term::MOUSE_ON, back), std::string::npos);
  // The session's end left the terminal as it found it, with the question on the normal screen.
  EXPECT_FALSE(pty.alternate_screen());
  EXPECT_EQ(pty.mouse_mode(), 0);
  EXPECT_FALSE(raw(pty));
  EXPECT_NE(pty.screen_text().find("name? ^C  hello"), std::string::npos) << pty.screen_text();
  EXPECT_NE(pty.output().find("tintra.app: prompt 'name? '"), std::string::npos);
}

// A key or a mouse report that reached the terminal while the full-screen view was up belongs to
// that view: the answer is only what is typed at the question.
TEST(SuspendingPrompter, InputPendingBeforeTheQuestionIsNotPartOfTheAnswer) {
  PtyScreen pty(40, 8);
  pty.start_function([] {
    auto session = term::Session::start(*term::Device::open(), STDOUT_FILENO);
    if (!session) return NO_SESSION;
    (void)term::write_all(STDOUT_FILENO, "full screen");
    char byte;
    // Takes the first byte of what was sent; the rest waits in the terminal's input queue.
    while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
    return suspending_prompter("name? ") == "hello" ? ANSWERED : WRONG_ANSWER;
  });
  ASSERT_TRUE(pty.wait_for_text("full screen"));
  pty.send("g\x1b[<35;10;5Mjunk");
  ASSERT_TRUE(pty.wait_for_text("name?"));
  pty.send("hello\n");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), ANSWERED);
}

TEST(SuspendingPrompter, EndOfInputIsNoAnswer) {
  PtyScreen pty(40, 8);
  pty.start_function([] {
    auto session = term::Session::start(*term::Device::open(), STDOUT_FILENO);
    if (!session) return NO_SESSION;
    return suspending_prompter("name? ") ? WRONG_ANSWER : ANSWERED;
  });
  ASSERT_TRUE(pty.wait_for_text("name?"));
  pty.send("\x04");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), ANSWERED);
}

TEST(SuspendingPrompter, AQuestionAfterEndOfInputStillReadsItsLine) {
  PtyScreen pty(40, 8);
  pty.start_function([] {
    auto session = term::Session::start(*term::Device::open(), STDOUT_FILENO);
    if (!session) return NO_SESSION;
    if (suspending_prompter("first? ")) return WRONG_ANSWER;
    return suspending_prompter("second? ") == "again" ? ANSWERED : WRONG_ANSWER;
  });
  ASSERT_TRUE(pty.wait_for_text("first?"));
  pty.send("\x04");
  ASSERT_TRUE(pty.wait_for_text("second?"));
  pty.send("again\n");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), ANSWERED);
}

}  // namespace
}  // namespace tintra::app::prompts
