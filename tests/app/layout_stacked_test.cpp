#include <gtest/gtest.h>

#include "app/cells.hpp"
#include "shell_support.hpp"

namespace tintra::app::shell {
namespace {

Switches no_top() {
  Switches s;
  s.editor_panel = "0";
  return s;
}

TEST(StackedLayoutTest, PlanNeedsFortyInnerColumns) {
  const Shell shell = testing::make_shell();
  struct Case {
    std::size_t width;
    std::size_t air;
    bool planned;
  };
  const Case cases[] = {{41, 0, false}, {42, 0, true}, {43, 1, false},
                        {44, 1, true},  {1, 1, false}, {0, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(shell.lay_stacked(c.width, 40, c.air, Switches{}).has_value(), c.planned)
        << c.width << " air " << c.air;
  EXPECT_FALSE(shell.lay_stacked(80, 11, 0, Switches{}));
}

TEST(StackedLayoutTest, MountsPanelsWithAirAndHeaders) {
  Shell shell = testing::make_shell();
  std::optional<StackedPlan> plan = shell.lay_stacked(80, 39, 1, Switches{});
  ASSERT_TRUE(plan);
  const StackedPlan copy = *plan;
  shell.mount_stacked(std::move(*plan), 80, 39, Switches{});
  ASSERT_EQ(shell.mode, Mode::Stacked);
  ASSERT_TRUE(shell.stacked);
  const StackedCache& cache = *shell.stacked;
  EXPECT_EQ(cache.air, 1u);
  EXPECT_EQ(cache.theme_area.y, copy.top_height);
  EXPECT_EQ(cache.theme_area.height, cache.theme_lines.size() + 2);
  EXPECT_EQ(cache.examples_area.y, cache.theme_area.y + cache.theme_area.height);
  EXPECT_EQ(cache.examples_area.height, cache.examples_lines.size() + 2);
  EXPECT_LE(cache.examples_area.y + cache.examples_area.height, 39);
  for (const cells::Lines* lines : {&cache.theme_lines, &cache.examples_lines})
    for (const cells::Line& line : *lines)
      EXPECT_EQ(cells::line_width(line), 78u);
  EXPECT_EQ(shell.top.has_value(), copy.top.has_value());

  // Swatch targets sit two columns right of the frame's: the border and the air.
  ASSERT_EQ(shell.hits.size(), 22u);
  for (std::size_t i = 0; i < shell.hits.size(); ++i) {
    EXPECT_EQ(shell.hits[i].x0, copy.frame_hits[i].x0 + 2);
    EXPECT_EQ(shell.hits[i].slot, copy.frame_hits[i].slot);
    const std::size_t inside = shell.hits[i].row - cache.theme_area.y - 1;
    ASSERT_LT(inside, cache.theme_lines.size());
    EXPECT_EQ(cache.theme_lines[inside].cells.at(shell.hits[i].x0).bg,
              shell.editor.slots[shell.hits[i].slot]);
  }

  ASSERT_EQ(shell.section_rows.size(), 3u);
  const SectionRow& first = shell.section_rows.front();
  EXPECT_EQ(first.row, cache.examples_area.y + 1);
  EXPECT_EQ(first.first, 2);
  EXPECT_EQ(first.end, 78);
  EXPECT_TRUE(cells::line_text(cache.examples_lines[0]).starts_with(" ▼ Interface text"));
  EXPECT_EQ(shell.editor.grid.palette_cols, 8u);
}

TEST(StackedLayoutTest, CollapsedSectionShortensTheExamplesPanel) {
  Shell open = testing::make_shell();
  open.mount_stacked(*open.lay_stacked(80, 39, 0, no_top()), 80, 39, no_top());
  Shell shut = testing::make_shell();
  shut.collapsed = {"diff", "sample"};
  shut.mount_stacked(*shut.lay_stacked(80, 39, 0, no_top()), 80, 39, no_top());
  ASSERT_TRUE(open.stacked && shut.stacked);
  EXPECT_LT(shut.stacked->examples_area.height, open.stacked->examples_area.height);
  EXPECT_EQ(shut.section_rows[2].row, shut.section_rows[1].row + 1);
  EXPECT_FALSE(shut.top);
  EXPECT_FALSE(shut.stacked->top_lines.empty());
}

TEST(StackedLayoutTest, SwitchOffKeepsFrameHeadingsAndRecordsNoHeaders) {
  Switches off = no_top();
  off.collapsible = "0";
  Shell shell = testing::make_shell();
  shell.collapsed = {"diff"};
  shell.mount_stacked(*shell.lay_stacked(80, 39, 0, off), 80, 39, off);
  ASSERT_TRUE(shell.stacked);
  EXPECT_TRUE(shell.section_rows.empty());
  EXPECT_TRUE(cells::line_text(shell.stacked->examples_lines[0]).starts_with("examples"));
}

TEST(StackedLayoutTest, MountingThatDoesNotFitFallsBackToBare) {
  Shell shell = testing::make_shell();
  std::optional<StackedPlan> plan = shell.lay_stacked(80, 39, 0, Switches{});
  ASSERT_TRUE(plan);
  shell.mount_stacked(std::move(*plan), 80, 12, Switches{});
  EXPECT_EQ(shell.mode, Mode::Bare);
  EXPECT_FALSE(shell.stacked || shell.top);
  EXPECT_FALSE(shell.body_lines.empty());
}

TEST(StackedLayoutTest, PaddedPlanMustKeepEverySection) {
  const auto plan = [](std::size_t top, std::size_t frame_top,
                       std::vector<render::frame::Section> sections) {
    StackedPlan p;
    p.top_height = top;
    p.frame_top = frame_top;
    p.frame_sections = std::move(sections);
    return p;
  };
  const StackedPlan u = plan(6, 4, {{"palette", 0, 4}, {"diff", 4, 5}, {"sample", 9, 8}});
  struct Case {
    StackedPlan p;
    bool keeps;
  };
  const Case cases[] = {
      {plan(7, 4, {{"palette", 0, 4}, {"diff", 4, 5}, {"sample", 9, 8}}), true},
      {plan(4, 4, {{"palette", 0, 4}, {"diff", 4, 5}, {"sample", 9, 8}}), false},
      {plan(6, 4, {{"palette", 0, 4}, {"diff", 4, 5}, {"sample", 9, 7}}), false},
      {plan(6, 4, {{"palette", 0, 4}, {"sample", 9, 9}}), false},
      {plan(6, 4, {{"palette", 0, 4}, {"diff", 4, 1}, {"diff", 4, 5}, {"sample", 9, 8}}), true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(pad_keeps_content(u, cases[i].p), cases[i].keeps) << i;
}

}  // namespace
}  // namespace tintra::app::shell
