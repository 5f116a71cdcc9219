#include "render/examples.hpp"

#include <gtest/gtest.h>

#include "render/layout.hpp"

namespace tintra::render::examples {
namespace {

core::Slots theme() {
  core::Slots slots = core::Slots::grey();
  slots.set("background", "#101010");
  slots.set("foreground", "#f0f0f0");
  slots.set("selection-background", "#202020");
  slots.set("selection-foreground", "#e0e0e0");
  slots.set("cursor-color", "#303030");
  slots.set("cursor-text", "#d0d0d0");
  return slots;
}

TEST(Examples, SplitAndPairLabels) {
  EXPECT_EQ(split(4, 15),
            (std::array<std::string, 3>{"The ", "quick brown fox", " jumps over the lazy dog"}));
  EXPECT_EQ(split(8, 1)[1], "k");
  struct Case {
    std::string first, second, label;
  } cases[] = {
      {"background", "foreground", "background/foreground"},
      {"selection-background", "selection-foreground", "selection-background/foreground"},
      {"cursor-color", "cursor-text", "cursor-color/text"},
      {"ab-c", "ab-d", "ab-c/d"},
      {"abc", "abd", "abc/abd"},
      {"x\xC3\xA9-1", "x\xC3\xA9-2", "x\xC3\xA9-1/2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pair_label(c.first, c.second), c.label) << c.first;
}

TEST(Examples, FittedRowsCutAfterTheLastWholeWord) {
  struct Case {
    std::size_t width;
    std::string label;  // of the first row, field and space included
    std::string shown;
    std::size_t filler;
  } cases[] = {
      {120, "background/foreground" + std::string(12, ' '), std::string(SENTENCE), 44},
      {80, "background/foreground" + std::string(12, ' '), std::string(SENTENCE), 4},
      {58, "background/foreground" + std::string(12, ' '), "The quick brown fox", 6},
      {57, "background" + std::string(12, ' '), "The quick brown fox jumps over", 5},
      {40, "background" + std::string(12, ' '), "The quick brown", 3},
  };
  const core::Slots slots = theme();
  for (const auto& c : cases) {
    const CellRows rows = example_lines(slots, true, c.width, "");
    ASSERT_EQ(rows.size(), 3u) << c.width;
    const std::string expected = c.label + c.shown + std::string(c.filler, ' ');
    EXPECT_EQ(row_text(rows[0]), expected) << c.width;
    for (const CellRow& row : rows) {
      EXPECT_EQ(layout::row_width(row), c.width) << c.width;
      EXPECT_EQ(row.back().bg, "#101010") << c.width;
      EXPECT_EQ(row.back().fg, c.filler > 0 ? "" : "#f0f0f0") << c.width;
    }
  }
}

TEST(Examples, NarrowRowsShowOnlyTheClippedLabel) {
  const CellRows rows = example_lines(theme(), true, 20, "");
  EXPECT_EQ(row_text(rows[0]), "background" + std::string(10, ' '));
  EXPECT_EQ(row_text(rows[1]), "selection-background");
  EXPECT_EQ(row_text(rows[2]), "cursor-color" + std::string(8, ' '));
}

TEST(Examples, SpansCarryTheirPairColours) {
  const CellRows rows = example_lines(theme(), false, 10, "> ");
  ASSERT_EQ(rows.size(), 3u);
  for (const CellRow& row : rows)
    EXPECT_EQ(row.size(), 76u + 2u);
  const std::size_t text = 2 + 33;
  EXPECT_EQ(rows[0][0], Cell(U'>', "", ""));
  EXPECT_EQ(rows[0][2].fg, "#f0f0f0");
  EXPECT_EQ(rows[0][2].bg, "");
  for (std::size_t i = 0; i < 43; ++i) {
    const bool selected = i >= 4 && i < 19;
    EXPECT_EQ(rows[1][text + i].bg, selected ? "#202020" : "#101010") << i;
    EXPECT_EQ(rows[1][text + i].fg, selected ? "#e0e0e0" : "#f0f0f0") << i;
    EXPECT_EQ(rows[2][text + i].bg, i == 8 ? "#303030" : "#101010") << i;
    EXPECT_EQ(rows[2][text + i].fg, i == 8 ? "#d0d0d0" : "#f0f0f0") << i;
  }
}

TEST(Examples, CutLineDropsTheSpansPastItsEnd) {
  // At width 40 the compact rows show "The quick brown": the selection ends early.
  const CellRows rows = example_lines(theme(), true, 40, "");
  const std::size_t text = 22;
  EXPECT_EQ(rows[1][text + 3].bg, "#101010");
  EXPECT_EQ(rows[1][text + 4].bg, "#202020");
  EXPECT_EQ(rows[1][text + 14].bg, "#202020");
  EXPECT_EQ(rows[1][text + 15].fg, "");  // filler, not the sentence
}

}  // namespace
}  // namespace tintra::render::examples
