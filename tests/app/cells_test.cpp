#include <gtest/gtest.h>

#include "app/cells.hpp"
#include "app/panel.hpp"
#include "render/chrome.hpp"
#include "render/frame_support.hpp"

namespace tintra::app {
namespace {

using render::frame::testing::distinct_theme;

std::string hex(std::string_view slot) {
  return std::string(render::slot_hex(distinct_theme(), slot));
}

TEST(CellsTest, HexColourParsesSixDigitsAfterAnyHashes) {
  const cells::Colour want = cells::Rgb8{26, 43, 60};
  struct Case {
    std::string_view text;
    cells::Colour colour;
  };
  const Case cases[] = {{"#1a2B3c", want},          {"1a2B3c", want},     {"##1a2b3c", want},
                        {"#1a2b3", std::nullopt},   {"", std::nullopt},   {"#1a2b3g", std::nullopt},
                        {"#1a2b3c4", std::nullopt}, {"###", std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(cells::hex_color(c.text), c.colour) << c.text;
  EXPECT_EQ(cells::colour_text(want), "#1a2b3c");
  EXPECT_EQ(cells::colour_text(std::nullopt), "");
}

TEST(CellsTest, SpanTakesFallbackBackgroundAndKeepsDefaultForeground) {
  render::Cell cell(U'x', "", "");
  const render::Cell span = cells::span_for(cell, "#ABCDEF", false);
  EXPECT_EQ(span.fg, "");
  EXPECT_EQ(span.bg, "#abcdef");
  EXPECT_FALSE(span.bold);
  EXPECT_TRUE(cells::span_for(cell, "#abcdef", true).bold);
  cell.bg = "#010203";
  cell.fg = "nonsense";
  const render::Cell own = cells::span_for(cell, "#abcdef", false);
  EXPECT_EQ(own.bg, "#010203");
  EXPECT_EQ(own.fg, "");
}

TEST(CellsTest, WordmarkRunsAreBoldOnlyInOrder) {
  const core::Slots slots = distinct_theme();
  render::CellRow row = render::plain("ab");
  render::append(row, render::chrome::wordmark(slots));
  const cells::Line line = cells::line_for(row, slots);
  ASSERT_EQ(line.cells.size(), 8u);
  EXPECT_FALSE(line.cells[1].bold);
  for (std::size_t i = 2; i < 8; ++i)
    EXPECT_TRUE(line.cells[i].bold) << i;
  EXPECT_EQ(line.background, hex("background"));
  EXPECT_EQ(line.cells[0].bg, hex("background"));

  render::CellRow swapped = render::chrome::wordmark(slots);
  std::swap(swapped[0], swapped[1]);
  for (const render::Cell& cell : cells::line_for(swapped, slots).cells)
    EXPECT_FALSE(cell.bold);
  EXPECT_EQ(cells::render_rows({row, swapped}, slots).size(), 2u);
}

TEST(CellsTest, RectanglesStopAt65535) {
  EXPECT_EQ(cells::make_rect(65530, 3, 10, 4), (cells::Rect{65530, 3, 5, 4}));
  EXPECT_EQ(cells::make_rect(70000, 70000, 3, 3), (cells::Rect{65535, 65535, 0, 0}));
  EXPECT_EQ(cells::inner(cells::Rect{2, 3, 10, 5}), (cells::Rect{3, 4, 8, 3}));
  EXPECT_EQ(cells::inner(cells::Rect{2, 3, 1, 5}).width, 0);
  EXPECT_TRUE(cells::contains(cells::Rect{2, 3, 1, 1}, 2, 3));
  EXPECT_FALSE(cells::contains(cells::Rect{2, 3, 1, 1}, 3, 3));
}

TEST(PanelTest, BlockDrawsRoundedBordersAndTitle) {
  const core::Slots slots = distinct_theme();
  const render::CellRows rows = cells::block_rows(panel::panel_block("THEME", slots), 14, 3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(render::row_text(rows[0]), "╭─ THEME ────╮");
  EXPECT_EQ(render::row_text(rows[1]), "│            │");
  EXPECT_EQ(render::row_text(rows[2]), "╰────────────╯");
  EXPECT_EQ(rows[0][0].fg, hex("palette-8"));
  EXPECT_EQ(rows[0][3].fg, hex("foreground"));
  EXPECT_TRUE(rows[0][3].bold);
  EXPECT_EQ(rows[1][5].bg, hex("background"));
  // A title longer than the border is cut before the corner.
  EXPECT_EQ(render::row_text(cells::block_rows(panel::panel_block("EXAMPLES", slots), 6, 2)[0]),
            "╭─ EX╮");
}

TEST(PanelTest, ButtonLineCentresTheLabel) {
  const core::Slots slots = distinct_theme();
  struct Case {
    std::string_view label;
    std::size_t width;
    std::string_view text;
  };
  const Case cases[] = {{"Themes", 10, "  Themes  "},
                        {"Themes", 3, "The"},
                        {"Themes", 0, "T"},
                        {"Import", 9, " Import  "},
                        {"", 4, "    "}};
  for (const Case& c : cases) {
    const cells::Line line = panel::button_line(c.label, c.width, slots);
    EXPECT_EQ(cells::line_text(line), c.text) << c.label << c.width;
    EXPECT_EQ(line.cells.front().fg, hex("selection-foreground"));
    EXPECT_EQ(line.cells.front().bg, hex("selection-background"));
    EXPECT_TRUE(line.cells.front().bold);
  }
}

TEST(PanelTest, LiveHeaderShowsMarkerAndLabel) {
  const core::Slots slots = distinct_theme();
  EXPECT_EQ(render::row_text(panel::live_header_row("diff", true, slots)), "▶ Live diff");
  EXPECT_EQ(render::row_text(panel::live_header_row("sample", false, slots)), "▼ Live code");
  EXPECT_EQ(render::row_text(panel::live_header_row("examples", false, slots)), "▼ Interface text");
  EXPECT_EQ(render::row_text(panel::live_header_row("other", false, slots)), "▼ other");
  for (const render::Cell& cell : panel::live_header_row("diff", true, slots)) {
    EXPECT_TRUE(cell.bold);
    EXPECT_EQ(cell.fg, hex("foreground"));
    EXPECT_EQ(cell.bg, hex("background"));
  }
}

TEST(PanelTest, OnlyASingleZeroTurnsCollapsingOff) {
  EXPECT_FALSE(panel::collapsible_enabled(std::string("0")));
  for (const char* value : {"0 ", " 0", "00", "no", ""})
    EXPECT_TRUE(panel::collapsible_enabled(std::string(value))) << value;
  EXPECT_TRUE(panel::collapsible_enabled(std::nullopt));
}

TEST(PanelTest, ImportButtonsNeverCutAndFillTheWidth) {
  const core::Slots slots = distinct_theme();
  const panel::FooterButtons narrow = panel::import_footer_buttons(10, slots);
  EXPECT_EQ(cells::line_text(narrow.line), "    Import       Cancel    ");
  EXPECT_EQ(narrow.import, (panel::ColumnRange{1, 13}));
  EXPECT_EQ(narrow.cancel, (panel::ColumnRange{14, 26}));
  EXPECT_EQ(narrow.line.cells[2].bg, hex("selection-background"));
  EXPECT_EQ(narrow.line.cells[2].fg, "");
  EXPECT_TRUE(narrow.line.cells[4].bold);
  EXPECT_EQ(narrow.line.cells[0].bg, hex("background"));
  EXPECT_EQ(panel::import_footer_buttons(40, slots).line.cells.size(), 40u);
}

}  // namespace
}  // namespace tintra::app
