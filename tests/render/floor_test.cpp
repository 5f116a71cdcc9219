#include "render/floor.hpp"

#include <string>

#include <gtest/gtest.h>

#include "core/text.hpp"
#include "render/layout.hpp"

namespace tintra::render::floor {
namespace {

const std::string MESSAGE = "terminal too small \u2014 need 40x12";

TEST(Floor, TooSmallFrameCentresAndCuts) {
  ASSERT_EQ(core::text::char_count(MESSAGE), 31u);
  struct Case {
    std::size_t width;
    std::string text;
  } cases[] = {
      {80, std::string(24, ' ') + MESSAGE},
      {33, " " + MESSAGE},
      {32, MESSAGE},
      {31, MESSAGE},
      {10, "terminal t"},
      {20, "terminal too small \u2014"},
      {1, "t"},
      {0, ""},
  };
  for (const auto& c : cases) {
    const CellRow row = too_small_frame(c.width);
    EXPECT_EQ(row_text(row), c.text) << c.width;
    for (const Cell& cell : row) {
      EXPECT_EQ(cell.fg, "") << c.width;
      EXPECT_EQ(cell.bg, "") << c.width;
      EXPECT_FALSE(cell.bold) << c.width;
    }
  }
  EXPECT_EQ(too_small_frame(80).size(), 55u);
}

TEST(Floor, BackdropFillsWithTheThemeBackground) {
  core::Slots slots = core::Slots::grey();
  slots.set("background", "#101820");
  const CellRow blank = backdrop({}, slots, 5);
  ASSERT_EQ(blank.size(), 5u);
  for (const Cell& c : blank)
    EXPECT_EQ(c, Cell(U' ', "", "#101820"));

  CellRow row = painted("ab", "#ffffff", "");
  append(row, painted("c", "#000000", "#ff0000"));
  row[0].bold = true;
  const CellRow out = backdrop(row, slots, 6);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].bg, "#101820");
  EXPECT_EQ(out[0].fg, "#ffffff");
  EXPECT_TRUE(out[0].bold);
  EXPECT_EQ(out[2], Cell(U'c', "#000000", "#ff0000"));
  EXPECT_EQ(out[5], Cell(U' ', "", "#101820"));
  EXPECT_EQ(row[0].bg, "");  // the input stays as it was
}

TEST(Floor, BackdropCutsAndCountsColumns) {
  const core::Slots slots = core::Slots::grey();
  struct Case {
    const char* name;
    std::string text;
    std::size_t width;
    std::size_t cells;
    std::size_t columns;
  } cases[] = {
      {"longer row is cut", "abcdef", 3, 3, 3},
      {"wide character counts two", "a\u4E00", 5, 4, 5},
      {"wide character overshoots", "a\u4E00b", 2, 2, 3},
      {"zero width", "abc", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const CellRow out = backdrop(plain(c.text), slots, c.width);
    EXPECT_EQ(out.size(), c.cells) << c.name;
    EXPECT_EQ(layout::row_width(out), c.columns) << c.name;
  }
}

}  // namespace
}  // namespace tintra::render::floor
