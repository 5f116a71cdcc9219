#include "render/frame.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tintra::render::frame {
namespace {

TEST(Frame, EditorHintsCarryTheUndoDepth) {
  const std::vector<chrome::Hint> expected = {
      {"arrows", "move"}, {"w/e", "hue"},  {"s/d", "sat"},       {"x/c", "val"},
      {"^S", "save"},     {"^A", "apply"}, {"N", "save as new"}, {"u", "undo(12)"},
      {"r", "revert"},    {"t", "themes"}, {"i", "import"},
  };
  EXPECT_EQ(editor_hints(12), expected);
  EXPECT_EQ(editor_hints(0)[7], (chrome::Hint{"u", "undo(0)"}));
}

TEST(Frame, EditorHintsStayWholeWhenLaidOut) {
  const auto hints = editor_hints(3);
  std::vector<std::string> lines;
  for (const CellRow& row : chrome::hint_line(hints, 200, core::Slots::grey()))
    lines.push_back(row_text(row));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "arrows move  w/e hue  s/d sat  x/c val  ^S save  ^A apply  N save as new  "
                       "u undo(3)  r revert  t themes  i import"}));
  const auto narrow = chrome::hint_line(hints, 2, core::Slots::grey());
  ASSERT_EQ(narrow.size(), 11u);
  EXPECT_EQ(row_text(narrow[6]), "N save as new");
}

}  // namespace
}  // namespace tintra::render::frame
