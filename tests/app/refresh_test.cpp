#include <gtest/gtest.h>

#include "app/cells.hpp"
#include "shell_support.hpp"

namespace tintra::app::shell {
namespace {

using testing::refreshed;

Switches panels_off() {
  Switches s;
  s.panels = "0";
  return s;
}

// No line of the model is wider than the screen.
void expect_fits(const Shell& shell) {
  for (const cells::Line& line : shell.body_lines)
    EXPECT_LE(cells::line_width(line), shell.width);
  for (const cells::Line& line : shell.footer_lines)
    EXPECT_LE(cells::line_width(line), shell.width);
  EXPECT_EQ(shell.body_lines.size() + shell.footer_lines.size(), shell.height);
  // Panels and the top strip lie inside the body, above the footer.
  const auto inside = [&](const cells::Rect& area) {
    EXPECT_LE(std::size_t(area.x) + area.width, shell.width);
    EXPECT_LE(std::size_t(area.y) + area.height, shell.body_lines.size());
  };
  if (shell.side) {
    inside(shell.side->theme_area);
    inside(shell.side->live_area);
    EXPECT_EQ(shell.side->theme_area.x + shell.side->theme_area.width, shell.side->live_area.x);
  }
  if (shell.stacked) {
    inside(shell.stacked->theme_area);
    if (!shell.stacked->examples_lines.empty()) inside(shell.stacked->examples_area);
  }
  if (shell.top) {
    const TopAreas areas = top_areas(*shell.top);
    inside(areas.right);
    inside(shell.top->themes_button);
    inside(shell.top->import_button);
  }
  for (const render::frame::Hit& hit : shell.hits) {
    EXPECT_LT(hit.row, shell.body_lines.size());
    EXPECT_LT(hit.x1, shell.width);
  }
  for (const SectionRow& row : shell.section_rows) {
    EXPECT_LT(row.row, shell.body_lines.size());
    EXPECT_LE(row.end, shell.width);
  }
}

TEST(RefreshTest, TooSmallShowsTheMessageAlone) {
  struct Case {
    std::size_t width;
    std::size_t height;
  };
  for (const Case c : {Case{39, 50}, Case{40, 11}, Case{20, 5}}) {
    const Shell shell = refreshed(c.width, c.height);
    EXPECT_TRUE(shell.footer_lines.empty());
    ASSERT_EQ(shell.body_lines.size(), c.height);
    EXPECT_NE(cells::line_text(shell.body_lines[0]).find("terminal too small"), std::string::npos)
        << c.width;
    EXPECT_EQ(shell.body_lines[0].cells.front().bg, "");
    EXPECT_EQ(shell.body_lines[1].cells.front().bg, shell.editor.slots[16]);
    EXPECT_TRUE(shell.hits.empty());
    EXPECT_EQ(shell.mode, Mode::Bare);
    expect_fits(shell);
  }
  EXPECT_TRUE(refreshed(30, 0).body_lines.empty());
}

TEST(RefreshTest, FooterNeedsFortyByThirteen) {
  const Shell no_footer = refreshed(40, 12);
  EXPECT_TRUE(no_footer.footer_lines.empty());
  EXPECT_EQ(no_footer.body_lines.size(), 12u);
  EXPECT_FALSE(no_footer.hits.empty());

  Shell shell = testing::make_shell();
  shell.width = 40;
  shell.height = 13;
  shell.editor.status = "saved";
  shell.refresh(Switches{});
  ASSERT_EQ(shell.footer_lines.size(), 1u);
  EXPECT_EQ(shell.body_lines.size(), 12u);
  EXPECT_EQ(cells::line_width(shell.footer_lines[0]), 40u);
  EXPECT_TRUE(cells::line_text(shell.footer_lines[0]).starts_with("arrows move  w/e hue"));
  expect_fits(shell);
}

TEST(RefreshTest, PanelsOffGivesTheBareLayoutAtFullWidth) {
  const Shell shell = refreshed(200, 60, panels_off());
  EXPECT_EQ(shell.mode, Mode::Bare);
  EXPECT_FALSE(shell.top || shell.stacked || shell.side);
  for (const cells::Line& line : shell.body_lines)
    EXPECT_EQ(cells::line_width(line), 200u);
  EXPECT_EQ(shell.section_rows.front().end, 200);
  expect_fits(shell);
}

TEST(RefreshTest, PanelsAreCappedAt160By50UnlessLifted) {
  struct Case {
    std::optional<std::string> limits;
    std::size_t right;
  };
  const Case cases[] = {{std::nullopt, 160}, {"00", 160}, {"no", 160}, {"0", 200}};
  for (const Case& c : cases) {
    Switches s;
    s.panel_limits = c.limits;
    const Shell shell = refreshed(200, 60, s);
    ASSERT_EQ(shell.mode, Mode::Side);
    const cells::Rect live = shell.side->live_area;
    EXPECT_EQ(std::size_t(live.x) + live.width, c.right) << c.limits.value_or("unset");
    EXPECT_EQ(cells::line_width(shell.body_lines.back()), 200u);
    expect_fits(shell);
  }
  const Shell capped = refreshed(200, 60);
  EXPECT_EQ(capped.side->live_area.y + capped.side->live_area.height, 49);
}

TEST(RefreshTest, EveryRefreshStartsFromAClearedModel) {
  Shell shell = testing::make_shell();
  shell.refresh(panels_off());
  const std::size_t headers = shell.section_rows.size();
  shell.refresh(panels_off());
  EXPECT_EQ(shell.section_rows.size(), headers);
  shell.width = 30;
  shell.refresh(panels_off());
  EXPECT_TRUE(shell.section_rows.empty());
  EXPECT_TRUE(shell.hits.empty());
}

TEST(RefreshTest, LayoutsAreTriedSideStackedBare) {
  struct Case {
    std::size_t width;
    std::size_t height;
    Mode mode;
  };
  const Case cases[] = {{80, 24, Mode::Stacked}, {41, 20, Mode::Bare},    {80, 16, Mode::Bare},
                        {42, 20, Mode::Stacked}, {80, 40, Mode::Side},    {40, 24, Mode::Side},
                        {200, 60, Mode::Side},   {160, 20, Mode::Stacked}};
  for (const Case& c : cases) {
    const Shell shell = refreshed(c.width, c.height, Switches{});
    EXPECT_EQ(shell.mode, c.mode) << c.width << "x" << c.height;
    EXPECT_EQ(shell.stacked.has_value(), c.mode == Mode::Stacked);
    EXPECT_EQ(shell.side.has_value(), c.mode == Mode::Side);
    expect_fits(shell);
  }
}

TEST(RefreshTest, PaddingNeedsFortyFourColumnsAndTheSwitch) {
  Switches no_pad;
  no_pad.panel_pad = "0";
  struct Case {
    std::size_t width;
    const Switches switches;
    std::size_t air;
  };
  const Case cases[] = {{43, Switches{}, 0}, {44, no_pad, 0}};
  for (const Case& c : cases) {
    const Shell shell = refreshed(c.width, 20, c.switches);
    ASSERT_TRUE(shell.stacked) << c.width;
    EXPECT_EQ(shell.stacked->air, c.air) << c.width;
  }
}

}  // namespace
}  // namespace tintra::app::shell
