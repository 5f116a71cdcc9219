// Creating, finding and switching library themes: the name questions, the themes overlay, the
// setup menu of an empty library and the no-theme overlay with its built-in theme picker.

#include <algorithm>

#include <fmt/format.h>

#include "core/text.hpp"
#include "editor/keys.hpp"

namespace tintra::editor::keys {

namespace {

constexpr std::string_view NO_LIBRARY = "no theme library in this session";
constexpr std::string_view NO_THEMES = "no themes yet - N makes one from this buffer";

std::string created_now(std::string_view name) {
  return fmt::format("created {} - current now", name);
}

// Switching to another theme would drop the buffer's unsaved edits: the user saves or reverts
// them first, and the overlay that offered the switch stays open.
bool refuse_when_dirty(state::EditorState& state) {
  if (!state.dirty()) return false;
  state.status = "save (Ctrl+S) or revert (r) first";
  return true;
}

// Adopts a theme just created from the buffer and records it for the session report.
void adopt_created(state::EditorState& state, const CreatedTheme& theme) {
  const core::Slots colours = state.slots;
  adopt(state, theme.name, colours, theme.path);
  state.created = theme.name;
}

// Creates a theme from the buffer inside the themes overlay, adopts it, optionally saves it, and
// refreshes the list.
void overlay_create(state::EditorState& state, bool save) {
  const std::optional<CreatedTheme> theme = create_theme(state);
  if (!theme) return;
  adopt_created(state, *theme);
  if (save) {
    // The overlay is still open, so an overrides report of this save is dropped.
    save_state(state);
    const std::string status = state.status;
    open_overlay(state);
    state.status = status;
  } else {
    open_overlay(state);
    state.status = created_now(theme->name);
  }
}

}  // namespace

void adopt(state::EditorState& state, std::string name, const core::Slots& colours,
           std::string path) {
  state.slots = colours;
  state.saved = colours;
  state.present.fill(true);
  state.undo.clear();
  state.selected = 5;
  state.esc_armed = false;
  state.theme_name = std::move(name);
  state.target = std::move(path);
  state.backup_path.reset();
}

bool taken(seams::Library* library, std::string_view name) {
  if (!library) return false;
  const std::string wanted = core::text::to_lower(name);
  return std::ranges::any_of(library->names(), [&](const std::string& existing) {
    return core::text::to_lower(existing) == wanted;
  });
}

std::string ask(seams::Prompter& prompter, std::string_view label) {
  if (!prompter) return "";
  const std::optional<std::string> answer = prompter(label);
  return answer ? std::string(core::text::trim(*answer)) : "";
}

std::optional<CreatedTheme> create_theme(state::EditorState& state) {
  if (!state.library) {
    state.status = NO_LIBRARY;
    return std::nullopt;
  }
  std::string name = ask(state.name_prompter, "  new theme name: ");
  if (name.empty()) {
    state.status = "cancelled - no theme created";
    return std::nullopt;
  }
  bool overwrite = false;
  if (taken(state.library.get(), name)) {
    const std::string answer =
        ask(state.name_prompter,
            fmt::format("  {} exists - y overwrites it, or type another name: ", name));
    if (answer.empty()) {
      state.status = fmt::format("cancelled - {} is untouched", name);
      return std::nullopt;
    }
    if (core::text::means_yes(answer)) {
      overwrite = true;
    } else {
      name = answer;
      if (taken(state.library.get(), name)) {
        state.status = fmt::format("{} exists too - nothing created", name);
        return std::nullopt;
      }
    }
  }
  const auto path = state.library->create(name, state.slots, overwrite);
  if (!path) {
    state.status = path.error();
    return std::nullopt;
  }
  return CreatedTheme{name, *path};
}

void save_as_new(state::EditorState& state) {
  const std::optional<CreatedTheme> theme = create_theme(state);
  if (!theme) return;
  const core::Slots colours = state.slots;
  adopt(state, theme->name, colours, theme->path);
  save_state(state);
}

void open_overlay(state::EditorState& state) {
  if (state.overrides) return;
  if (!state.library) {
    state.status = NO_LIBRARY;
    return;
  }
  std::vector<std::string> names = state.library->names();
  if (names.empty()) {
    state.status = NO_THEMES;
    return;
  }
  const auto current = state.theme_name ? std::ranges::find(names, *state.theme_name) : names.end();
  state.theme_cursor = current == names.end() ? 0 : current - names.begin();
  state.theme_list = std::move(names);
  state.status.clear();
}

void open_listed(state::EditorState& state) {
  if (refuse_when_dirty(state)) return;
  if (!state.theme_list || state.theme_list->empty()) {
    state.status = NO_THEMES;
    return;
  }
  const std::vector<std::string>& names = *state.theme_list;
  const std::string name = names[std::min(state.theme_cursor, names.size() - 1)];
  std::optional<seams::LoadedTheme> loaded;
  if (state.library) loaded = state.library->load(name);
  if (!loaded) {
    state.status = fmt::format("{} could not be opened", name);
    return;
  }
  adopt(state, name, loaded->slots, loaded->path);
  state.theme_list.reset();
  save_state(state);
}

void overlay_new(state::EditorState& state) {
  overlay_create(state, false);
}

void overlay_save_new(state::EditorState& state) {
  overlay_create(state, true);
}

void setup_confirm(state::EditorState& state) {
  state.status.clear();
  if (state.setup_cursor == 1) {
    state.name_entry = "";
  } else {
    state.setup_cursor.reset();
    state.import_requested = true;
  }
}

void commit_name(state::EditorState& state) {
  if (!state.name_entry) return;
  const std::string name(core::text::trim(*state.name_entry));
  if (name.empty() || !state.library) {
    state.name_entry.reset();
    state.status = state.library ? "cancelled - no theme created" : NO_LIBRARY;
    return;
  }
  if (taken(state.library.get(), name)) {
    state.status = fmt::format("{} exists - type another name", name);
    return;
  }
  const auto path = state.library->create(name, state.slots, false);
  if (!path) {
    state.status = path.error();
    return;
  }
  adopt_created(state, {name, *path});
  state.setup_cursor.reset();
  state.name_entry.reset();
  state.status = created_now(name);
}

void no_theme_confirm(state::EditorState& state) {
  state.status.clear();
  if (state.no_theme_cursor != 0) {
    state.no_theme_cursor.reset();
    state.bundled_cursor.reset();
    state.import_requested = true;
  } else if (state.bundled.empty()) {
    state.status = "no bundled themes";
  } else {
    state.bundled_cursor = 0;
  }
}

void take_bundled(state::EditorState& state) {
  if (refuse_when_dirty(state)) return;
  const std::size_t at = state.bundled_cursor.value_or(0);
  if (at >= state.bundled.size()) {
    state.status = "no bundled themes";
    return;
  }
  if (!state.library) {
    state.status = NO_LIBRARY;
    return;
  }
  const state::BundledTheme theme = state.bundled[at];
  const auto path = state.library->create(theme.name, theme.slots, false);
  if (path) {
    adopt(state, theme.name, theme.slots, *path);
    state.created = theme.name;
    state.status = created_now(theme.name);
  } else if (path.error().find("already exists") == std::string::npos) {
    state.status = path.error();
    return;
  } else if (std::optional<seams::LoadedTheme> loaded = state.library->load(theme.name)) {
    adopt(state, theme.name, loaded->slots, loaded->path);
    state.status = fmt::format("{} already in library - current now", theme.name);
  } else {
    state.status = path.error();
    return;
  }
  state.no_theme_cursor.reset();
  state.bundled_cursor.reset();
}

void click_no_theme(state::EditorState& state, std::size_t row) {
  if (!state.no_theme_cursor || state.bundled_cursor || row > 1) return;
  state.no_theme_cursor = row;
  apply_key(state, "\r");
}

void click_no_theme_bundled(state::EditorState& state, std::size_t row) {
  if (!state.no_theme_cursor || !state.bundled_cursor || row >= state.bundled.size()) return;
  state.bundled_cursor = row;
  apply_key(state, "\r");
}

}  // namespace tintra::editor::keys
