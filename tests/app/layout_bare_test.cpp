#include <gtest/gtest.h>

#include "app/cells.hpp"
#include "shell_support.hpp"

namespace tintra::app::shell {
namespace {

[[maybe_unused]] std::string trimmed(const cells::Line& line) {
  std::string text = cells::line_text(line);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

[[maybe_unused]] std::vector<std::string> names_of(const std::vector<SectionRow>& rows) {
  std::vector<std::string> out;
  for (const SectionRow& row : rows)
    out.push_back(row.name);
  return out;
}

std::size_t line_of(const Shell& shell, std::string_view prefix) {
  for (std::size_t i = 0; i < shell.body_lines.size(); ++i)
    if (trimmed(shell.body_lines[i]).starts_with(prefix)) return i;
  return shell.body_lines.size();
}

TEST(BareLayoutTest, GridFollowsTheWidth) {
  struct Case {
    std::size_t width;
    std::size_t palette;
  };
  for (const Case c : {Case{49, 4}, Case{50, 8}, Case{120, 8}, Case{40, 4}}) {
    Shell shell = testing::make_shell();
    shell.editor.grid.fixed = true;
    shell.refresh_bare(c.width, 30, Switches{});
    EXPECT_EQ(shell.editor.grid.palette_cols, c.palette) << c.width;
    EXPECT_EQ(shell.editor.grid.interface_cols, 2u);
    EXPECT_FALSE(shell.editor.grid.fixed);
    EXPECT_EQ(shell.mode, Mode::Bare);
    for (const cells::Line& line : shell.body_lines)
      EXPECT_EQ(cells::line_width(line), c.width);
  }
}

TEST(BareLayoutTest, LiveSectionsGetHeadersSpanningTheWidth) {
  Shell shell = testing::make_shell();
  shell.refresh_bare(80, 40, Switches{});
  EXPECT_EQ(names_of(shell.section_rows), (std::vector<std::string>{"examples", "diff", "sample"}));
  for (const SectionRow& row : shell.section_rows) {
    EXPECT_EQ(row.first, 0);
    EXPECT_EQ(row.end, 80);
  }
  EXPECT_EQ(trimmed(shell.body_lines[shell.section_rows[0].row]), "▼ Interface text");
  EXPECT_EQ(trimmed(shell.body_lines[shell.section_rows[1].row]), "▼ Live diff");
  EXPECT_EQ(trimmed(shell.body_lines[shell.section_rows[2].row]), "▼ Live code");
  EXPECT_GT(shell.stat_blocks, 3u);
  EXPECT_LE(shell.stat_widest, 80u);
  EXPECT_LE(shell.body_lines.size(), 40u);

  // Every swatch target lies on a row showing the swatch's colour.
  ASSERT_EQ(shell.hits.size(), 22u);
  for (const render::frame::Hit& hit : shell.hits) {
    ASSERT_LT(hit.row, shell.body_lines.size());
    EXPECT_EQ(shell.body_lines[hit.row].cells.at(hit.x0 + 1).bg, shell.editor.slots[hit.slot])
        << hit.slot;
  }
}

TEST(BareLayoutTest, CollapsedSectionShowsOnlyItsHeader) {
  Shell open = testing::make_shell();
  open.refresh_bare(80, 40, Switches{});
  Shell shut = testing::make_shell();
  shut.collapsed.insert("diff");
  shut.refresh_bare(80, 40, Switches{});
  const std::size_t diff = shut.section_rows[1].row;
  EXPECT_EQ(trimmed(shut.body_lines[diff]), "▶ Live diff");
  EXPECT_EQ(shut.section_rows[2].row, diff + 1);
  EXPECT_EQ(open.section_rows[1].row, diff);
  EXPECT_EQ(shut.body_lines.size() + (open.section_rows[2].row - diff - 1), open.body_lines.size());
}

TEST(BareLayoutTest, SwitchOffShowsTheFrameVerbatim) {
  Shell shell = testing::make_shell();
  shell.collapsed.insert("sample");
  Switches off;
  off.collapsible = "0";
  shell.refresh_bare(80, 40, off);
  EXPECT_TRUE(shell.section_rows.empty());
  EXPECT_EQ(line_of(shell, "▼"), shell.body_lines.size());
  EXPECT_LT(line_of(shell, "  examples"), shell.body_lines.size());
  EXPECT_LT(line_of(shell, "    // live preview"), shell.body_lines.size());
  // Code rows stay on the theme background up to the width.
  const cells::Line& code = shell.body_lines[line_of(shell, "    // live preview")];
  EXPECT_EQ(code.cells.back().bg, shell.editor.slots[16]);
}

}  // namespace
}  // namespace tintra::app::shell
