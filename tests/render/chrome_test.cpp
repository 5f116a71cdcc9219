#include "render/chrome.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tintra::render::chrome {
namespace {

constexpr const char* KEY = "#aa1111";
constexpr const char* DESCRIPTION = "#11aa11";

core::Slots theme() {
  core::Slots slots = core::Slots::grey();
  const char* marks[] = {"#000009", "#00000a", KEY, "#00000c", "#00000d", DESCRIPTION};
  for (std::size_t i = 0; i < 6; ++i)
    slots[9 + i] = marks[i];
  slots.set("palette-8", "#888888");
  slots.set("foreground", "#eeeeee");
  return slots;
}

// One letter per cell: K a key cell, D a description cell, . a plain one.
std::string colouring(const CellRow& row) {
  std::string out;
  for (const Cell& c : row) {
    EXPECT_EQ(c.bg, "");
    EXPECT_FALSE(c.bold);
    out += c.fg == KEY ? 'K' : c.fg == DESCRIPTION ? 'D' : c.fg.empty() ? '.' : '?';
  }
  return out;
}

TEST(Chrome, Title) {
  const core::Slots slots = theme();
  const CellRow bare = title("palette", slots, "");
  ASSERT_EQ(row_text(bare), "palette");
  for (const Cell& c : bare)
    EXPECT_EQ(c, chrome_bold({Cell(c.ch, "#eeeeee", "")})[0]);

  const CellRow noted = title("ab", slots, "xyz");
  ASSERT_EQ(row_text(noted), "ab xyz");
  EXPECT_TRUE(noted[1].bold);
  EXPECT_EQ(noted[2], Cell(U' ', "", ""));
  for (std::size_t i = 3; i < 6; ++i)
    EXPECT_EQ(noted[i], Cell(noted[i].ch, "#888888", "")) << i;
}

TEST(Chrome, HintCellsColoursEveryHintPiece) {
  const core::Slots slots = theme();
  const std::vector<Hint> pairs = {
      {"w/e", "hue"}, {"s/d", "sat"}, {"N", "save  as new"}, {"x", "a"}, {"x", "a"}};
  struct Case {
    const char* name;
    const char* line;
    const char* colours;
  } cases[] = {
      {"two hints", "w/e hue  s/d sat", "KKK.DDD..KKK.DDD"},
      {"description split", "N save  as new", ".............."},
      {"four spaces leave an empty piece", "w/e hue    x a", "KKK.DDD....K.D"},
      {"separator at the end", "x a  ", "K.D.."},
      {"not a hint", "w/e  hue", "........"},
      {"empty line", "", ""},
  };
  for (const auto& c : cases) {
    const CellRow row = hint_cells(slots, pairs, c.line);
    EXPECT_EQ(row_text(row), c.line) << c.name;
    EXPECT_EQ(colouring(row), c.colours) << c.name;
  }
}

TEST(Chrome, HintLinePacksToTheWidthLessTheIndent) {
  const core::Slots slots = theme();
  const std::vector<Hint> pairs = {{"^S", "save"}, {"u", "undo(3)"}, {"i", "import"}};
  struct Case {
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {0, {"^S save", "u undo(3)", "i import"}}, {2, {"^S save", "u undo(3)", "i import"}},
      {20, {"^S save  u undo(3)", "i import"}},  {19, {"^S save", "u undo(3)", "i import"}},
      {100, {"^S save  u undo(3)  i import"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const CellRow& row : hint_line(pairs, c.width, slots))
      got.push_back(row_text(row));
    EXPECT_EQ(got, c.lines) << c.width;
  }
  EXPECT_EQ(colouring(hint_line(pairs, 100, slots)[0]), "KK.DDDD..K.DDDDDDD..K.DDDDDD");
  EXPECT_TRUE(hint_line({}, 80, slots).empty());
}

TEST(Chrome, WordmarkAndBold) {
  const core::Slots slots = theme();
  const CellRow mark = wordmark(slots);
  ASSERT_EQ(row_text(mark), "tintra");
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(mark[i].fg, slots[9 + i]) << i;
    EXPECT_EQ(mark[i].bg, "") << i;
    EXPECT_FALSE(mark[i].bold) << i;
  }
  const CellRow bold = chrome_bold(mark);
  ASSERT_EQ(bold.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(bold[i].bold) << i;
    EXPECT_EQ(bold[i].fg, mark[i].fg) << i;
  }
}

}  // namespace
}  // namespace tintra::render::chrome
