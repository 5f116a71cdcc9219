#include <gtest/gtest.h>

#include "app/cells.hpp"
#include "app/import_dialog.hpp"
#include "shell_support.hpp"

namespace tintra::app::shell {
namespace {

void refresh_at(Shell& shell, std::size_t width, std::size_t height) {
  shell.width = width;
  shell.height = height;
  shell.refresh(Switches{});
}

// The popup's lines fill its inside and the box lies on the screen.
void expect_placed(const Shell& shell) {
  ASSERT_TRUE(shell.popup);
  const PopupLayout& popup = *shell.popup;
  EXPECT_EQ(shell.popup_lines.size(), popup.height);
  for (const cells::Line& line : shell.popup_lines)
    EXPECT_GE(cells::line_width(line), popup.width);
  if (popup.bare) return;
  EXPECT_LE(popup.x + popup.width + 2, shell.width);
  EXPECT_LE(popup.y + popup.height + 2, shell.height);
}

TEST(PopupTest, NoPopupInTheMainView) {
  Shell shell = testing::make_shell();
  refresh_at(shell, 80, 24);
  EXPECT_FALSE(shell.popup);
  EXPECT_TRUE(shell.popup_lines.empty());
}

TEST(PopupTest, OverlaysAreCentredAndSized) {
  struct Case {
    std::string_view name;
    std::size_t width;
    std::size_t height;
    PopupKind kind;
    std::size_t x;
    std::size_t inner;
  };
  const Case cases[] = {
      {"themes", 80, 24, PopupKind::Themes, 17, 44},
      {"setup", 30, 24, PopupKind::Setup, 0, 28},
      {"no-theme", 80, 24, PopupKind::NoTheme, 15, 48},
      {"picker", 80, 24, PopupKind::NoTheme, 15, 48},
      {"overrides", 100, 30, PopupKind::Overrides, 19, 60},
      {"both", 100, 30, PopupKind::Overrides, 19, 60},
  };
  for (const Case& c : cases) {
    Shell shell = testing::make_shell();
    if (c.name == "themes" || c.name == "both") {
      shell.editor.theme_list = std::vector<std::string>();
      for (int i = 0; i < 40; ++i)
        shell.editor.theme_list->push_back("theme-" + std::to_string(i));
    }
    if (c.name == "setup") shell.editor.setup_cursor = 0;
    if (c.name == "no-theme" || c.name == "picker") shell.editor.no_theme_cursor = 0;
    if (c.name == "picker") {
      shell.editor.bundled_cursor = 1;
      shell.editor.bundled.push_back({"plain-dark", testing::distinct_theme()});
      shell.editor.bundled.push_back({"plain-light", testing::distinct_theme()});
    }
    if (c.name == "overrides" || c.name == "both")
      shell.editor.overrides = editor::state::OverridesState{"/conf", {"background"}};
    refresh_at(shell, c.width, c.height);
    ASSERT_TRUE(shell.popup) << c.name;
    EXPECT_EQ(shell.popup->kind, c.kind) << c.name;
    EXPECT_EQ(shell.popup->x, c.x) << c.name;
    EXPECT_EQ(shell.popup->width, c.inner) << c.name;
    EXPECT_FALSE(shell.popup->bare);
    EXPECT_FALSE(shell.popup->import_button);
    EXPECT_TRUE(shell.popup->actions.empty());
    EXPECT_FALSE(shell.popup->rows.empty()) << c.name;
    expect_placed(shell);
    if (c.kind == PopupKind::Themes) {
      EXPECT_LE(shell.popup->rows.size(), 18u);
    }
  }
}

TEST(PopupTest, TinyScreenKeepsOneBodyRow) {
  Shell shell = testing::make_shell();
  shell.editor.setup_cursor = 1;
  refresh_at(shell, 20, 4);
  ASSERT_TRUE(shell.popup);
  EXPECT_EQ(shell.popup->height, 2u);
  EXPECT_EQ(shell.popup->y, 0u);
  expect_placed(shell);
}

TEST(PopupTest, ImportDialogJoinsListAndPreview) {
  Shell shell = testing::make_shell(40);
  shell.import_open = true;
  refresh_at(shell, 120, 40);
  ASSERT_TRUE(shell.popup);
  const PopupLayout& popup = *shell.popup;
  EXPECT_EQ(popup.kind, PopupKind::Import);
  EXPECT_EQ(popup.width, 100u);
  EXPECT_EQ(popup.x, 9u);
  EXPECT_TRUE(popup.rows.empty());
  EXPECT_EQ(popup.actions.size(), popup.groups.size());
  EXPECT_LE(popup.actions.size(), 28u - 2u);
  EXPECT_EQ(popup.groups[0], "ghostty");
  EXPECT_EQ(popup.actions[1], (editor::import::EntryKey{"ghostty", "alpha"}));
  expect_placed(shell);
  // The list row shows the entry and the preview starts past the 34-column list.
  EXPECT_TRUE(cells::line_text(shell.popup_lines[1]).starts_with("▐X▌ alpha"));
  EXPECT_EQ(
      cells::line_text(shell.popup_lines[0]).substr(std::string("▼ ghostty (3)").size() + 21, 5),
      "alpha");
  // The buttons sit on the last row inside the box.
  ASSERT_TRUE(popup.import_button && popup.cancel_button);
  EXPECT_EQ(*popup.import_button,
            (cells::Rect{11, static_cast<std::uint16_t>(popup.y + popup.height), 12, 1}));
  EXPECT_EQ(popup.cancel_button->x, 24);
  EXPECT_TRUE(cells::line_text(shell.popup_lines.back()).starts_with("    Import"));
}

TEST(PopupTest, ImportDialogTooSmallIsBare) {
  Shell shell = testing::make_shell();
  shell.import_open = true;
  refresh_at(shell, 39, 30);
  ASSERT_TRUE(shell.popup);
  EXPECT_TRUE(shell.popup->bare);
  EXPECT_EQ(shell.popup->kind, PopupKind::Import);
  EXPECT_EQ(shell.popup->x + shell.popup->y, 0u);
  EXPECT_FALSE(shell.popup->import_button || shell.popup->cancel_button);
  ASSERT_EQ(shell.popup_lines.size(), 1u);
  EXPECT_NE(cells::line_text(shell.popup_lines[0]).find("terminal too small"), std::string::npos);
}

TEST(PopupTest, ImportListScrollsToKeepTheCursorInView) {
  Shell shell = testing::make_shell(40);
  editor::import::toggle_group(shell.import, "kitty");
  shell.import_open = true;
  refresh_at(shell, 80, 24);
  const std::size_t v = shell.popup->actions.size();
  const std::size_t t = 1 + 3 + 1 + 40;
  ASSERT_LT(v, t);
  // Freshly opened, the list starts one row down; the cursor (row 1) is still in view.
  EXPECT_EQ(shell.import_scroll, 1u);

  // A stored offset past the cursor is pulled back to it.
  shell.import_scroll = 5;
  refresh_at(shell, 80, 24);
  EXPECT_EQ(shell.import_scroll, 1u);

  // The cursor below the last visible row scrolls exactly far enough.
  editor::import::place(shell.import, v + 3);
  const std::size_t y = *dialog::import_cursor_y(shell.import);
  refresh_at(shell, 80, 24);
  EXPECT_EQ(shell.import_scroll, y + 1 - v);
  EXPECT_EQ(shell.popup->actions[v - 1], editor::import::cursor_id(shell.import));

  // The offset never passes the end of the list.
  shell.import_scroll = 1000;
  editor::import::move_last(shell.import);
  refresh_at(shell, 80, 24);
  EXPECT_EQ(shell.import_scroll, t - v);
}

}  // namespace
}  // namespace tintra::app::shell
