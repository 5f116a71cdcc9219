// The editor as a user meets it: the built program in a pseudo-terminal, keys and clicks in,
// the screen read back through a terminal emulator and the files read from disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/pty_screen.hpp"
#include "support/sandbox_paths.hpp"
#include "support/theme_file.hpp"

namespace tintra::testing {
namespace {

namespace fs = std::filesystem;

const std::string IMPORT_COUNT = "selected — Enter imports";
const std::string REFUSAL = "save (Ctrl+S) or revert (r) first";

// A kitty theme file of the import browser's kitty group.
std::string kitty_theme(std::string_view background) {
  return fmt::format("background {}\nforeground #e0e0e0\ncolor1 #aa1111\n", background);
}

// The import dialog at 80 by 24: its kitty group's header, below the three built-in themes.
constexpr int KITTY_HEADER_ROW = 5;

// A left click at the screen cell (column, row), both from 0, pressed and released.
std::string click(int column, int row) {
  return fmt::format("\x1b[<0;{};{}M\x1b[<0;{};{}m", column + 1, row + 1, column + 1, row + 1);
}

class EditScreen : public ::testing::Test {
 protected:
  explicit EditScreen(std::uint16_t columns = 80, std::uint16_t rows = 24) : pty(columns, rows) {
    pty.dir().write(THEMES + "t1.toml", theme("t1"));
  }
  static std::string theme(const std::string& name) {
    return theme_file(name, "2001-01-01T00:00:00", "2001-01-01T00:00:00", {}, RAMP_COLOURS);
  }
  bool exists(const std::string& rel) const { return fs::exists(pty.dir() / rel); }
  std::string file(const std::string& rel) const { return read_file(pty.dir() / rel); }

