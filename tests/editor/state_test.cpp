#include "editor/state.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "editor/fakes.hpp"

namespace tintra::editor::state {
namespace {

TEST(EditorState, StartsCleanAndDirtyComparesValuesNotHistory) {
  EditorState s = fakes::state();
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(s.selected, 5u);
  EXPECT_EQ(s.overrides_cursor, 1u);
  EXPECT_EQ(s.step, 1u);
  EXPECT_FALSE(s.grid.fixed);
  s.slots.set("palette-3", "#123456");
  EXPECT_TRUE(s.dirty());
  s.slots.set("palette-3", s.saved[3]);
  EXPECT_FALSE(s.dirty());
}

TEST(EditorState, SlotValueFollowsThePresentFlag) {
  EditorState s = fakes::state();
  EXPECT_EQ(s.slot_value("foreground"), s.slots[17]);
  s.present[17] = false;
  EXPECT_EQ(s.slot_value("foreground"), std::nullopt);
}

TEST(EditorState, PickerFrameNamesTheCurrentThemeOnlyWhenListed) {
  EditorState s = fakes::state();
  EXPECT_EQ(s.picker_frame(), std::nullopt);
  s.theme_list = std::vector<std::string>{"a", "b"};
  s.theme_cursor = 1;
  EXPECT_EQ(s.picker_frame(), (PickerFrame{{"a", "b"}, 1, ""}));
  s.theme_name = "B";
  EXPECT_EQ(s.picker_frame()->current, "");
  s.theme_name = "b";
  EXPECT_EQ(s.picker_frame()->current, "b");
}

TEST(CurrentOverlay, TheFrontOverlayWinsOverThoseBehindIt) {
  // Each case opens the overlays named by its fields; the answer is the one in front.
  struct Case {
    const char* name;
    bool bundled, no_theme, name_entry, setup, overrides, themes;
    Overlay expected;
  };
  const Case cases[] = {
      {"nothing open", false, false, false, false, false, false, Overlay::None},
      {"everything open", true, true, true, true, true, true, Overlay::BundledPicker},
      {"no-theme over setup", false, true, true, true, true, true, Overlay::NoTheme},
      {"picker without its menu", true, false, false, false, false, false, Overlay::None},
      {"name entry over overrides", false, false, true, true, true, true, Overlay::NameEntry},
      {"setup over overrides", false, false, false, true, true, true, Overlay::Setup},
      {"name entry without setup", false, false, true, false, false, true, Overlay::Themes},
      {"overrides over themes", false, false, false, false, true, true, Overlay::Overrides},
      {"themes alone", false, false, false, false, false, true, Overlay::Themes},
  };
  for (const Case& c : cases) {
    EditorState s = fakes::state();
    if (c.bundled) s.bundled_cursor = 0;
    if (c.no_theme) s.no_theme_cursor = 0;
    if (c.name_entry) s.name_entry = "";
    if (c.setup) s.setup_cursor = 1;
    if (c.overrides) s.overrides = OverridesState{"/c", {"background"}};
    if (c.themes) s.theme_list = std::vector<std::string>{"a"};
    EXPECT_EQ(current_overlay(s), c.expected) << c.name;
  }
}

TEST(SlotIndex, UnknownNameIsABrokenInvariant) {
  EXPECT_EQ(slot_index("palette-0"), 0u);
  EXPECT_EQ(slot_index("selection-foreground"), 21u);
  try {
    slot_index("Palette-0");
    FAIL();
  } catch (const core::InternalError& e) {
    EXPECT_STREQ(e.what(), "tintra-editor: unknown slot \"Palette-0\"");
  }
}

TEST(Hex, AcceptsSixDigitsWithOptionalHashAndBlanks) {
  struct Case {
    const char* text;
    std::optional<const char*> normal;
  };
  const Case cases[] = {
      {"aBc123", "#abc123"},    {" #A0b1C2\t", "#a0b1c2"},  {"##abcdef", std::nullopt},
      {"#abcde", std::nullopt}, {"#abcdef0", std::nullopt}, {"ghijkl", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_hex(c.text), c.normal.has_value());
    if (c.normal) {
      EXPECT_EQ(normalize_hex(c.text), *c.normal);
    }
  }
}

TEST(AdjustOf, MapsTheNudgeKeysOnly) {
  struct Case {
    const char* key;
    std::optional<Adjust> adjust;
  };
  const Case cases[] = {
      {"w", Adjust{'h', -1}}, {"e", Adjust{'h', 1}}, {"s", Adjust{'s', -1}}, {"d", Adjust{'s', 1}},
      {"H", Adjust{'s', -1}}, {"L", Adjust{'s', 1}}, {"x", Adjust{'v', -1}}, {"c", Adjust{'v', 1}},
      {"h", std::nullopt},    {"X", std::nullopt},   {"ww", std::nullopt},   {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(adjust_of(c.key), c.adjust);
  }
}

TEST(Labels, DirectSessionShowsItsConfiguration) {
  EditorState s = fakes::state();
  s.target = "/home/u/.config/kitty/kitty.conf";
  EXPECT_EQ(head_label(s), "direct:/home/u/.config/kitty/kitty.conf");
  EXPECT_EQ(top_subject(s, head_label(s)), (Subject{"direct", s.target}));
  s.target.clear();
  EXPECT_EQ(top_subject(s, head_label(s)), (Subject{"direct", ""}));
}

TEST(Labels, ThemeSessionShowsNameDirtyMarkAndPushLabel) {
  EditorState s = fakes::state();
  s.theme_name = "fjord";
  s.target = "/lib/fjord.toml";
  EXPECT_EQ(head_label(s), "fjord");
  s.push_label = "-> kitty";
  s.slots.set("palette-1", "#000000");
  EXPECT_EQ(head_label(s), "fjord \u25CF -> kitty");
  EXPECT_EQ(top_subject(s, head_label(s)), (Subject{"fjord \u25CF -> kitty", "/lib/fjord.toml"}));
}

TEST(Report, TakesTheFirstCaseThatHolds) {
  struct Case {
    const char* name;
    std::optional<std::string> theme;
    bool saved_once;
    bool dirty;
    bool backup_made;
    std::optional<std::string> created;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"theme saved, then dirtied",
       "fjord",
       true,
       true,
       false,
       std::nullopt,
       {"  saved theme fjord  /t", ""}},
      {"direct saved with backup",
       std::nullopt,
       true,
       false,
       true,
       std::nullopt,
       {"  saved /t", "  backup of the pre-save state: /cfg.tintra.bak",
        "  reload your terminal to see the change\n"}},
      {"direct saved, backup failed",
       std::nullopt,
       true,
       false,
       false,
       std::nullopt,
       {"  saved /t", "  reload your terminal to see the change\n"}},
      {"dirty, never saved",
       "fjord",
       false,
       true,
       false,
       "made",
       {"  nothing saved - the buffer was discarded\n"}},
      {"created, clean",
       "made",
       false,
       false,
       false,
       "made",
       {"  created theme made  /t", "  Ctrl+S saves it to the terminal\n"}},
      {"untouched", "fjord", false, false, false, std::nullopt, {"  no changes\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorState s = fakes::state();
    s.theme_name = c.theme;
    s.target = "/t";
    s.backup_path = "/cfg";
    s.saved_once = c.saved_once;
    s.backup_made = c.backup_made;
    s.created = c.created;
    if (c.dirty) s.slots.set("background", "#000000");
    const SessionReport report = report_session(s, {"push 1", "push 2"}, {"lib 1"});
    EXPECT_EQ(report.lines, c.lines);
    EXPECT_EQ(report.notes, (std::vector<std::string>{"push 1", "push 2", "lib 1"}));
  }
}

// A direct session that wrote several files of its chain names each, and each backup it took.
TEST(Report, NamesEveryFileADirectSessionWroteAndEveryBackup) {
  EditorState s = fakes::state();
  s.target = "/chain/palette.conf";
  s.backup_path = s.target;
  s.saved_once = true;
  const SessionReport report =
      report_session(s, {}, {},
                     {{"/chain/palette.conf", "/chain/kitty.conf"},
                      {"/chain/palette.conf.tintra.bak", "/chain/kitty.conf.tintra.bak"}});
  EXPECT_EQ(report.lines, (std::vector<std::string>{
                              "  saved /chain/palette.conf", "  saved /chain/kitty.conf",
                              "  backup of the pre-save state: /chain/palette.conf.tintra.bak",
                              "  backup of the pre-save state: /chain/kitty.conf.tintra.bak",
                              "  reload your terminal to see the change\n"}));
}

// A direct save refused for want of a backup leaves its edits unsaved, and the report says why,
// whether or not an earlier save went through; edits undone since are no loss to report.
TEST(Report, SaysWhyADirectSaveWroteNothing) {
  const std::string refusal =
      "no backup of /c/kitty.conf could be made: /c/kitty.conf.tintra.bak: "
      "Is a directory";
  const std::string line = "  not saved: " + refusal;
  struct Case {
    const char* name;
    bool saved_once;
    bool dirty;
    std::vector<std::string> lines;
  } cases[] = {
      {"never saved", false, true, {line, "  nothing saved - the buffer was discarded\n"}},
      {"saved before",
       true,
       true,
       {"  saved /c/kitty.conf", line, "  reload your terminal to see the change\n"}},
      {"edits undone since", false, false, {"  no changes\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorState s = fakes::state();
    s.target = "/c/kitty.conf";
    s.saved_once = c.saved_once;
    if (c.dirty) s.slots.set("background", "#000000");
    EXPECT_EQ(report_session(s, {}, {}, {{}, {}, refusal}).lines, c.lines);
  }
}

}  // namespace
}  // namespace tintra::editor::state
