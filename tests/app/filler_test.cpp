#include <gtest/gtest.h>

#include "app/filler.hpp"
#include "render/frame_support.hpp"

namespace tintra::app::shell {
namespace {

using render::frame::testing::distinct_theme;

TEST(FillerTest, BlankLineIsAtLeastOneColumn) {
  const core::Slots slots = distinct_theme();
  const std::string back(render::slot_hex(slots, "background"));
  for (const std::size_t width : {0u, 1u, 7u}) {
    const cells::Line line = blank_line(width, slots);
    EXPECT_EQ(line.cells.size(), std::max<std::size_t>(width, 1));
    EXPECT_EQ(line.background, back);
    for (const render::Cell& cell : line.cells)
      EXPECT_EQ(cell, render::Cell(U' ', "", back));
  }
}

TEST(FillerTest, SideAirAddsBackgroundCellsOnBothSides) {
  const core::Slots slots = distinct_theme();
  const render::CellRow row = render::plain("ab");
  EXPECT_EQ(with_side_air(row, 0, slots), row);
  const render::CellRow aired = with_side_air(row, 1, slots);
  ASSERT_EQ(aired.size(), 4u);
  EXPECT_EQ(render::row_text(aired), " ab ");
  EXPECT_EQ(aired.front().bg, render::slot_hex(slots, "background"));
  EXPECT_EQ(aired.back().fg, "");
}

TEST(FillerTest, PadLinesWidensButNeverCuts) {
  cells::Lines lines = {cells::Line{render::plain("abc"), ""},
                        cells::Line{render::plain("漢x"), "#000000"},
                        cells::Line{render::plain("abcdef"), ""}};
  pad_lines(lines, cells::Rgb8{1, 2, 3}, 5);
  EXPECT_EQ(cells::line_text(lines[0]), "abc  ");
  EXPECT_EQ(lines[0].cells.back().bg, "#010203");
  EXPECT_EQ(cells::line_text(lines[1]), "漢x  ");
  EXPECT_EQ(cells::line_text(lines[2]), "abcdef");
  for (const cells::Line& line : lines)
    EXPECT_EQ(line.background, "#010203");
}

}  // namespace
}  // namespace tintra::app::shell
