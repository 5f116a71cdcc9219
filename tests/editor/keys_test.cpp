#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/fakes.hpp"
#include "editor/keys.hpp"

namespace tintra::editor::keys {
namespace {

void press(state::EditorState& s, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys)
    apply_key(s, key);
}

// Which overlay the state shows, by the key map's precedence.
std::string mode(const state::EditorState& s) {
  if (s.no_theme_cursor) return s.bundled_cursor ? "bundled" : "no-theme";
  if (s.setup_cursor) return s.name_entry ? "name" : "setup";
  if (s.overrides) return "overrides";
  if (s.theme_list) return "themes";
  return "main";
}

TEST(MainView, QuitKeysArmOnADirtyBuffer) {
  struct Case {
    std::vector<std::string_view> keys;
    bool dirty;
    bool quit;
    const char* status;
  };
  const Case cases[] = {
      {{"Q"}, false, true, "before"},
      {{"escape"}, false, true, "before"},
      {{"Q"}, true, false, "unsaved changes - Esc again to discard"},
      {{"Q", "Q"}, true, true, "unsaved changes - Esc again to discard"},
      {{"Q", "esc"}, true, true, "unsaved changes - Esc again to discard"},
      {{"esc", "\x03"}, true, true, "unsaved changes - Esc again to discard"},
      {{"Q", "right", "Q"}, true, false, "unsaved changes - Esc again to discard"},
      {{"Q", "z", "Q"}, true, false, "unsaved changes - Esc again to discard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    state::EditorState s = fakes::state();
    s.status = "before";
    if (c.dirty) s.slots.set("background", "#000000");
    for (std::string_view key : c.keys)
      apply_key(s, key);
    EXPECT_EQ(s.quit, c.quit);
    EXPECT_EQ(s.status, c.status);
  }
}

TEST(MainView, CommandsAndTheirStatus) {
  struct Case {
    std::vector<std::string_view> keys;
    const char* status;
    std::size_t undo;
    std::size_t selected;
  };
  const Case cases[] = {
      {{"f"}, "step size x5", 0, 5},
      {{"f", "f", "f", "f"}, "step size x5", 0, 5},
      {{"w", "e", "s", "d", "H", "L", "x", "c"}, "", 8, 5},
      {{"c", "u"}, "undid palette-5", 0, 5},
      {{"c", "r"}, "reverted to start - u brings the edits back", 2, 5},
      {{"c", "r", "u"}, "undid revert", 1, 5},
      {{"r"}, "reverted to start", 0, 5},
      {{"right", "down"}, "", 0, 14},
      {{"\r", "enter", "i", "z"}, "", 0, 5},
      {{"u"}, "", 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    state::EditorState s = fakes::state();
    s.status = "before";
    for (std::string_view key : c.keys)
      apply_key(s, key);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.undo.size(), c.undo);
    EXPECT_EQ(s.selected, c.selected);
    EXPECT_EQ(mode(s), "main");
  }
}

TEST(MainView, SaveApplyAndHexKeys) {
  for (std::string_view ctrl_a : {"\x01", "ctrl+a"}) {
    fakes::Session session;
    state::EditorState& s = session.state;
    press(s, {"\x13"});
    EXPECT_EQ(session.saves->calls.size(), 1u);
    press(s, {ctrl_a});  // a direct session saves
    EXPECT_EQ(session.saves->calls.size(), 2u);
    s.theme_name = "fjord";
    press(s, {ctrl_a});
    EXPECT_EQ(session.applies->calls.size(), 1u);
    EXPECT_EQ(s.status, "applied");
  }
  fakes::Session session;
  session.hexes->answers = {"#112233", "123456"};
  press(session.state, {"h", "left", "X"});
  EXPECT_EQ(session.state.slots[5], "#112233");
  EXPECT_EQ(session.state.slots[4], "#123456");
  EXPECT_EQ(session.state.status, "palette-4 = #123456");
}

TEST(Modes, KeysPerOverlay) {
  struct Case {
    const char* name;
    std::function<void(fakes::Session&)> setup;
    std::vector<std::string_view> keys;
    std::string mode;
    bool quit;
    bool import;
    std::function<void(const state::EditorState&)> check;
  };
  const auto no_theme = [](fakes::Session& f) {
    f.state.no_theme_cursor = 0;
    f.state.bundled = {{"plain-light", fakes::theme(1)}, {"plain-dark", fakes::theme(2)}};
  };
  const auto picker = [no_theme](fakes::Session& f) {
    no_theme(f);
    f.state.bundled_cursor = 0;
  };
  const auto setup = [](fakes::Session& f) { f.state.setup_cursor = 0; };
  const auto entry = [](fakes::Session& f) {
    f.state.setup_cursor = 1;
    f.state.name_entry = "";
  };
  const auto themes = [](fakes::Session& f) {
    f.add_theme("a", 1);
    f.add_theme("b", 2);
    f.add_theme("c", 3);
    f.state.theme_list = f.library->names();
  };
  const auto dialog = [](fakes::Session& f) {
    f.state.overrides = state::OverridesState{"/p", {"x", "y"}};
  };
  const auto none = [](const state::EditorState&) {};
  const Case cases[] = {
      {"picker ignores Q", picker, {"Q", "\x03"}, "bundled", false, false, none},
      {"picker left and right move",
       picker,
       {"right", "down", "left"},
       "bundled",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.bundled_cursor, 0u); }},
      {"picker down stops at the end",
       picker,
       {"down", "down", "down"},
       "bundled",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.bundled_cursor, 1u); }},
      {"picker esc goes back", picker, {"escape"}, "no-theme", false, false, none},
      {"picker enter takes the theme",
       picker,
       {"down", "\n"},
       "main",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.theme_name, "plain-dark"); }},
      {"no-theme esc quits on an empty library", no_theme, {"esc"}, "main", true, false, none},
      {"no-theme c opens the picker", no_theme, {"down", "c"}, "bundled", false, false, none},
      {"no-theme i asks for import", no_theme, {"I"}, "main", false, true, none},
      {"no-theme enter on row 1 imports", no_theme, {"right", "enter"}, "main", false, true, none},
      {"no-theme without built-ins",
       [](fakes::Session& f) { f.state.no_theme_cursor = 0; },
       {"\r"},
       "no-theme",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.status, "no bundled themes"); }},
      {"setup Q quits even when dirty",
       [setup](fakes::Session& f) {
         setup(f);
         f.state.slots.set("background", "#000000");
       },
       {"Q"},
       "main",
       true,
       false,
       none},
      {"setup i imports", setup, {"i"}, "main", false, true, none},
      {"setup enter on row 0 imports", setup, {"\r"}, "main", false, true, none},
      {"setup n starts a name",
       setup,
       {"n"},
       "name",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.setup_cursor, 1u); }},
      {"setup down then enter starts a name", setup, {"down", "enter"}, "name", false, false, none},
      {"name entry types every printable",
       entry,
       {"Q", "C", "i", "n", "space", "\xc3\xa9"},
       "name",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.name_entry, "QCin \xc3\xa9"); }},
      {"name entry ignores controls and words",
       entry,
       {"a", "\x03", "up", "\x7f", "\xc2\x85"},
       "name",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.name_entry, "a"); }},
      {"name entry backspace removes a character",
       entry,
       {"a", "\xc3\xa9", "backspace"},
       "name",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.name_entry, "a"); }},
      {"name entry esc goes back", entry, {"a", "esc"}, "setup", false, false, none},
      {"name entry enter creates",
       entry,
       {"e", "m", "\r"},
       "main",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.status, "created em - current now"); }},
      {"overrides t keeps",
       dialog,
       {"t"},
       "main",
       false,
       false,
       [](const state::EditorState& s) {
         EXPECT_EQ(s.status, "kept 2 override(s) in /p - theme stays shadowed");
       }},
      {"overrides enter on keep",
       dialog,
       {"\n"},
       "main",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_TRUE(s.status.starts_with("kept")); }},
      {"overrides up then enter deletes",
       dialog,
       {"up", "enter"},
       "main",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.status, "cannot delete overrides here"); }},
      {"overrides Y deletes",
       dialog,
       {"Y"},
       "main",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.status, "cannot delete overrides here"); }},
      {"overrides Q keeps, does not quit", dialog, {"Q"}, "main", false, false, none},
      {"themes ignore left and right",
       themes,
       {"down", "left", "right"},
       "themes",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.theme_cursor, 1u); }},
      {"themes down stops at the end",
       themes,
       {"down", "down", "down", "down"},
       "themes",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.theme_cursor, 2u); }},
      {"themes t closes", themes, {"t"}, "main", false, false, none},
      {"themes esc closes without quitting", themes, {"escape"}, "main", false, false, none},
      {"themes enter opens",
       themes,
       {"down", "\r"},
       "main",
       false,
       false,
       [](const state::EditorState& s) { EXPECT_EQ(s.theme_name, "b"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::Session session;
    c.setup(session);
    for (std::string_view key : c.keys)
      apply_key(session.state, key);
    EXPECT_EQ(mode(session.state), c.mode);
    EXPECT_EQ(session.state.quit, c.quit);
    EXPECT_EQ(session.state.import_requested, c.import);
    c.check(session.state);
  }
}

TEST(Modes, NoThemeQuitGoesOnWhenTheLibraryHasThemes) {
  fakes::Session session;
  session.add_theme("ash", 1);
  session.state.no_theme_cursor = 1;
  press(session.state, {"Q"});
  EXPECT_EQ(mode(session.state), "main");
  EXPECT_FALSE(session.state.quit);
  fakes::Session bare(false);
  bare.state.no_theme_cursor = 1;
  press(bare.state, {"\x03"});
  EXPECT_TRUE(bare.state.quit);
}

TEST(Modes, StatusLineRules) {
  fakes::Session session;
  state::EditorState& s = session.state;
  s.overrides = state::OverridesState{"/p", {"x"}};
  s.status = "kept";
  press(s, {"up"});
  EXPECT_EQ(s.status, "kept");
  press(s, {"z"});
  EXPECT_EQ(s.status, "");

  s.overrides.reset();
  s.setup_cursor = 1;
  s.name_entry = std::string(63, 'a') + "\xc3\xa9";  // 64 characters, 65 bytes
  s.status = "typed";
  press(s, {"b", "space", "up"});
  EXPECT_EQ(s.name_entry, std::string(63, 'a') + "\xc3\xa9");
  EXPECT_EQ(s.status, "typed");
  press(s, {"backspace"});
  EXPECT_EQ(s.name_entry, std::string(63, 'a'));
  EXPECT_EQ(s.status, "");
}

TEST(Modes, EveryKeyDisarmsAPendingQuit) {
  fakes::Session session;
  state::EditorState& s = session.state;
  s.slots.set("background", "#000000");
  press(s, {"Q"});
  EXPECT_TRUE(s.esc_armed);
  s.theme_list = std::vector<std::string>{"a"};
  press(s, {"z"});
  EXPECT_FALSE(s.esc_armed);
}

TEST(Clicks, NoThemeRowsAndBuiltInEntries) {
  fakes::Session session;
  state::EditorState& s = session.state;
  s.bundled = {{"plain-light", fakes::theme(1)}, {"plain-dark", fakes::theme(2)}};
  s.no_theme_cursor = 1;
  keys::click_no_theme(s, 2);
  keys::click_no_theme_bundled(s, 0);
  EXPECT_EQ(mode(s), "no-theme");
  keys::click_no_theme(s, 0);
  EXPECT_EQ(mode(s), "bundled");
  keys::click_no_theme(s, 1);
  keys::click_no_theme_bundled(s, 2);
  EXPECT_EQ(mode(s), "bundled");
  keys::click_no_theme_bundled(s, 1);
  EXPECT_EQ(s.theme_name, "plain-dark");
  EXPECT_EQ(mode(s), "main");
}

}  // namespace
}  // namespace tintra::editor::keys
