#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/fakes.hpp"
#include "editor/keys.hpp"

namespace tintra::editor::keys {
namespace {

using seams::OverridesReport;
using seams::WriteOutcome;

const OverridesReport REPORT{"/cfg/ghostty", {"background", "foreground", "palette-1"}};

// A direct session on "/cfg" whose backup hook counts its calls and answers `backup_ok`.
struct Direct : fakes::Session {
  std::vector<std::string> backups;
  explicit Direct(bool backup_ok = true) {
    state.target = "/cfg";
    state.backup_path = "/cfg";
    state.backup_hook = [this, backup_ok](const std::string& path) {
      backups.push_back(path);
      return backup_ok;
    };
  }
};

TEST(Save, BacksUpBeforeEveryAttemptUntilOneSucceeds) {
  Direct session;
  state::EditorState& s = session.state;
  session.saves->answers = {std::unexpected("disk full"), std::unexpected("disk full"),
                            WriteOutcome{}};
  save_state(s);
  save_state(s);
  EXPECT_EQ(s.status, "write failed: disk full");
  EXPECT_FALSE(s.saved_once);
  EXPECT_EQ(session.backups.size(), 2u);
  save_state(s);
  save_state(s);
  EXPECT_EQ(session.backups.size(), 3u);
  EXPECT_TRUE(s.backup_made);
  EXPECT_EQ(s.status, "saved");
}

TEST(Save, AFailedTargetCheckComesAfterTheBackupAndStopsTheWrite) {
  Direct session(false);
  state::EditorState& s = session.state;
  s.backup_made = true;
  std::vector<std::string> checked;
  s.push_label = "-> kitty";
  s.ensure_target = [&](const std::optional<std::string>& theme, const std::string& label,
                        const std::string& target) -> std::optional<std::string> {
    checked.push_back(theme.value_or("<none>") + "|" + label + "|" + target);
    return "no config";
  };
  save_state(s);
  EXPECT_EQ(session.backups.size(), 1u);
  EXPECT_FALSE(s.backup_made);
  EXPECT_EQ(checked, std::vector<std::string>{"<none>|-> kitty|/cfg"});
  EXPECT_TRUE(session.saves->calls.empty());
  EXPECT_EQ(s.status, "write failed: no config");
}

TEST(Save, WithoutAHookTheBackupCountsAsNotMade) {
  Direct session;
  session.state.backup_hook = nullptr;
  session.state.backup_made = true;
  save_state(session.state);
  EXPECT_FALSE(session.state.backup_made);
}

TEST(Save, SuccessMovesTheBaselineButKeepsUndo) {
  fakes::Session session;
  state::EditorState& s = session.state;
  s.theme_name = "fjord";
  s.target = "/lib/fjord.toml";
  adjust(s, 'v', -1);
  session.saves->answers = {WriteOutcome{"saved fjord -> kitty", std::nullopt}};
  save_state(s);
  ASSERT_EQ(session.saves->calls.size(), 1u);
  EXPECT_EQ(session.saves->calls[0].theme, "fjord");
  EXPECT_EQ(session.saves->calls[0].target, "/lib/fjord.toml");
  EXPECT_EQ(session.saves->calls[0].slots, s.slots);
  EXPECT_EQ(s.status, "saved fjord -> kitty");
  EXPECT_FALSE(s.dirty());
  EXPECT_TRUE(s.saved_once);
  EXPECT_EQ(s.undo.size(), 1u);
}

// A direct save that could not write an edit (no line of the configuration sets the slot) leaves
// it unsaved: the quit warns, a revert brings back what the configuration holds, and only a save
// that wrote something counts as one.
TEST(Save, AnEditTheWriterCouldNotWriteStaysUnsaved) {
  Direct session;
  state::EditorState& s = session.state;
  const core::Slots start = s.slots;
  const std::size_t cursor_text = core::index_of("cursor-text");
  const std::size_t palette_3 = core::index_of("palette-3");
  s.selected = cursor_text;
  adjust(s, 'v', -1);
  session.saves->answers = {
      WriteOutcome{"not written - no line of the config sets cursor-text",
                   std::nullopt,
                   {"cursor-text"},
                   false},
      WriteOutcome{"saved - no line of the config sets cursor-text: not written",
                   std::nullopt,
                   {"cursor-text"},
                   true}};
  save_state(s);
  EXPECT_EQ(s.status, "not written - no line of the config sets cursor-text");
  EXPECT_EQ(s.saved, start);
  EXPECT_FALSE(s.saved_once);

  s.selected = palette_3;
  adjust(s, 'v', -1);
  const core::Slots edited = s.slots;
  save_state(s);
  EXPECT_TRUE(s.saved_once);
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(s.saved[palette_3], edited[palette_3]);
  EXPECT_EQ(s.saved[cursor_text], start[cursor_text]);

  apply_key(s, "Q");
  EXPECT_FALSE(s.quit);
  EXPECT_EQ(s.status, "unsaved changes - Esc again to discard");
  revert(s);
  EXPECT_EQ(s.status, "reverted to last save - u brings the edits back");
  EXPECT_EQ(s.slots[cursor_text], start[cursor_text]);
  EXPECT_EQ(s.slots[palette_3], edited[palette_3]);
}

TEST(Save, FailureKeepsTheBaseline) {
  fakes::Session session;
  state::EditorState& s = session.state;
  adjust(s, 'v', -1);
  session.saves->answers = {std::unexpected("read-only")};
  save_state(s);
  EXPECT_EQ(s.status, "write failed: read-only");
  EXPECT_TRUE(s.dirty());
  EXPECT_FALSE(s.saved_once);
}

TEST(Save, AReportOpensTheOverridesDialogUnlessAnOverlayIsOpen) {
  fakes::Session session;
  state::EditorState& s = session.state;
  session.saves->answers = {WriteOutcome{"", REPORT}, WriteOutcome{"", REPORT}};
  s.theme_list = std::vector<std::string>{"a"};
  save_state(s);
  EXPECT_FALSE(s.overrides);
  s.theme_list.reset();
  s.overrides_cursor = 0;
  s.esc_armed = true;
  save_state(s);
  EXPECT_EQ(s.overrides, (state::OverridesState{REPORT.path, REPORT.keys}));
  EXPECT_EQ(s.overrides_cursor, 1u);
  EXPECT_FALSE(s.esc_armed);
  EXPECT_EQ(s.status, "saved");
}

TEST(OpenOverrides, NeedsAPathKeysAndNoOtherDialog) {
  state::EditorState s = fakes::state();
  open_overrides(s, "", {"background"});
  open_overrides(s, "/p", {});
  s.setup_cursor = 0;
  open_overrides(s, "/p", {"background"});
  EXPECT_FALSE(s.overrides);
  s.setup_cursor.reset();
  open_overrides(s, "/p", {"background"});
  open_overrides(s, "/q", {"foreground"});
  EXPECT_EQ(s.overrides, (state::OverridesState{"/p", {"background"}}));
}

TEST(Apply, ChecksTheTargetThenSaysWhenThereIsNoWriter) {
  fakes::Session session;
  state::EditorState& s = session.state;
  s.theme_name = "fjord";
  s.apply_writer = nullptr;
  int checks = 0;
  s.ensure_target = [&](const std::optional<std::string>&, const std::string&,
                        const std::string&) -> std::optional<std::string> {
    ++checks;
    return std::nullopt;
  };
  apply_state(s);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(s.status, "nothing to apply");
  s.ensure_target = [](const std::optional<std::string>&, const std::string&,
                       const std::string&) -> std::optional<std::string> { return "gone"; };
  apply_state(s);
  EXPECT_EQ(s.status, "apply failed: gone");
}

TEST(Apply, PushesWithoutTouchingTheBaselineOrBackups) {
  Direct session;
  state::EditorState& s = session.state;
  adjust(s, 'v', -1);
  session.applies->answers = {WriteOutcome{}, std::unexpected("no terminal"),
                              WriteOutcome{"", REPORT}};
  apply_state(s);
  EXPECT_EQ(s.status, "applied");
  apply_state(s);
  EXPECT_EQ(s.status, "apply failed: no terminal");
  apply_state(s);
  EXPECT_TRUE(s.overrides);
  EXPECT_TRUE(s.dirty());
  EXPECT_FALSE(s.saved_once);
  EXPECT_TRUE(session.backups.empty());
  EXPECT_EQ(session.applies->calls.size(), 3u);
}

TEST(Overrides, KeepAndDeleteWordTheirOutcome) {
  struct Case {
    const char* name;
    bool keep;
    bool callback;
    std::expected<std::string, std::string> answer;
    const char* status;
  };
  const Case cases[] = {
      {"keep", true, true, "", "kept 3 override(s) in /cfg/ghostty - theme stays shadowed"},
      {"delete, empty answer", false, true, "",
       "removed 3 override(s) from /cfg/ghostty - theme now shows"},
      {"delete, own message", false, true, "cleaned up", "cleaned up"},
      {"delete fails", false, true, std::unexpected("locked"), "delete failed: locked"},
      {"no delete callback", false, false, "", "cannot delete overrides here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state::EditorState s = fakes::state();
    std::vector<std::string> deleted;
    if (c.callback) {
      s.delete_overrides = [&](const std::string& path) {
        deleted.push_back(path);
        return c.answer;
      };
    }
    open_overrides(s, REPORT.path, REPORT.keys);
    if (c.keep) {
      overrides_keep(s);
    } else {
      overrides_delete(s);
    }
    EXPECT_EQ(s.status, c.status);
    EXPECT_FALSE(s.overrides);
    EXPECT_EQ(deleted.size(), c.callback && !c.keep ? 1u : 0u);
  }
}

}  // namespace
}  // namespace tintra::editor::keys
