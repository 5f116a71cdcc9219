#include "support/pty_screen.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tintra::testing {
namespace {

TEST(PtyScreen, ReadsTextColoursBoldAndCursorOfAShellPrintout) {
  PtyScreen pty(40, 10);
  pty.start_program("/bin/sh", {"-c",
                                "printf 'plain\\r\\n\\033[1;38;2;255;0;16mred\\033[0m "
                                "\\033[48;2;0;0;255mblue\\033[0m\\r\\nend'"});
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_EQ(pty.row_text(0), "plain");
  EXPECT_EQ(pty.row_text(1), "red blue");
  EXPECT_EQ(pty.row_text(2), "end");
  const ScreenCell red = pty.cell(1, 0);
  EXPECT_EQ(red.text, "r");
  EXPECT_EQ(red.fg, "#ff0010");
  EXPECT_EQ(red.bg, "");
  EXPECT_TRUE(red.bold);
  const ScreenCell blue = pty.cell(1, 4);
  EXPECT_EQ(blue.fg, "");
  EXPECT_EQ(blue.bg, "#0000ff");
  EXPECT_FALSE(blue.bold);
  EXPECT_EQ(pty.cursor(), std::make_pair(2, 3));
}

TEST(PtyScreen, GivesTheProgramItsSizeEnvironmentAndSandbox) {
  PtyScreen pty(33, 7);
  pty.set_env("TINTRA_PROBE", "probe-value");
  pty.start_program("/bin/sh", {"-c",
                                "stty size; echo \"$TINTRA_PROBE\"; echo \"$HOME\"; "
                                "test -t 0 && echo terminal"});
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.row_text(0), "7 33");
  EXPECT_EQ(pty.row_text(1), "probe-value");
  EXPECT_EQ(pty.row_text(2), pty.home().string().substr(0, 33));
}

TEST(PtyScreen, ForwardsTypedBytesAndReportsTheExitStatus) {
  PtyScreen pty;
  pty.start_program("/bin/sh", {"-c", "read line; echo \"got $line\"; exit 3"});
  pty.send("hello\r");
  ASSERT_TRUE(pty.wait_for_text("got hello"));
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 3);
}

TEST(PtyScreen, ReportsASignalAsTheStatusAboveOneHundredTwentyEight) {
  PtyScreen pty;
  pty.start_function([] {
    ::kill(::getpid(), SIGKILL);
    return 0;
  });
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 128 + SIGKILL);
}

TEST(PtyScreen, FollowsTheAlternateScreenCursorAndMouseModes) {
  PtyScreen pty(20, 5);
  pty.start_function([] {
    const char text[] = "normal\r\n\033[?1049h\033[?25l\033[?1000h\033[?1006halt";
    (void)!::write(1, text, sizeof text - 1);
    char byte;
    (void)!::read(0, &byte, 1);
    return 0;
  });
  ASSERT_TRUE(pty.wait_for_text("alt"));
  EXPECT_TRUE(pty.alternate_screen());
  EXPECT_FALSE(pty.cursor_visible());
  EXPECT_NE(pty.mouse_mode(), 0);
  EXPECT_EQ(pty.screen_text().find("normal"), std::string::npos);
  pty.send("\r");  // the terminal is still in line mode: a whole line ends the read
  ASSERT_TRUE(pty.wait_exit());
}

TEST(PtyScreen, ResizesTheTerminalAndItsScreen) {
  PtyScreen pty(30, 6);
  pty.start_program("/bin/sh", {"-c", "read line; stty size"});
  pty.resize(50, 9);
  pty.send("\r");
  ASSERT_TRUE(pty.wait_for_text("9 50"));
  ASSERT_TRUE(pty.wait_exit());
}

TEST(PtyScreen, RunsTheBuiltProgramByDefault) {
  PtyScreen pty;
  pty.start({"--version"});
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_EQ(pty.row_text(0).substr(0, 7), "tintra ");
}

TEST(PtyScreen, WaitingForTextThatNeverComesEndsWithTheProgram) {
  PtyScreen pty;
  pty.start_program("/bin/sh", {"-c", "echo bye"});
  EXPECT_FALSE(pty.wait_for_text("never shown"));
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_NE(pty.screen_text().find("bye"), std::string::npos);
}

}  // namespace
}  // namespace tintra::testing
