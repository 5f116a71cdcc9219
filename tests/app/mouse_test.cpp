#include "app/mouse.hpp"

#include <gtest/gtest.h>

#include "editor/fakes.hpp"
#include "shell_support.hpp"

namespace tintra::app::mouse {
namespace {

using shell::PopupKind;
using shell::Shell;
using shell::testing::refreshed;

// A shell starts with no screen switch set, whatever the process environment holds.
class MouseTest : public ::testing::Test {};

// Gives the shell's editor a library holding the named themes.
editor::fakes::Library& add_library(Shell& shell, std::vector<std::string> names) {
  auto library = std::make_unique<editor::fakes::Library>();
  editor::fakes::Library& out = *library;
  for (std::size_t i = 0; i < names.size(); ++i)
    library->files.insert_or_assign(
        names[i], editor::seams::LoadedTheme{editor::fakes::theme(static_cast<int>(i) + 1),
                                             "/lib/" + names[i] + ".toml"});
  library->themes = std::move(names);
  shell.editor.library = std::move(library);
  return out;
}

TEST_F(MouseTest, ASwatchClickSelectsItsSlotAndNothingElse) {
  for (const auto& [w, h] : {std::pair{60, 30}, std::pair{100, 40}, std::pair{160, 50}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    Shell shell = refreshed(w, h);
    ASSERT_FALSE(shell.hits.empty());
    for (const render::frame::Hit& hit : shell.hits) {
      // The first target on the row and column counts; others under it are ignored.
      const auto first = std::ranges::find_if(shell.hits, [&](const render::frame::Hit& t) {
        return t.row == hit.row && t.x0 <= hit.x1 && hit.x1 <= t.x1;
      });
      const core::Slots colours = shell.editor.slots;
      EXPECT_FALSE(click_at(shell, hit.x1, hit.row));
      EXPECT_EQ(shell.editor.selected, first->slot);
      EXPECT_EQ(shell.editor.slots, colours);
      EXPECT_TRUE(shell.collapsed.empty());
      EXPECT_FALSE(shell.editor.theme_list || shell.import_open);
    }
  }
}

TEST_F(MouseTest, SectionHeadersToggleTheirSection) {
  Shell shell = refreshed(100, 50);
  ASSERT_FALSE(shell.section_rows.empty());
  const shell::SectionRow header = shell.section_rows.front();
  EXPECT_FALSE(click_at(shell, header.first, header.row));
  EXPECT_TRUE(shell.collapsed.contains(header.name));
  shell.refresh();
  // The end column is past the header.
  const shell::SectionRow again = shell.section_rows.front();
  shell.hits.clear();
  click_at(shell, again.end, again.row);
  EXPECT_TRUE(shell.collapsed.contains(header.name));
  click_at(shell, again.end - 1, again.row);
  EXPECT_FALSE(shell.collapsed.contains(header.name));
}

TEST_F(MouseTest, SectionNamesMapToTheirKeys) {
  Shell shell = refreshed(80, 24);
  shell.hits.clear();
  shell.top.reset();
  shell.section_rows = {{2, 0, 5, "diff"}, {3, 0, 5, "sample"}, {4, 0, 5, "examples"}};
  click_at(shell, 0, 2);
  click_at(shell, 4, 3);
  click_at(shell, 1, 4);
  EXPECT_EQ(shell.collapsed, (std::set<std::string, std::less<>>{"diff", "examples", "sample"}));
}

TEST_F(MouseTest, StripButtonsActLikeTheirKeys) {
  Shell shell = refreshed(160, 50);
  ASSERT_TRUE(shell.top);
  add_library(shell, {"demo", "other"});
  const cells::Rect themes = shell.top->themes_button;
  const cells::Rect import = shell.top->import_button;
  EXPECT_FALSE(click_at(shell, themes.x + themes.width - 1, themes.y));
  EXPECT_TRUE(shell.editor.theme_list);
  shell.editor.theme_list.reset();
  shell.refresh();
  EXPECT_FALSE(click_at(shell, import.x, import.y));
  EXPECT_TRUE(shell.import_open);
}

TEST_F(MouseTest, OverlayRowsAreChosenAndConfirmed) {
  Shell shell = refreshed(100, 40);
  add_library(shell, {"demo", "other"});
  shell.editor.theme_list = std::vector<std::string>{"demo", "other"};
  shell.refresh();
  ASSERT_TRUE(shell.popup);
  ASSERT_EQ(shell.popup->kind, PopupKind::Themes);
  const auto target = std::ranges::find_if(
      shell.popup->rows, [](const editor::dialogs::RowTarget& t) { return t.item == 1; });
  ASSERT_NE(target, shell.popup->rows.end());
  const std::size_t x = shell.popup->x + 1 + target->last;
  const std::size_t y = shell.popup->y + 1 + target->row;
  // The dimmed screen outside the popup does nothing.
  EXPECT_FALSE(click_at(shell, shell.popup->x, y));
  EXPECT_EQ(shell.editor.theme_name, "demo");
  EXPECT_FALSE(click_at(shell, x, y));
  EXPECT_EQ(shell.editor.theme_cursor, 1u);
  EXPECT_EQ(shell.editor.theme_name, "other");
}

TEST_F(MouseTest, SetupRowsAboveOneAreIgnored) {
  Shell shell = refreshed(100, 40);
  add_library(shell, {});
  shell.editor.setup_cursor = 0;
  shell.popup = shell::PopupLayout{};
  shell.popup->kind = PopupKind::Setup;
  shell.popup->x = 10;
  shell.popup->y = 5;
  shell.popup->width = 30;
  shell.popup->height = 4;
  shell.popup->rows = {{0, 2, 29, 2}, {1, 2, 29, 1}};
  EXPECT_FALSE(click_at(shell, 13, 6));
  EXPECT_EQ(shell.editor.setup_cursor, 0u);
  EXPECT_FALSE(shell.editor.name_entry);
  EXPECT_FALSE(click_at(shell, 13, 7));
  EXPECT_EQ(shell.editor.setup_cursor, 1u);
  EXPECT_EQ(shell.editor.name_entry, "");  // Enter on "new theme" starts the name
}

TEST_F(MouseTest, NoThemeOverlayIgnoresTheScreenBehindIt) {
  Shell shell = refreshed(160, 50);
  ASSERT_TRUE(shell.top);
  ASSERT_FALSE(shell.hits.empty());
  shell.editor.no_theme_cursor = 0;
  shell.refresh();
  const cells::Rect themes = shell.top ? shell.top->themes_button : cells::Rect{};
  const render::frame::Hit hit = shell.hits.empty() ? render::frame::Hit{} : shell.hits.back();
  click_at(shell, themes.x, themes.y);
  click_at(shell, hit.x0, hit.row);
  EXPECT_FALSE(shell.editor.theme_list);
  EXPECT_EQ(shell.editor.selected, 5u);
  EXPECT_EQ(shell.editor.no_theme_cursor, 0u);
}

TEST_F(MouseTest, ImportDialogRowsHeadersAndButtons) {
  Shell shell = refreshed(120, 40);
  shell.import_open = true;
  editor::import::open_import(shell.import);
  shell.refresh();
  ASSERT_TRUE(shell.popup);
  ASSERT_EQ(shell.popup->kind, PopupKind::Import);
  const shell::PopupLayout popup = *shell.popup;
  const auto row_of = [&](auto pred) -> std::size_t {
    for (std::size_t r = 0; r < popup.actions.size(); ++r)
      if (pred(r)) return r;
    ADD_FAILURE() << "no such row";
    return 0;
  };
  const std::size_t beta =
      row_of([&](std::size_t r) { return popup.actions[r] && popup.actions[r]->second == "beta"; });
  click_at(shell, popup.x + 1, popup.y + 1 + beta);
  EXPECT_EQ(shell.import.cursor_source, "ghostty");
  EXPECT_EQ(shell.import.cursor_index, 1u);
  EXPECT_TRUE(shell.import.selected.contains({"ghostty", "beta"}));

  const std::size_t kitty = row_of([&](std::size_t r) {
    return r < popup.groups.size() && popup.groups[r] == std::optional<std::string>("kitty");
  });
  EXPECT_FALSE(shell.import.expanded.contains("kitty"));
  click_at(shell, popup.x + 1 + popup.width - 1, popup.y + 1 + kitty);
  EXPECT_TRUE(shell.import.expanded.contains("kitty"));
  // Past the inner width nothing happens.
  click_at(shell, popup.x + 1 + popup.width, popup.y + 1 + kitty);
  EXPECT_TRUE(shell.import.expanded.contains("kitty"));

  ASSERT_TRUE(popup.cancel_button);
  EXPECT_FALSE(click_at(shell, popup.cancel_button->x, popup.cancel_button->y));
  EXPECT_FALSE(shell.import_open);
}

TEST_F(MouseTest, TheImportButtonConfirms) {
  Shell shell = refreshed(120, 40);
  add_library(shell, {"demo"});
  shell.import_open = true;
  editor::import::open_import(shell.import);
  editor::import::toggle(shell.import);
  shell.refresh();
  ASSERT_TRUE(shell.popup && shell.popup->import_button);
  click_at(shell, shell.popup->import_button->x, shell.popup->import_button->y);
  EXPECT_FALSE(shell.import_open);
  EXPECT_FALSE(shell.editor.status.empty());
}

}  // namespace
}  // namespace tintra::app::mouse
