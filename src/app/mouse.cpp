#include "app/mouse.hpp"

#include <algorithm>
#include <optional>

#include "app/router.hpp"
#include "editor/keys.hpp"

namespace tintra::app::mouse {

namespace {

// The click as (column, row) inside a popup's border, when it lies on a drawn row there. A popup
// cut to a low terminal keeps the targets of the rows it could not show; below the last drawn
// row lie its border and the screen, where a click must not reach those hidden rows.
struct Inside {
  std::size_t column;
  std::size_t row;
};
std::optional<Inside> inside(const shell::PopupLayout& popup, std::size_t column, std::size_t row) {
  if (column < popup.x + 1 || row < popup.y + 1) return std::nullopt;
  const Inside at{column - popup.x - 1, row - popup.y - 1};
  if (at.column >= popup.width || at.row >= popup.height) return std::nullopt;
  return at;
}

bool in(const std::optional<cells::Rect>& area, std::size_t column, std::size_t row) {
  return area && cells::contains(*area, column, row);
}

std::string_view section_key(std::string_view name) {
  if (name == "diff") return "D";
  if (name == "sample") return "C";
  return "E";
}

bool click_import_browser(shell::Shell& shell, std::size_t column, std::size_t row) {
  if (!shell.popup || shell.popup->kind != shell::PopupKind::Import) return false;
  if (in(shell.popup->import_button, column, row)) return router::route_key(shell, "\r");
  if (in(shell.popup->cancel_button, column, row)) return router::route_key(shell, "esc");
  click_import(shell, column, row);
  return false;
}

bool click_main(shell::Shell& shell, std::size_t column, std::size_t row) {
  // The status covers whatever the layout has on the last row.
  if (shell.status_line && row + 1 == shell.height) return false;
  if (shell.top) {
    if (cells::contains(shell.top->themes_button, column, row))
      return router::route_key(shell, "t");
    if (cells::contains(shell.top->import_button, column, row))
      return router::route_key(shell, "i");
  }
  for (const shell::SectionRow& header : shell.section_rows) {
    if (header.row == row && header.first <= column && column < header.end)
      return router::route_key(shell, section_key(header.name));
  }
  for (const render::frame::Hit& hit : shell.hits) {
    if (hit.row != row || column < hit.x0 || column > hit.x1) continue;
    if (hit.slot < core::SLOT_COUNT && hit.slot != shell.editor.selected)
      shell.editor.selected = hit.slot;
    return false;
  }
  return false;
}

// Picks the overlay's row `value` and confirms it as Enter would.
void act_on_row(shell::Shell& shell, std::size_t value) {
  editor::state::EditorState& state = shell.editor;
  const auto choose = [&](std::size_t& cursor) {
    cursor = value;
    editor::keys::apply_key(state, "\r");
  };
  switch (shell.popup->kind) {
    case shell::PopupKind::NoTheme:
      if (state.bundled_cursor) {
        editor::keys::click_no_theme_bundled(state, value);
      } else {
        editor::keys::click_no_theme(state, value);
      }
      break;
    case shell::PopupKind::Setup:
      if (value <= 1 && state.setup_cursor) choose(*state.setup_cursor);
      break;
    case shell::PopupKind::Themes:
      if (state.theme_list && value < state.theme_list->size()) choose(state.theme_cursor);
      break;
    case shell::PopupKind::Overrides:
      if (value <= 1 && state.overrides) choose(state.overrides_cursor);
      break;
    case shell::PopupKind::Import:
      break;
  }
}

bool click_overlay(shell::Shell& shell, std::size_t column, std::size_t row) {
  if (!shell.popup) return false;
  const std::optional<Inside> at = inside(*shell.popup, column, row);
  if (!at) return false;
  const auto& targets = shell.popup->rows;
  const auto target = std::ranges::find_if(targets, [&](const editor::dialogs::RowTarget& t) {
    return t.row == at->row && t.first <= at->column && at->column <= t.last;
  });
  if (target == targets.end()) return false;
  act_on_row(shell, target->item);
  if (shell.editor.quit) return true;
  if (shell.editor.import_requested) {
    shell.editor.import_requested = false;
    router::open_browser(shell);
  }
  return false;
}

}  // namespace

void click_import(shell::Shell& shell, std::size_t column, std::size_t row) {
  if (!shell.popup || shell.popup->kind != shell::PopupKind::Import) return;
  const std::optional<Inside> at = inside(*shell.popup, column, row);
  if (!at) return;
  const shell::PopupLayout& popup = *shell.popup;
  if (at->row < popup.actions.size() && popup.actions[at->row]) {
    const auto& [source, name] = *popup.actions[at->row];
    const auto group = shell.import.entries.find(source);
    if (group == shell.import.entries.end()) return;
    const auto& keys = group->second;
    const auto entry = std::ranges::find_if(
        keys, [&](const editor::import::EntryKey& key) { return key.second == name; });
    if (entry != keys.end())
      editor::import::click_row(shell.import, source,
                                static_cast<std::size_t>(entry - keys.begin()));
    return;
  }
  if (at->row < popup.groups.size() && popup.groups[at->row])
    editor::import::toggle_group(shell.import, *popup.groups[at->row]);
}

bool click_at(shell::Shell& shell, std::size_t column, std::size_t row) {
  if (shell.import_open) return click_import_browser(shell, column, row);
  if (editor::state::current_overlay(shell.editor) == editor::state::Overlay::None)
    return click_main(shell, column, row);
  return click_overlay(shell, column, row);
}

}  // namespace tintra::app::mouse
