#include "render/cell.hpp"

#include <gtest/gtest.h>

#include "render/layout.hpp"

namespace tintra::render {
namespace {

TEST(Cell, PlainAndPaintedMakeOneCellPerScalar) {
  EXPECT_TRUE(plain("").empty());
  const CellRow accent = plain("e\xCC\x81");
  ASSERT_EQ(accent.size(), 2u);
  EXPECT_EQ(layout::char_width(accent[1].ch), 0u);
  const CellRow row = painted("ab", "#112233", "");
  ASSERT_EQ(row.size(), 2u);
  for (const Cell& c : row) {
    EXPECT_EQ(c.fg, "#112233");
    EXPECT_EQ(c.bg, "");
    EXPECT_FALSE(c.bold);
  }
  EXPECT_EQ(row_text(plain("x\xE2\x80\x94y")), "x\xE2\x80\x94y");
  EXPECT_EQ(debug_string(Cell(U'a', "#000000", "")),
            "Cell { ch: 'a', fg: \"#000000\", bg: \"\", bold: false }");
}

TEST(Cell, ColoursAreNumbersReadFromAndComparedWithTexts) {
  struct Case {
    const char* text;
    const char* shown;
    bool rgb;
  } cases[] = {{"", "", false},
               {"#a0B1c2", "#a0b1c2", true},
               {"##0a0b0c", "#0a0b0c", true},
               {"ffffff", "#ffffff", true},
               {"red", "?", false},
               {"#12345", "?", false},
               {"#1234567", "?", false}};
  for (const Case& c : cases) {
    const Colour colour(c.text);
    EXPECT_EQ(colour.text(), c.shown) << c.text;
    EXPECT_EQ(colour.is_rgb(), c.rgb) << c.text;
    EXPECT_EQ(colour.empty(), *c.text == '\0') << c.text;
    EXPECT_EQ(colour, c.text) << c.text;
  }
  EXPECT_EQ(Colour("#010203"), Colour::rgb(1, 2, 3));
  EXPECT_NE(Colour("#010203"), Colour("#010204"));
  EXPECT_NE(Colour("red"), Colour(""));
  static_assert(sizeof(Cell) <= 16, "a cell is small enough to copy and compare as a number");
}

TEST(Cell, SlotHexFallsBackToGrey) {
  core::Slots slots = core::Slots::grey();
  slots.set("palette-3", "#abcdef");
  EXPECT_EQ(slot_hex(slots, "palette-3"), "#abcdef");
  for (const char* other : {"Palette-3", "palette-16", ""}) {
    EXPECT_EQ(slot_hex(slots, other), "#808080") << other;
  }
}

TEST(Cell, ContrastAtItsBoundary) {
  struct Case {
    const char* colour;
    const char* text;
  } cases[] = {{"#8c8c8c", "#ffffff"}, {"#8d8d8d", "#000000"}, {"#ff0000", "#ffffff"},
               {"#00ff00", "#000000"}, {"#808080", "#ffffff"}, {"#ffffff", "#000000"}};
  for (const auto& c : cases)
    EXPECT_EQ(contrast(c.colour), c.text) << c.colour;
}

}  // namespace
}  // namespace tintra::render
