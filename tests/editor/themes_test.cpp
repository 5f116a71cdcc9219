#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/fakes.hpp"
#include "editor/keys.hpp"

namespace tintra::editor::keys {
namespace {

using Answers = std::vector<std::optional<std::string>>;

TEST(CreateTheme, AsksAndResolvesClashes) {
  struct Case {
    const char* name;
    Answers answers;
    std::optional<CreatedTheme> created;
    bool overwrite;
    const char* status;
  };
  const Case cases[] = {
      {"fresh name, trimmed", {"  ember  "}, CreatedTheme{"ember", "/lib/ember.toml"}, false, ""},
      {"no answer", {std::nullopt}, std::nullopt, false, "cancelled - no theme created"},
      {"blank answer", {"   "}, std::nullopt, false, "cancelled - no theme created"},
      {"clash, y", {"fjord", "y"}, CreatedTheme{"fjord", "/lib/fjord.toml"}, true, ""},
      {"clash in other case, YES",
       {"FJORD", "YES"},
       CreatedTheme{"FJORD", "/lib/FJORD.toml"},
       true,
       ""},
      {"clash, Y", {"fjord", " Y "}, CreatedTheme{"fjord", "/lib/fjord.toml"}, true, ""},
      {"clash, cancelled", {"fjord", ""}, std::nullopt, false, "cancelled - fjord is untouched"},
      {"clash, other name",
       {"fjord", "ember"},
       CreatedTheme{"ember", "/lib/ember.toml"},
       false,
       ""},
      {"clash, other name taken too",
       {"fjord", "Dusk"},
       std::nullopt,
       false,
       "Dusk exists too - nothing created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::Session session;
    session.add_theme("fjord", 1);
    session.add_theme("dusk", 2);
    session.names->answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(create_theme(session.state), c.created);
    EXPECT_EQ(session.state.status, c.status);
    if (c.created) {
      ASSERT_EQ(session.library->created.size(), 1u);
      EXPECT_EQ(session.library->created[0], std::pair(c.created->name, c.overwrite));
    } else {
      EXPECT_TRUE(session.library->created.empty());
    }
  }
}

TEST(CreateTheme, LabelsOfTheQuestions) {
  fakes::Session session;
  session.add_theme("fjord", 1);
  session.names->answers = {"fjord", "x"};
  create_theme(session.state);
  EXPECT_EQ(session.names->labels,
            (std::vector<std::string>{"  new theme name: ",
                                      "  fjord exists - y overwrites it, or type another name: "}));
}

TEST(CreateTheme, LibraryMessagesAndNoLibrary) {
  fakes::Session session;
  session.library->create_failure = "invalid theme name (letters, digits, - and _, 64 max)";
  session.names->answers = {"a b"};
  EXPECT_FALSE(create_theme(session.state));
  EXPECT_EQ(session.state.status, "invalid theme name (letters, digits, - and _, 64 max)");

  fakes::Session bare(false);
  EXPECT_FALSE(create_theme(bare.state));
  EXPECT_EQ(bare.state.status, "no theme library in this session");
  EXPECT_TRUE(bare.names->labels.empty());
}

TEST(Adopt, ResetsTheEditingButNotTheSession) {
  fakes::Session session;
  state::EditorState& s = session.state;
  adjust(s, 'v', 1);
  s.present[3] = false;
  s.selected = 9;
  s.esc_armed = true;
  s.backup_path = "/cfg";
  s.saved_once = true;
  s.status = "kept";
  adopt(s, "fjord", fakes::theme(3), "/lib/fjord.toml");
  EXPECT_EQ(s.slots, fakes::theme(3));
  EXPECT_FALSE(s.dirty());
  EXPECT_TRUE(s.undo.empty());
  EXPECT_TRUE(s.present[3]);
  EXPECT_EQ(s.selected, 5u);
  EXPECT_FALSE(s.esc_armed);
  EXPECT_EQ(s.theme_name, "fjord");
  EXPECT_EQ(s.target, "/lib/fjord.toml");
  EXPECT_FALSE(s.backup_path);
  EXPECT_TRUE(s.saved_once);
  EXPECT_EQ(s.status, "kept");
}

TEST(SaveAsNew, CreatesAdoptsAndSaves) {
  fakes::Session session;
  state::EditorState& s = session.state;
  adjust(s, 'v', 1);
  const core::Slots buffer = s.slots;
  session.names->answers = {"ember"};
  session.saves->answers = {seams::WriteOutcome{"saved ember", std::nullopt}};
  save_as_new(s);
  EXPECT_EQ(s.theme_name, "ember");
  EXPECT_EQ(s.slots, buffer);
  ASSERT_EQ(session.saves->calls.size(), 1u);
  EXPECT_EQ(session.saves->calls[0].theme, "ember");
  EXPECT_EQ(session.saves->calls[0].target, "/lib/ember.toml");
  EXPECT_EQ(s.status, "saved ember");
  EXPECT_FALSE(s.created);
}

TEST(OpenOverlay, ListsTheLibraryWithTheCursorOnTheCurrentTheme) {
  fakes::Session session;
  state::EditorState& s = session.state;
  open_overlay(s);
  EXPECT_FALSE(s.theme_list);
  EXPECT_EQ(s.status, "no themes yet - N makes one from this buffer");
  session.add_theme("ash", 1);
  session.add_theme("fjord", 2);
  s.theme_name = "fjord";
  open_overlay(s);
  EXPECT_EQ(s.theme_list, (std::vector<std::string>{"ash", "fjord"}));
  EXPECT_EQ(s.theme_cursor, 1u);
  EXPECT_EQ(s.status, "");
  s.theme_name = "Fjord";
  open_overlay(s);
  EXPECT_EQ(s.theme_cursor, 0u);

  fakes::Session bare(false);
  open_overlay(bare.state);
  EXPECT_EQ(bare.state.status, "no theme library in this session");
}

TEST(OpenListed, RefusesADirtyBufferAndOtherwiseAdoptsAndSaves) {
  fakes::Session session;
  state::EditorState& s = session.state;
  session.add_theme("ash", 1);
  session.add_theme("fjord", 2);
  open_overlay(s);
  s.theme_cursor = 7;
  adjust(s, 'v', 1);
  open_listed(s);
  EXPECT_EQ(s.status, "save (Ctrl+S) or revert (r) first");
  EXPECT_TRUE(s.theme_list);
  revert(s);
  open_listed(s);
  EXPECT_EQ(s.theme_name, "fjord");
  EXPECT_EQ(s.slots, fakes::theme(2));
  EXPECT_FALSE(s.theme_list);
  ASSERT_EQ(session.saves->calls.size(), 1u);
  EXPECT_EQ(session.saves->calls[0].target, "/lib/fjord.toml");
  EXPECT_EQ(s.status, "saved");
}

TEST(OpenListed, ReportsAThemeThatCannotBeLoaded) {
  fakes::Session session;
  session.add_theme("ash", 1);
  open_overlay(session.state);
  session.library->files.clear();
  open_listed(session.state);
  EXPECT_EQ(session.state.status, "ash could not be opened");
  EXPECT_TRUE(session.state.theme_list);
}

TEST(OverlayCreate, NewAdoptsWithoutSavingAndSaveNewKeepsTheSaveMessage) {
  fakes::Session session;
  state::EditorState& s = session.state;
  session.add_theme("ash", 1);
  open_overlay(s);
  session.names->answers = {"ember", "dusk"};
  overlay_new(s);
  EXPECT_EQ(s.status, "created ember - current now");
  EXPECT_EQ(s.created, "ember");
  EXPECT_EQ(s.theme_list, (std::vector<std::string>{"ash", "ember"}));
  EXPECT_EQ(s.theme_cursor, 1u);
  EXPECT_TRUE(session.saves->calls.empty());

  session.saves->answers = {seams::WriteOutcome{"pushed", seams::OverridesReport{"/c", {"x"}}}};
  overlay_save_new(s);
  EXPECT_EQ(s.status, "pushed");
  EXPECT_EQ(s.created, "dusk");
  EXPECT_EQ(s.theme_list, (std::vector<std::string>{"ash", "ember", "dusk"}));
  EXPECT_FALSE(s.overrides);
}

TEST(Setup, EnterSetupOnlyOnAnEmptyLibraryWithNothingOpen) {
  fakes::Session session;
  state::EditorState& s = session.state;
  s.status = "x";
  s.theme_list = std::vector<std::string>{};
  EXPECT_FALSE(state::enter_setup(s));
  s.theme_list.reset();
  EXPECT_TRUE(state::enter_setup(s));
  EXPECT_EQ(s.setup_cursor, 0u);
  EXPECT_EQ(s.status, "");
  EXPECT_TRUE(state::enter_setup(s));

  fakes::Session full;
  full.add_theme("ash", 1);
  EXPECT_FALSE(state::enter_setup(full.state));
  fakes::Session bare(false);
  EXPECT_FALSE(state::enter_setup(bare.state));
}

TEST(Setup, CommitNameCreatesOrExplains) {
  struct Case {
    const char* name;
    bool library;
    const char* typed;
    bool entry_open;
    const char* status;
  };
  const Case cases[] = {
      {"created, trimmed", true, "  ember ", false, "created ember - current now"},
      {"blank", true, "  ", false, "cancelled - no theme created"},
      {"no library", false, "ember", false, "no theme library in this session"},
      {"blank without library", false, "", false, "no theme library in this session"},
      {"taken", true, "ASH", true, "ASH exists - type another name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::Session session(c.library);
    if (c.library) session.add_theme("ash", 1);
    state::EditorState& s = session.state;
    s.setup_cursor = 1;
    s.name_entry = c.typed;
    commit_name(s);
    EXPECT_EQ(s.name_entry.has_value(), c.entry_open);
    EXPECT_EQ(s.status, c.status);
    const bool made = std::string_view(c.status).starts_with("created");
    EXPECT_EQ(s.setup_cursor.has_value(), !made);
    EXPECT_EQ(s.created.has_value(), made);
    if (made) {
      EXPECT_EQ(s.theme_name, "ember");
    }
  }
}

TEST(NoTheme, TakingABuiltInThemeCreatesItOrAdoptsTheLibraryCopy) {
  fakes::Session session;
  state::EditorState& s = session.state;
  s.bundled = {{"plain-dark", fakes::theme(4)}, {"nightspice", fakes::theme(5)}};
  session.add_theme("nightspice", 6);
  s.no_theme_cursor = 0;
  s.bundled_cursor = 1;
  take_bundled(s);
  EXPECT_EQ(s.status, "nightspice already in library - current now");
  EXPECT_EQ(s.slots, fakes::theme(6));
  EXPECT_FALSE(s.created);
  EXPECT_FALSE(s.no_theme_cursor);

  s.no_theme_cursor = 0;
  s.bundled_cursor = 0;
  take_bundled(s);
  EXPECT_EQ(s.status, "created plain-dark - current now");
  EXPECT_EQ(s.slots, fakes::theme(4));
  EXPECT_EQ(s.created, "plain-dark");
  EXPECT_EQ(s.target, "/lib/plain-dark.toml");
  EXPECT_FALSE(s.bundled_cursor);
}

TEST(NoTheme, TakingABuiltInThemeKeepsThePickerOnFailure) {
  fakes::Session session;
  state::EditorState& s = session.state;
  s.bundled = {{"plain-dark", fakes::theme(4)}};
  s.no_theme_cursor = 0;
  s.bundled_cursor = 0;
  session.library->create_failure = "could not create plain-dark";
  take_bundled(s);
  EXPECT_EQ(s.status, "could not create plain-dark");
  session.library->create_failure = "theme plain-dark already exists";
  take_bundled(s);
  EXPECT_EQ(s.status, "theme plain-dark already exists");
  EXPECT_EQ(s.bundled_cursor, 0u);
  s.bundled_cursor = 3;
  take_bundled(s);
  EXPECT_EQ(s.status, "no bundled themes");
}

}  // namespace
}  // namespace tintra::editor::keys