  // Sends the keys and waits for the text on the screen.
  ::testing::AssertionResult press(std::string_view keys, std::string_view shown) {
    pty.send(keys);
    if (pty.wait_for_text(shown)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << shown << "\" after "
                                         << ::testing::PrintToString(std::string(keys)) << " on\n"
                                         << pty.screen_text();
  }
  // Waits until the text has gone from the screen.
  ::testing::AssertionResult gone(std::string_view text) {
    if (pty.wait_until([&] { return pty.screen_text().find(text) == std::string::npos; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still \"" << text << "\" on\n" << pty.screen_text();
  }

  PtyScreen pty;
};

// A seeded session with a nudged buffer opens the built-in theme picker; taking a theme there
// would drop the nudge, so it is refused as the themes overlay refuses.
TEST_F(EditScreen, TheBuiltInPickerRefusesWhileEditsAreUnsaved) {
  pty.start({"edit", "--format", "kitty"});
  ASSERT_TRUE(pty.wait_for_text("no theme detected for kitty"));
  pty.send("\x1b");
  ASSERT_TRUE(gone("no theme detected for kitty"));
  pty.send("x");
  ASSERT_TRUE(press("i", IMPORT_COUNT));
  ASSERT_TRUE(press("\x1b", "no theme detected for kitty"));
  ASSERT_TRUE(press("c", "pick a bundled theme"));
  ASSERT_TRUE(press("\r", REFUSAL));
  EXPECT_NE(pty.screen_text().find("pick a bundled theme"), std::string::npos) << "picker stays";
  EXPECT_FALSE(exists(THEMES + "plain-light.toml"));
  EXPECT_FALSE(exists(STATE));
  // Back to the main view, where the buffer still holds the nudge.
  ASSERT_TRUE(press("\x1b", "no theme detected for kitty"));
  pty.send("\x1b");
  ASSERT_TRUE(gone("no theme detected for kitty"));
  ASSERT_TRUE(press("Q", "unsaved changes - Esc again to discard"));
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_NE(pty.screen_text().find("nothing saved - the buffer was discarded"), std::string::npos)
      << pty.screen_text();
}

// An import in a session that edits a configuration directly lands in the library, but the
// buffer with its unsaved edit stays the configuration's, and the next save goes there.
TEST_F(EditScreen, AnImportInADirectSessionKeepsADirtyBuffer) {
  const std::string config = (pty.dir() / "K.conf").string();
  pty.dir().write("K.conf", "background #101010\nforeground #e0e0e0\ncolor5 #808080\n");
  pty.start({"edit", "--format", "kitty", "--config", config});
  ASSERT_TRUE(pty.wait_for_text("#808080"));
  ASSERT_TRUE(press("x", "#7b7b7b"));
  ASSERT_TRUE(press("i", IMPORT_COUNT));
  ASSERT_TRUE(press(" ", "1 selected"));
  ASSERT_TRUE(press("\r", "imported 1 theme: plain-light"));
  EXPECT_TRUE(exists(THEMES + "plain-light.toml")) << "the import still happens";
  EXPECT_FALSE(exists(STATE)) << "the imported theme was not taken up";
  EXPECT_NE(pty.screen_text().find("#7b7b7b"), std::string::npos) << pty.screen_text();
  ASSERT_TRUE(press("\x13", "  saved"));
  EXPECT_EQ(file("K.conf"), "background #101010\nforeground #e0e0e0\ncolor5 #7b7b7b\n");
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_NE(pty.screen_text().find("  saved " + config), std::string::npos) << pty.screen_text();
}

// The same import on a clean buffer still takes the first imported theme up.
TEST_F(EditScreen, AnImportInADirectSessionAdoptsOnACleanBuffer) {
  const std::string config = (pty.dir() / "K.conf").string();
  pty.dir().write("K.conf", "background #101010\nforeground #e0e0e0\ncolor5 #808080\n");
  pty.start({"edit", "--format", "kitty", "--config", config});
  ASSERT_TRUE(pty.wait_for_text("#808080"));
  ASSERT_TRUE(press("i", IMPORT_COUNT));
  ASSERT_TRUE(press(" ", "1 selected"));
  ASSERT_TRUE(press("\r", "imported 1 theme: plain-light"));
  ASSERT_TRUE(pty.wait_until([&] { return exists(STATE); }));
  EXPECT_EQ(file(STATE), "current = \"plain-light\"\n");
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(file("K.conf"), "background #101010\nforeground #e0e0e0\ncolor5 #808080\n");
}

// At 80 columns the eleven hints alone fill the footer; a status takes the room of hints from
// the right, whole hints only.
TEST_F(EditScreen, TheStatusLineShowsInFullAtEightyColumns) {
  pty.start({"edit", "t1"});
  // Without a status the hints run on to the edge, cut there.
  const std::string hints =
      "arrows move  w/e hue  s/d sat  x/c val  ^S save  ^A apply  N save as new  u undo";
  ASSERT_TRUE(pty.wait_until([&] { return pty.row_text(23) == hints; })) << pty.screen_text();
  pty.send("x");
  pty.send("Q");
  const std::string warned =
      "arrows move  w/e hue  s/d sat  x/c val  unsaved changes - Esc again to discard";
  ASSERT_TRUE(pty.wait_until([&] { return pty.row_text(23) == warned; })) << pty.screen_text();
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
}

// A revert is one key beside the nudge keys; it can be taken back like any change.
TEST_F(EditScreen, UndoRightAfterARevertBringsTheEditsBack) {
  pty.start({"edit", "t1"});
  ASSERT_TRUE(pty.wait_for_text("u undo"));
  pty.send("x");
  ASSERT_TRUE(press("r", "reverted to start - u brings the edits back"));
  ASSERT_TRUE(press("u", "undid revert"));
  // The nudge is back, so quitting asks first.
  ASSERT_TRUE(press("Q", "unsaved changes - Esc again to discard"));
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_NE(pty.screen_text().find("nothing saved - the buffer was discarded"), std::string::npos)
      << pty.screen_text();
}

// Keys pasted with the one that opens a prompt were read before the question showed; they are
// dropped with the rest of the typed-ahead input, not run as commands once it is answered.
TEST_F(EditScreen, KeysReadWithThePromptKeyAreNotRunAfterThePrompt) {
  pty.start({"edit", "t1"});
  ASSERT_TRUE(pty.wait_for_text("u undo"));
  ASSERT_TRUE(press("hc0ffee\r", "new hex for palette-5:"));
  ASSERT_TRUE(press("\r", "not a valid 6-digit hex - ignored"));
  // Nothing was nudged, so the first quit key ends the session.
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_NE(pty.screen_text().find("  no changes"), std::string::npos) << pty.screen_text();
}

// Below 13 rows there is no footer of key hints; a status still shows on the last row, so the
// quit warning after an edit is read before the second quit key discards the edit.
TEST(SmallEditScreen, TheQuitWarningShowsAtEverySizeTheEditorDraws) {
  struct Size {
    std::uint16_t columns;
    std::uint16_t rows;
    const char* above;  // what the rows above the status still show
  };
  for (const Size size : {Size{40, 12, "Palette"}, Size{80, 12, "Palette"},
                          Size{60, 8, "terminal too small"}, Size{100, 4, "terminal too small"}}) {
    SCOPED_TRACE(fmt::format("{}x{}", size.columns, size.rows));
    PtyScreen pty(size.columns, size.rows);
    pty.dir().write(THEMES + "t1.toml", theme_file("t1", "2001-01-01T00:00:00",
                                                   "2001-01-01T00:00:00", {}, RAMP_COLOURS));
    pty.start({"edit", "t1"});
    ASSERT_TRUE(pty.wait_until([&] { return pty.alternate_screen() && !pty.row_text(0).empty(); }));
    pty.send("x");
    pty.send("Q");
    const int last = size.rows - 1;
    ASSERT_TRUE(pty.wait_until([&] {
      return pty.row_text(last) == "  unsaved changes - Esc again to discard";
    })) << pty.screen_text();
    EXPECT_NE(pty.screen_text().find(size.above), std::string::npos) << pty.screen_text();
    pty.send("Q");
    ASSERT_TRUE(pty.wait_exit());
    EXPECT_EQ(pty.exit_status(), 0);
  }
}

class LowEditScreen : public EditScreen {
 protected:
  LowEditScreen() : EditScreen(80, 5) {}
};

// At 80 by 5 the themes overlay shows its title and its footer, no theme row: a click on the
// footer row must not open the theme whose hidden row lies there.
TEST_F(LowEditScreen, AClickOnAHiddenRowOfTheThemesOverlayDoesNothing) {
  pty.dir().write(THEMES + "t2.toml", theme("t2"));
  pty.dir().write(STATE, "current = \"t2\"\n");
  pty.start({"edit", "t2"});
  ASSERT_TRUE(press("t", "tintra  themes"));
  ASSERT_EQ(pty.row_text(3).find("│N save as new"), 17u) << pty.screen_text();
  for (int row = 2; row <= 4; ++row)
    pty.send(click(30, row));
  // The resize redraws the screen after the clicks were handled; the overlay is still open.
  pty.resize(80, 24);
  ASSERT_TRUE(pty.wait_for_text(">* t2")) << pty.screen_text();
  EXPECT_EQ(file(STATE), "current = \"t2\"\n");
  pty.send("t");
  ASSERT_TRUE(gone("tintra  themes"));
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_NE(pty.screen_text().find("  no changes"), std::string::npos) << pty.screen_text();
}

// What the import browser skipped is listed after the session, on the normal screen.
TEST_F(EditScreen, ImportNotesArePrintedAfterTheSession) {
  pty.dir().write("home/.config/kitty/themes/!!!.conf", kitty_theme("#202020"));
  pty.start({"edit", "t1"});
  ASSERT_TRUE(press("i", IMPORT_COUNT));
  ASSERT_TRUE(press(click(3, KITTY_HEADER_ROW), "▼ kitty (1)"));
  ASSERT_TRUE(press("a", "4 selected"));
  ASSERT_TRUE(press("\r", "imported 3 themes"));
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_FALSE(pty.alternate_screen());
  EXPECT_NE(pty.screen_text().find("!!!: invalid theme name, skipped"), std::string::npos)
      << pty.screen_text();
}

// The import list's scrollbar thumb is drawn by colours; without colours it is reverse video.
TEST_F(EditScreen, TheScrollbarThumbShowsWithoutColours) {
  for (int i = 0; i < 40; ++i)
    pty.dir().write(fmt::format("home/.config/kitty/themes/k{:02}.conf", i),
                    kitty_theme("#303030"));
  pty.set_env("NO_COLOR", "1");
  pty.start({"edit", "t1"});
  ASSERT_TRUE(press("i", IMPORT_COUNT));
  ASSERT_TRUE(press(click(3, KITTY_HEADER_ROW), "▼ kitty (40)"));
  // The list column is 34 wide from the dialog's first inner column; its last two are the bar.
  int thumb_rows = 0;
  for (int row = 1; row < 23; ++row) {
    const ScreenCell left = pty.cell(row, 33);
    const ScreenCell right = pty.cell(row, 34);
    EXPECT_EQ(left.reverse, right.reverse) << row;
    if (left.reverse && left.text == " ") ++thumb_rows;
  }
  EXPECT_GE(thumb_rows, 1) << pty.screen_text();
  pty.send("\x1b");
  ASSERT_TRUE(gone(IMPORT_COUNT));
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
}

// With colours the thumb keeps its colours and no reverse video is sent.
TEST_F(EditScreen, TheScrollbarThumbInColourIsDrawnByItsColours) {
  for (int i = 0; i < 40; ++i)
    pty.dir().write(fmt::format("home/.config/kitty/themes/k{:02}.conf", i),
                    kitty_theme("#303030"));
  pty.start({"edit", "t1"});
  ASSERT_TRUE(press("i", IMPORT_COUNT));
  ASSERT_TRUE(press(click(3, KITTY_HEADER_ROW), "▼ kitty (40)"));
  int thumb_rows = 0;
  for (int row = 1; row < 23; ++row) {
    const ScreenCell cell = pty.cell(row, 33);
    EXPECT_FALSE(cell.reverse) << row;
    if (cell.text == " " && cell.bg == RAMP_COLOURS.at("palette-8")) ++thumb_rows;
  }
  EXPECT_GE(thumb_rows, 1) << pty.screen_text();
  EXPECT_EQ(pty.output().find("\x1b[7m"), std::string::npos);
  pty.send("\x1b");
  ASSERT_TRUE(gone(IMPORT_COUNT));
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
}

// A direct session on a kitty configuration kept in two files: one nudge and a save change one
// line of one file, which alone is backed up; no colour the chain lacks reaches a file.
class DirectChainScreen : public EditScreen {
 protected:
  static std::string palette() {
    std::string text;
    for (int i = 0; i < 16; ++i)
      text += fmt::format("color{} #{:02x}{:02x}{:02x}\n", i, 16 * i, 255 - 16 * i, 8 * i);
    return text + "cursor #c0c0c0\nselection_background #404040\nselection_foreground #e0e0e0\n";
  }

  void nudge_and_save(const std::string& kitty, const std::string& included,
                      const std::string& included_text) {
    const std::string kitty_rel = "home/.config/kitty/kitty.conf";
    const std::string included_rel = "home/.config/kitty/" + included;
    pty.dir().write(kitty_rel, kitty);
    pty.dir().write(included_rel, included_text);
    pty.start({"edit", "--format", "kitty"});
    ASSERT_TRUE(pty.wait_for_text("#50af28"));
    ASSERT_TRUE(press("x", "#4eaa27"));
    pty.send("\x13");
    ASSERT_TRUE(pty.wait_until([&] { return exists(included_rel + ".tintra.bak"); }));
    pty.send("Q");
    ASSERT_TRUE(pty.wait_exit());
    EXPECT_EQ(pty.exit_status(), 0);

    EXPECT_EQ(file(kitty_rel), kitty) << "the including file is not written";
    EXPECT_FALSE(exists(kitty_rel + ".tintra.bak")) << "nor backed up";
    const std::string now = file(included_rel);
    std::vector<std::string> changed;
    std::istringstream before(included_text);
    std::istringstream after(now);
    for (std::string a, b; std::getline(before, a) && std::getline(after, b);) {
      if (a != b) changed.push_back(a);
    }
    EXPECT_EQ(std::ranges::count(now, '\n'), std::ranges::count(included_text, '\n'));
    EXPECT_EQ(changed, (std::vector<std::string>{"color5 #50af28"})) << now;
    EXPECT_EQ(now.find("#808080"), std::string::npos) << now;
    EXPECT_EQ(file(included_rel + ".tintra.bak"), included_text);
    const std::string path = (pty.dir() / included_rel).string();
    // The report as written: the screen would wrap its long lines.
    const std::string& report = pty.output();
    EXPECT_NE(report.find("  saved " + path + "\r\n  backup of the pre-save state: " + path +
                          ".tintra.bak\r\n"),
              std::string::npos)
        << report;
  }
};

TEST_F(DirectChainScreen, TheIncludingFilesOwnColoursStayAsTheyAre) {
  nudge_and_save("background #101820\nforeground #c8d0d8\ninclude palette.conf\n", "palette.conf",
                 palette());
}

TEST_F(DirectChainScreen, ALocalLineAfterTheIncludeIsNotReverted) {
  nudge_and_save("include theme.conf\nbackground #000000\n", "theme.conf",
                 "background #111111\nforeground #c8d0d8\n" + palette());
}

// An edit of a slot that no line of the configuration sets cannot be saved there: the save says
// so and writes nothing, the edit stays unsaved, so the first quit key warns, and the report
// after the second claims no save and asks for no reload.
TEST_F(EditScreen, ADirectSaveThatWroteNothingLeavesTheEditUnsaved) {
  const std::string kitty_rel = "home/.config/kitty/kitty.conf";
  const std::string text = "background #101820\nforeground #c8d0d8\ncolor5 #50af28\n";
  pty.dir().write(kitty_rel, text);
  pty.start({"edit", "--format", "kitty"});
  ASSERT_TRUE(pty.wait_for_text("#50af28"));
  // Down to the interface slots, then to cursor-color below background.
  for (const std::string_view key : {"\x1b[B", "\x1b[B", "\x1b[D", "\x1b[B"}) {
    const std::string before = pty.row_text(1);
    pty.send(key);
    ASSERT_TRUE(pty.wait_until([&] { return pty.row_text(1) != before; })) << pty.screen_text();
  }
  ASSERT_NE(pty.row_text(1).find("cursor-color "), std::string::npos) << pty.screen_text();
  ASSERT_TRUE(press("c", "#858585"));
  ASSERT_TRUE(press("\x13", "not written - no line of the config sets cursor-color"));
  ASSERT_TRUE(press("Q", "unsaved changes - Esc again to discard"));
  pty.send("Q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_EQ(file(kitty_rel), text);
  EXPECT_FALSE(exists(kitty_rel + ".tintra.bak"));
  const std::string& report = pty.output();
  EXPECT_NE(report.find("  nothing saved - the buffer was discarded"), std::string::npos) << report;
  EXPECT_EQ(report.find("  saved "), std::string::npos) << report;
  EXPECT_EQ(report.find("reload your terminal"), std::string::npos) << report;
}

}  // namespace
}  // namespace tintra::testing
