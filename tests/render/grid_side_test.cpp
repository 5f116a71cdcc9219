#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/frame_support.hpp"
#include "render/grid.hpp"
#include "render/layout.hpp"

namespace tintra::render::grid {
namespace {

using frame::Hit;
using frame::Section;
using frame::testing::distinct_theme;
using frame::testing::expect_hit_on_swatch;
using frame::testing::text_of;

// Every row as wide as the column and on a theme colour, never the terminal's default.
void expect_column(const CellRows& rows, std::size_t count, std::size_t width,
                   const std::string& label) {
  ASSERT_EQ(rows.size(), count) << label;
  for (const CellRow& row : rows) {
    EXPECT_EQ(layout::row_width(row), width) << label;
    for (const Cell& cell : row)
      ASSERT_FALSE(cell.bg.empty()) << label;
  }
}

TEST(SideLayout, LeftColumnFormsAndHits) {
  struct Case {
    bool compact;
    bool with_hex;
    std::size_t rows;
    std::size_t width;
    std::size_t swatch;
    std::size_t separator;
  } cases[] = {
      {false, true, 17, 48, 23, 2},
      {false, false, 17, 48, 23, 2},
      {true, true, 14, 27, 13, 1},
      {true, false, 14, 9, 4, 1},
  };
  const core::Slots slots = distinct_theme();
  for (const auto& c : cases) {
    const std::string label = std::string(c.compact ? "compact" : "wide") +
                              (c.with_hex ? " with colour" : " without colour");
    std::vector<Hit> hits;
    const CellRows rows = side_left_rows(slots, true, 9, &hits, 0, c.compact, c.with_hex);
    expect_column(rows, c.rows, c.width, label);
    EXPECT_EQ(text_of(rows[0]), "Palette") << label;
    EXPECT_EQ(text_of(rows[10]), "Interface") << label;
    // Two hits per swatch row: 8 palette rows and 6 (wide) or 3 (compact) interface rows.
    ASSERT_EQ(hits.size(), 2 * (8 + (c.compact ? 3 : 6))) << label;
    const std::size_t second = c.swatch + c.separator;
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(hits[2 * i], (Hit{1 + i, 0, c.swatch - 1, i})) << label;
      EXPECT_EQ(hits[2 * i + 1], (Hit{1 + i, second, second + c.swatch - 1, i + 8})) << label;
    }
    EXPECT_EQ(hits[16], (Hit{11, 0, c.swatch - 1, 16})) << label;
    EXPECT_EQ(hits[17], (Hit{11, second, second + c.swatch - 1, 17})) << label;
    for (const Hit& hit : hits)
      expect_hit_on_swatch(rows, hit, label);
    // Only palette-9 is selected: its swatch alone is bold.
    for (const Hit& hit : hits)
      EXPECT_EQ(rows[hit.row][hit.x0].bold, hit.slot == 9) << label << " slot " << hit.slot;
  }
}

TEST(SideLayout, WideInterfaceSwatchesAreTwoRowsHigh) {
  std::vector<Hit> hits;
  const CellRows rows = side_left_rows(distinct_theme(), true, 0, &hits, 5, false, true);
  const std::vector<Hit> interface(hits.begin() + 16, hits.end());
  const std::vector<Hit> expected = {
      {16, 0, 22, 16}, {16, 25, 47, 17}, {17, 0, 22, 16}, {17, 25, 47, 17},
      {18, 0, 22, 18}, {18, 25, 47, 19}, {19, 0, 22, 18}, {19, 25, 47, 19},
      {20, 0, 22, 20}, {20, 25, 47, 21}, {21, 0, 22, 20}, {21, 25, 47, 21},
  };
  EXPECT_EQ(interface, expected);
  EXPECT_EQ(hits[0], (Hit{6, 0, 22, 0}));
  EXPECT_EQ(side_left_rows(distinct_theme(), true, 0, nullptr, 0, false, true), rows);
}

TEST(SideLayout, NamedCellLines) {
  core::Slots slots = distinct_theme();
  slots.set("cursor-text", "#f0f0f0");
  const auto plain_cell = side_named_cell(slots, "cursor-text", true, 0);
  EXPECT_EQ(row_text(plain_cell[0]), "  cursor-text" + std::string(9, ' ') + " ");
  EXPECT_EQ(row_text(plain_cell[1]), "  #f0f0f0" + std::string(14, ' '));
  for (const CellRow& line : plain_cell)
    for (const Cell& cell : line) {
      EXPECT_EQ(cell.fg, "#000000");
      EXPECT_EQ(cell.bg, "#f0f0f0");
      EXPECT_FALSE(cell.bold);
    }
  const auto selected = side_named_cell(slots, "cursor-text", true, 19);
  EXPECT_EQ(row_text(selected[0]), " >cursor-text" + std::string(9, ' ') + " ");
  EXPECT_TRUE(selected[1].back().bold);
  EXPECT_EQ(row_text(side_named_cell(slots, "cursor-text", false, 19)[0]), row_text(plain_cell[0]));
  // An index past the last slot reads as the last slot.
  EXPECT_EQ(row_text(side_named_cell(slots, "selection-foreground", true, 40)[0]),
            " >selection-foreground ");
}

TEST(SideLayout, LiveColumnByHeight) {
  struct Case {
    std::size_t height;
    std::vector<Section> sections;
    std::vector<std::string> titles;  // rows that start a block
  } cases[] = {
      {10, {{"examples", 0, 4}, {"sample", 4, 6}}, {"examples", "live code"}},
      {11,
       {{"examples", 0, 4}, {"diff", 4, 4}, {"sample", 8, 3}},
       {"examples", "live diff", "live code"}},
      {6, {{"examples", 0, 4}, {"sample", 4, 2}}, {"examples", "live code"}},
      {30,
       {{"examples", 0, 4}, {"diff", 4, 4}, {"sample", 8, 22}},
       {"examples", "live diff", "live code"}},
  };
  const core::Slots slots = distinct_theme();
  for (const auto& c : cases) {
    std::vector<Section> sections;
    const auto rows = side_live_rows(slots, 60, c.height, &sections);
    ASSERT_TRUE(rows) << c.height;
    expect_column(*rows, c.height, 60, std::to_string(c.height));
    EXPECT_EQ(sections, c.sections) << c.height;
    std::vector<std::string> titles;
    for (const Section& s : sections)
      titles.push_back(text_of((*rows)[s.first]));
    EXPECT_EQ(titles, c.titles) << c.height;
    const Section& code = sections.back();
    EXPECT_EQ(text_of((*rows)[code.first + 1]),
              "// live preview - edits show here without reloading");
    // Beyond the ten code rows the column is filled with empty rows.
    for (std::size_t r = code.first + 11; r < c.height; ++r)
      EXPECT_EQ(text_of((*rows)[r]), "");
  }
  EXPECT_FALSE(side_live_rows(slots, 60, 5, nullptr));
}

}  // namespace
}  // namespace tintra::render::grid
