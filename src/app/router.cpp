#include "app/router.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/panel.hpp"
#include "editor/keys.hpp"

namespace tintra::app::router {
namespace {

using editor::state::Overlay;

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> SECTION_KEYS = {{
    {"E", "examples"},
    {"D", "diff"},
    {"C", "sample"},
}};

std::string_view section_of(std::string_view key) {
  for (const auto& [k, section] : SECTION_KEYS)
    if (k == key) return section;
  return {};
}

// Back from the browser to the editor: a seeded session without a theme goes back to its
// no-theme menu, and an empty library is offered the setup menu.
void close_browser(shell::Shell& shell) {
  shell.import_open = false;
  shell.import_scroll.reset();
  editor::state::EditorState& state = shell.editor;
  if (editor::state::current_overlay(state) == Overlay::None && state.seeded && !state.theme_name) {
    state.no_theme_cursor = 0;
    state.bundled_cursor.reset();
    state.status.clear();
  } else if (state.setup_cursor) {
    return;
  }
  if (state.library && state.library->names().empty()) editor::state::enter_setup(state);
}

// The editor's requests to the shell after it has taken a key.
bool follow_up(shell::Shell& shell) {
  if (shell.editor.quit) return true;
  if (shell.editor.import_requested) {
    shell.editor.import_requested = false;
    open_browser(shell);
  }
  return false;
}

}  // namespace

void open_browser(shell::Shell& shell) {
  editor::import::open_import(shell.import);
  shell.import_open = true;
  shell.import_scroll.reset();
}

bool route_key(shell::Shell& shell, std::string_view key) {
  if (shell.import_open) {
    switch (editor::import::handle_key(shell.import, key)) {
      case editor::import::ImportAction::Confirm:
        confirm_popup(shell);
        break;
      case editor::import::ImportAction::Close:
        close_browser(shell);
        break;
      default:
        break;
    }
    return false;
  }
  editor::state::EditorState& state = shell.editor;
  const Overlay overlay = editor::state::current_overlay(state);
  const bool plain = overlay == Overlay::None;
  if (const std::string_view section = section_of(key);
      !section.empty() && plain && panel::collapsible_enabled(shell.screen_switches.collapsible)) {
    if (const auto it = shell.collapsed.find(section); it != shell.collapsed.end()) {
      shell.collapsed.erase(it);
    } else {
      shell.collapsed.emplace(section);
    }
    return follow_up(shell);
  }
  if (key == "i" || key == "I") {
    if (plain) {
      open_browser(shell);
      return false;
    }
    // The themes overlay has no use for the import key; it must not reach the main view's map.
    if (overlay == Overlay::Themes) return false;
  }
  editor::keys::apply_key(state, key);
  return follow_up(shell);
}

void confirm_popup(shell::Shell& shell) {
  editor::state::EditorState& state = shell.editor;
  const std::vector<std::string> existing =
      state.library ? state.library->names() : std::vector<std::string>{};
  editor::seams::ImportWriter accept_all;  // an empty writer accepts every theme
  editor::seams::ImportWriter& writer = shell.import_writer ? *shell.import_writer : accept_all;
  editor::import::ImportOutcome outcome =
      editor::import::confirm_import(shell.import, existing, writer);
  if (outcome.imported.empty() && outcome.status.empty()) return;
  for (std::string& note : outcome.notes)
    shell.notes.push_back(std::move(note));
  // A session without a theme takes the first import as its theme, but never over unsaved edits
  // (of a configuration edited directly, say): those stay, and the import waits in the library.
  if (!state.theme_name && !state.dirty() && !outcome.imported.empty() && state.library) {
    const std::string& first = outcome.imported.front();
    if (std::optional<editor::seams::LoadedTheme> loaded = state.library->load(first))
      editor::keys::adopt(state, first, loaded->slots, std::move(loaded->path));
  }
  close_browser(shell);
  // Set after closing, which may bring the no-theme menu back with an empty status line: what
  // was imported is said either way.
  if (!outcome.status.empty()) state.status = outcome.status;
}

}  // namespace tintra::app::router
