#include <gtest/gtest.h>

#include "app/import_dialog.hpp"
#include "render/layout.hpp"
#include "shell_support.hpp"

namespace tintra::app::dialog {
namespace {

using shell::testing::distinct_theme;

std::string text(const render::CellRow& row) {
  std::string out = render::row_text(row);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

TEST(ImportDialogTest, ClampWidth) {
  struct Case {
    std::size_t want;
    std::size_t avail;
    std::size_t width;
  };
  const Case cases[] = {{44, 100, 44}, {44, 30, 28}, {44, 20, 20}, {60, 1, 1}, {48, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(clamp_width(c.want, c.avail), c.width) << c.avail;
}

TEST(ImportDialogTest, DimsTowardTheBackground) {
  core::Slots slots = distinct_theme();
  slots.set("background", "#000000");
  slots.set("foreground", "#FFFFFF");
  const std::optional<DimColours> colours = dim_colours(slots);
  ASSERT_TRUE(colours);
  const render::Cell white(U'a', "#ffffff", "#ffffff");
  EXPECT_EQ(dim_cell(white, *colours), render::Cell(U'a', "#666666", "#666666"));
  EXPECT_EQ(dim_cell(render::Cell(U'a', "", "#ffffff"), *colours).fg, "#ffffff");
  const render::Cell plain(U'a', "#ffffff", "");
  EXPECT_EQ(dim_cell(plain, *colours), plain);
  slots.set("foreground", "nope");
  EXPECT_FALSE(dim_colours(slots));
}

TEST(ImportDialogTest, ColumnListsHeadersAndExpandedThemes) {
  shell::Shell shell = shell::testing::make_shell(12);
  const editor::import::ImportState& state = shell.import;
  // ghostty is expanded (the first group), kitty is not.
  EXPECT_EQ(import_column_height(state), 1 + 3 + 1);
  EXPECT_EQ(import_cursor_y(state), 1u);
  const ImportBody body = import_body(state, 34, 0, 7, distinct_theme());
  ASSERT_EQ(body.rows.size(), 7u);
  EXPECT_EQ(text(body.rows[0]), "▼ ghostty (3)");
  EXPECT_EQ(text(body.rows[4]), "▶ kitty (12)");
  EXPECT_EQ(body.groups[4], "kitty");
  EXPECT_EQ(body.keys[1], (editor::import::EntryKey{"ghostty", "alpha"}));
  EXPECT_FALSE(body.keys[5] || body.groups[5]);
  for (const render::CellRow& row : body.rows)
    EXPECT_EQ(render::layout::row_width(row), 34u);
  // The cursor row: the bar colours, an unselected mark in palette-8 on the selection colour.
  EXPECT_EQ(body.rows[1][0].bg, "#0178d4");
  EXPECT_EQ(body.rows[1][1].fg, render::slot_hex(distinct_theme(), "palette-8"));
  EXPECT_EQ(body.rows[1][3].fg, "#ddedf9");
  EXPECT_EQ(text(body.rows[2]), "▐X▌ beta");

  editor::import::toggle_group(shell.import, "kitty");
  EXPECT_EQ(text(import_body(shell.import, 34, 4, 1, distinct_theme()).rows[0]), "▼ kitty (12)");
}

TEST(ImportDialogTest, LongNamesEndInAnEllipsis) {
  shell::Shell shell = shell::testing::make_shell();
  const editor::import::EntryKey key{"ghostty", "beta"};
  shell.import.names[key] = std::string(40, 'n');
  shell.import.selected.insert(key);
  const ImportBody body = import_body(shell.import, 34, 0, 3, distinct_theme());
  EXPECT_EQ(text(body.rows[2]), "▐X▌ " + std::string(27, 'n') + "…");
  EXPECT_TRUE(body.rows[2][1].bold);
}

TEST(ImportDialogTest, EmptyBrowserShowsBlankRowsAndNoThemesFound) {
  const editor::import::ImportState state({}, nullptr);
  const ImportBody body = import_body(state, 20, 0, 4, distinct_theme());
  EXPECT_EQ(body.rows.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_FALSE(body.keys[i] || body.groups[i]);
  const render::CellRows preview = import_preview("", core::Slots::grey(), distinct_theme(), 30, 5);
  ASSERT_EQ(preview.size(), 5u);
  EXPECT_EQ(text(preview[0]), "no themes found");
}

TEST(ImportDialogTest, PreviewFillsItsHeight) {
  for (const std::size_t width : {66u, 30u}) {
    const render::CellRows rows =
        import_preview("alpha", distinct_theme(), distinct_theme(), width, 24);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(text(rows[0]), "alpha");
    EXPECT_TRUE(rows[0][0].bold);
    for (const render::CellRow& row : rows)
      EXPECT_EQ(render::layout::row_width(row), width);
  }
}

TEST(ImportDialogTest, CountLineCarriesTheMessage) {
  shell::Shell shell = shell::testing::make_shell();
  EXPECT_EQ(import_count_text(shell.import), "0 selected — Enter imports, Esc cancels");
  shell.import.selected = {{"ghostty", "alpha"}, {"ghostty", "beta"}, {"kitty", "kitty-theme-1"}};
  shell.import.message = "nothing selected";
  EXPECT_EQ(import_count_text(shell.import),
            "3 selected — Enter imports, Esc cancels  nothing selected");
}

TEST(ImportDialogTest, ScrollbarToAnEighthOfARow) {
  using Marks = std::vector<std::optional<ScrollMark>>;
  Marks first(10);
  first[0] = ScrollMark{U' ', true};
  EXPECT_EQ(import_scrollbar(100, 10, 0), first);

  Marks middle(10);
  middle[3] = ScrollMark{U'▆', false};
  middle[4] = ScrollMark{U' ', true};
  middle[5] = ScrollMark{U' ', true};
  middle[6] = ScrollMark{U'▃', true};
  EXPECT_EQ(import_scrollbar(30, 10, 10), middle);

  EXPECT_EQ(import_scrollbar(10, 10, 0), Marks(10));
  EXPECT_EQ(import_scrollbar(5, 10, 0), Marks(10));
  EXPECT_TRUE(import_scrollbar(5, 0, 0).empty());
}

TEST(ImportDialogTest, ThumbPaintsTheLastTwoListCells) {
  const core::Slots slots = distinct_theme();
  cells::Line line = cells::line_for(render::plain("abcdef"), slots);
  apply_import_thumb(line, ScrollMark{U' ', true}, 4, slots);
  EXPECT_EQ(line.cells[2].bg, slots[8]);
  EXPECT_EQ(line.cells[3].bg, slots[8]);
  EXPECT_EQ(line.cells[4].ch, U'e');
  apply_import_thumb(line, ScrollMark{U'▃', false}, 4, slots);
  EXPECT_EQ(line.cells[3], render::Cell(U'▃', slots[8], slots[16]));
  cells::Line shorter = cells::line_for(render::plain("ab"), slots);
  apply_import_thumb(shorter, ScrollMark{U' ', true}, 4, slots);
  EXPECT_EQ(cells::line_text(shorter), "ab");
}

TEST(ImportDialogTest, DialogBlockHasNoTitle) {
  const render::CellRows rows = cells::block_rows(dialog_block(distinct_theme()), 5, 2);
  EXPECT_EQ(render::row_text(rows[0]), "╭───╮");
}

}  // namespace
}  // namespace tintra::app::dialog
