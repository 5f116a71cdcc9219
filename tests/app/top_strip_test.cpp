#include <gtest/gtest.h>

#include "app/cells.hpp"
#include "shell_support.hpp"

namespace tintra::app::shell {
namespace {

std::string trimmed(const cells::Line& line) {
  std::string text = cells::line_text(line);
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(TopStripTest, BuildsThreeColumnsWithButtons) {
  const Shell shell = testing::make_shell();
  for (const std::size_t width : {160u, 120u, 100u, 80u, 60u}) {
    for (const std::size_t air : {0u, 1u}) {
      const std::optional<TopCache> top = shell.build_top(width, air, Switches{});
      if (!top) continue;
      EXPECT_GE(top->rows, 6u);
      EXPECT_LE(top->left_width + top->middle_width + top->right_width, width);
      EXPECT_EQ(top->left_lines.size(), top->rows);
      EXPECT_EQ(top->middle_lines.size(), top->rows);
      EXPECT_EQ(top->right_lines.size(), top->rows - 2);
      for (const cells::Line& line : top->left_lines)
        EXPECT_EQ(cells::line_width(line), top->left_width);
      for (const cells::Line& line : top->middle_lines)
        EXPECT_EQ(cells::line_width(line), top->middle_width);
      for (const cells::Line& line : top->right_lines)
        EXPECT_EQ(cells::line_width(line) + 2, top->right_width);
      EXPECT_EQ(top->middle_x, top->left_width);
      EXPECT_EQ(top->right_x, top->left_width + top->middle_width);
      EXPECT_EQ(top->themes_button.y, top->rows - 3);
      EXPECT_EQ(top->import_button.y, top->rows - 1);
      EXPECT_EQ(top->themes_button.x, top->left_width + 1);
      EXPECT_EQ(top->themes_button.width + 2, top->middle_width);
      // The buttons are as wide as the subject column allows.
      const std::string themes = trimmed(top->middle_lines[top->rows - 3]);
      const std::string import = trimmed(top->middle_lines[top->rows - 1]);
      EXPECT_FALSE(themes.empty());
      EXPECT_TRUE(std::string("Themes").starts_with(themes)) << themes;
      EXPECT_TRUE(std::string("Import").starts_with(import)) << import;
      EXPECT_EQ(top_areas(*top).right_inner,
                (cells::Rect{static_cast<std::uint16_t>(top->right_x + 1), 1,
                             static_cast<std::uint16_t>(top->right_width - 2),
                             static_cast<std::uint16_t>(top->rows - 2)}));
    }
  }
  EXPECT_TRUE(shell.build_top(160, 1, Switches{}));
  EXPECT_FALSE(shell.build_top(51, 0, Switches{}));
}

TEST(TopStripTest, SwitchesTurnItOffOnlyWithZero) {
  const Shell shell = testing::make_shell();
  struct Case {
    std::optional<std::string> editor_panel;
    std::optional<std::string> top;
    bool built;
  };
  const Case cases[] = {{std::nullopt, std::nullopt, true},
                        {"0", std::nullopt, false},
                        {"00", std::nullopt, true},
                        {std::nullopt, "0", false},
                        {"1", " 0", true}};
  for (const Case& c : cases) {
    Switches s;
    s.editor_panel = c.editor_panel;
    s.top = c.top;
    EXPECT_EQ(shell.build_top(160, 0, s).has_value(), c.built);
  }
}

TEST(TopStripTest, ButtonRowInsetsAndFills) {
  const core::Slots slots = testing::distinct_theme();
  EXPECT_EQ(cells::line_text(button_row_in(12, true, 10, "Themes", slots)), "   Themes   ");
  EXPECT_EQ(cells::line_text(button_row_in(2, false, 2, "Themes", slots)), "Th");
  const cells::Line row = button_row_in(12, true, 10, "Themes", slots);
  EXPECT_EQ(row.cells[0].bg, slots[16]);
  EXPECT_EQ(row.cells[1].bg, slots[20]);
  EXPECT_EQ(row.cells[11].bg, slots[16]);
}

}  // namespace
}  // namespace tintra::app::shell
