#include <gtest/gtest.h>

#include "app/cells.hpp"
#include "shell_support.hpp"

namespace tintra::app::shell {
namespace {

using testing::refreshed;

TEST(SideLayoutTest, ThemePanelFollowsTheWidthClass) {
  struct Case {
    std::size_t width;
    std::size_t theme_width;
    std::size_t swatch_rows;
  };
  // Swatch rows: the palette heading, eight rows, a blank, the interface heading and pairs.
  const Case cases[] = {{100, 52, 17}, {99, 31, 14}, {79, 13, 14}, {200, 52, 17}};
  for (const Case& c : cases) {
    const Shell shell = refreshed(c.width, 40);
    ASSERT_EQ(shell.mode, Mode::Side) << c.width;
    const SideCache& side = *shell.side;
    EXPECT_EQ(side.pad, 1u);
    EXPECT_EQ(side.theme_area.width, c.theme_width) << c.width;
    EXPECT_EQ(side.live_area.x, c.theme_width);
    EXPECT_EQ(std::size_t(side.live_area.x) + side.live_area.width,
              std::min<std::size_t>(c.width, 160));
    EXPECT_EQ(side.theme_lines.size(), side.theme_area.height - 2u);
    EXPECT_EQ(side.live_lines.size(), side.theme_lines.size());
    EXPECT_EQ(side.live_width + 4, side.live_area.width);
    for (const cells::Line& line : side.theme_lines)
      EXPECT_EQ(cells::line_width(line) + 2, side.theme_area.width);
    for (const cells::Line& line : side.live_lines)
      EXPECT_EQ(cells::line_width(line) + 2, side.live_area.width);
    EXPECT_EQ(cells::line_text(side.theme_lines[c.swatch_rows]).find_first_not_of(' '),
              std::string::npos)
        << c.width;
    EXPECT_TRUE(shell.editor.grid.fixed);
    EXPECT_EQ(shell.editor.grid.palette_cols, 2u);
    EXPECT_EQ(shell.stat_widest, std::min<std::size_t>(c.width, 160));
    // Every swatch target lies inside the THEME panel, past its border and air.
    EXPECT_FALSE(shell.hits.empty());
    for (const render::frame::Hit& hit : shell.hits) {
      EXPECT_GT(hit.row, side.theme_area.y);
      EXPECT_LT(hit.row, side.theme_area.y + side.theme_area.height - 1u);
      EXPECT_GE(hit.x0, 2u);
      EXPECT_LT(hit.x1, side.theme_area.width - 2u);
    }
  }
}

TEST(SideLayoutTest, HeadersSitInsideTheExamplesPanel) {
  const Shell shell = refreshed(100, 30);
  ASSERT_EQ(shell.mode, Mode::Side);
  const SideCache& side = *shell.side;
  ASSERT_EQ(shell.section_rows.size(), 3u);
  const SectionRow& examples = shell.section_rows[0];
  EXPECT_EQ(examples.row, side.live_area.y + 1);
  EXPECT_EQ(examples.first, 50 + 1 + 3);
  EXPECT_EQ(examples.end, examples.first + side.live_width);
  EXPECT_TRUE(cells::line_text(side.live_lines[0]).starts_with(" ▼ Interface text"));
  EXPECT_EQ(shell.hits.front(), (render::frame::Hit{8, 2, 24, 0}));
}

TEST(SideLayoutTest, NoAirWhenSwitchedOff) {
  Switches no_pad;
  no_pad.panel_pad = "0";
  const Shell shell = refreshed(100, 30, no_pad);
  ASSERT_EQ(shell.mode, Mode::Side);
  EXPECT_EQ(shell.side->pad, 0u);
  EXPECT_EQ(shell.side->theme_area.width, 50);
  EXPECT_EQ(shell.section_rows[0].first, 51);
  EXPECT_EQ(shell.hits.front().x0, 1u);
}

TEST(SideLayoutTest, NeedsSeventeenLiveRows) {
  Shell shell = testing::make_shell();
  const std::optional<TopCache> strip = shell.build_top(100, 1, Switches{});
  ASSERT_TRUE(strip);
  const std::size_t T = strip->rows;
  EXPECT_FALSE(shell.try_side(strip, width_class(100), 100, T + 2 + 16, 60, true, Switches{}));
  EXPECT_EQ(shell.mode, Mode::Bare);
  EXPECT_FALSE(shell.side);
  EXPECT_TRUE(shell.try_side(strip, width_class(100), 100, T + 2 + 17, 60, true, Switches{}));
  EXPECT_EQ(shell.side->live_lines.size(), 17u);
  // The real body must hold the panels too.
  Shell low = testing::make_shell();
  EXPECT_FALSE(low.try_side(strip, width_class(100), 100, T + 2 + 17, T + 2 + 16, true, {}));
}

TEST(SideLayoutTest, CollapsedSectionShowsItsHeaderOnly) {
  Shell open = refreshed(100, 30);
  Shell shell = testing::make_shell();
  shell.collapsed = {"diff"};
  shell.width = 100;
  shell.height = 30;
  shell.refresh(Switches{});
  ASSERT_EQ(shell.section_rows.size(), 3u);
  EXPECT_EQ(shell.section_rows[2].row, shell.section_rows[1].row + 1);
  EXPECT_GT(open.section_rows[2].row, open.section_rows[1].row + 1);
  const std::size_t diff = shell.section_rows[1].row - shell.side->live_area.y - 1;
  EXPECT_TRUE(cells::line_text(shell.side->live_lines[diff]).starts_with(" ▶ Live diff"));
}

TEST(SideLayoutTest, SwitchOffRecordsNoHeaders) {
  Switches off;
  off.collapsible = "0";
  const Shell shell = refreshed(100, 30, off);
  ASSERT_EQ(shell.mode, Mode::Side);
  EXPECT_TRUE(shell.section_rows.empty());
  EXPECT_EQ(cells::line_text(shell.side->live_lines[0]).find("▼"), std::string::npos);
}

TEST(SideLayoutTest, WithoutTheStripTheFrameHeaderStandsAbove) {
  Switches no_top;
  no_top.top = "0";
  const Shell shell = refreshed(100, 40, no_top);
  ASSERT_EQ(shell.mode, Mode::Side);
  EXPECT_FALSE(shell.top);
  ASSERT_FALSE(shell.side->top_lines.empty());
  EXPECT_EQ(shell.side->theme_area.y, shell.side->top_lines.size());
  for (const cells::Line& line : shell.side->top_lines)
    EXPECT_EQ(cells::line_width(line), 100u);
}

}  // namespace
}  // namespace tintra::app::shell
