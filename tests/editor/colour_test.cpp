#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/fakes.hpp"
#include "editor/keys.hpp"

namespace tintra::editor::keys {
namespace {

struct NudgeCase {
  const char* name;
  const char* before;
  char channel;
  int sign;
  std::uint32_t step;
  const char* after;
};

TEST(Adjust, NudgesOneChannelAndAlwaysRecordsUndo) {
  const NudgeCase cases[] = {
      {"value up on white stays white", "#ffffff", 'v', 1, 1, "#ffffff"},
      {"value down", "#ff0000", 'v', -1, 1, "#fa0000"},
      {"saturation down on grey stays grey", "#808080", 's', -1, 1, "#808080"},
      {"saturation up on grey turns red first", "#808080", 's', 1, 1, "#807d7d"},
      {"hue up by twenty degrees", "#ff0000", 'h', 1, 20, "#ff5500"},
      {"hue down wraps below zero", "#ff0000", 'h', -1, 1, "#ff0004"},
      {"hue up wraps past 360", "#ff0004", 'h', 1, 1, "#ff0000"},
      {"saturation clamps at one", "#ff0000", 's', 1, 20, "#ff0000"},
  };
  for (const NudgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    state::EditorState s = fakes::state();
    s.selected = 16;
    s.slots[16] = c.before;
    s.step = c.step;
    adjust(s, c.channel, c.sign);
    EXPECT_EQ(s.slots[16], c.after);
    ASSERT_EQ(s.undo.size(), 1u);
    EXPECT_EQ(s.undo[0], (state::UndoEntry{"background", c.before}));
  }
}

TEST(Adjust, SkipsSlotsThatAreNotPresent) {
  state::EditorState s = fakes::state();
  s.present[5] = false;
  adjust(s, 'v', 1);
  EXPECT_TRUE(s.undo.empty());
  EXPECT_FALSE(s.dirty());
}

TEST(Undo, RestoresTheNewestChangeWithoutMovingTheSelection) {
  state::EditorState s = fakes::state();
  const std::string before = s.slots[5];
  adjust(s, 'h', 1);
  s.selected = 2;
  adjust(s, 'h', 1);
  undo_last(s);
  EXPECT_EQ(s.status, "undid palette-2");
  EXPECT_EQ(s.selected, 2u);
  undo_last(s);
  EXPECT_EQ(s.status, "undid palette-5");
  EXPECT_EQ(s.slots[5], before);
  EXPECT_FALSE(s.dirty());
  s.status = "kept";
  undo_last(s);
  EXPECT_EQ(s.status, "kept");
}

TEST(Prompt, StoresAValidAnswerNormalised) {
  struct Case {
    std::optional<std::string> answer;
    const char* value;
    const char* status;
    std::size_t undo;
  };
  const std::string start = fakes::theme()[5];
  const Case cases[] = {
      {"  AbCdEf ", "#abcdef", "palette-5 = #abcdef", 1},
      {"#00FF00", "#00ff00", "palette-5 = #00ff00", 1},
      {"abcde", start.c_str(), "not a valid 6-digit hex - ignored", 0},
      {"", start.c_str(), "not a valid 6-digit hex - ignored", 0},
      {std::nullopt, start.c_str(), "before", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or("<none>"));
    fakes::Session session;
    state::EditorState& s = session.state;
    s.status = "before";
    session.hexes->answers.push_back(c.answer);
    prompt(s);
    EXPECT_EQ(session.hexes->labels, std::vector<std::string>{"  new hex for palette-5: "});
    EXPECT_EQ(s.slots[5], c.value);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.undo.size(), c.undo);
  }
}

TEST(Prompt, DoesNothingWithoutAPrompter) {
  state::EditorState s = fakes::state();
  prompt(s);
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(s.status, "");
}

TEST(Revert, RestoresTheBaselineAndNamesIt) {
  state::EditorState s = fakes::state();
  revert(s);
  EXPECT_EQ(s.status, "reverted to start");
  EXPECT_TRUE(s.undo.empty());
  adjust(s, 'v', -1);
  s.saved_once = true;
  revert(s);
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(s.status, "reverted to last save - u brings the edits back");
}

// A revert is one more step: undoing it brings every edit back, and the edits before it can
// still be undone one by one.
TEST(Revert, IsUndoneLikeAnyOtherChange) {
  state::EditorState s = fakes::state();
  const core::Slots start = s.slots;
  adjust(s, 'h', 1);
  s.selected = 2;
  adjust(s, 'v', -1);
  const core::Slots edited = s.slots;
  revert(s);
  EXPECT_EQ(s.slots, start);
  EXPECT_EQ(s.status, "reverted to start - u brings the edits back");
  undo_last(s);
  EXPECT_EQ(s.slots, edited);
  EXPECT_EQ(s.status, "undid revert");
  undo_last(s);
  EXPECT_EQ(s.status, "undid palette-2");
  undo_last(s);
  EXPECT_EQ(s.status, "undid palette-5");
  EXPECT_EQ(s.slots, start);
  EXPECT_TRUE(s.undo.empty());
}

TEST(Step, CyclesOneFiveTwenty) {
  state::EditorState s = fakes::state();
  for (const auto& [step, status] : {std::pair{5u, "step size x5"},
                                     {20u, "step size x20"},
                                     {1u, "step size x1"},
                                     {5u, "step size x5"}}) {
    cycle_step(s);
    EXPECT_EQ(s.step, step);
    EXPECT_EQ(s.status, status);
  }
  s.step = 7;
  cycle_step(s);
  EXPECT_EQ(s.step, 5u);
}

}  // namespace
}  // namespace tintra::editor::keys
