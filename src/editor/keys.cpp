// The key map: which overlay takes a key, what each key does there, and the rules for the
// status line and the armed quit that every key follows.

#include "editor/keys.hpp"

#include <algorithm>
#include <array>

#include "core/text.hpp"
#include "render/grid.hpp"

namespace tintra::editor::keys {

namespace {

constexpr std::string_view ENTER = "\r";
constexpr std::string_view ESC = "esc";
constexpr std::string_view CTRL_A = "\x01";
constexpr std::string_view CTRL_C = "\x03";
constexpr std::string_view CTRL_S = "\x13";

constexpr std::size_t NAME_LIMIT = 64;  // characters

// The one spelling of each key that has synonyms.
std::string_view canonical(KeyName key) {
  if (key == "\n" || key == "enter") return ENTER;
  if (key == "escape") return ESC;
  if (key == "ctrl+a") return CTRL_A;
  return key;
}

bool is_quit(std::string_view key) {
  return key == "Q" || key == CTRL_C || key == ESC;
}

bool is_up(std::string_view key) {
  return key == "up" || key == "left";
}

bool is_down(std::string_view key) {
  return key == "down" || key == "right";
}

// The cursor one row up, or toward the last row, in a list of `count` rows.
std::size_t row_up(std::size_t cursor) {
  return cursor == 0 ? 0 : cursor - 1;
}
std::size_t row_down(std::size_t cursor, std::size_t count) {
  return std::min(cursor + 1, count == 0 ? 0 : count - 1);
}

void bundled_picker(state::EditorState& state, std::string_view key) {
  std::size_t& cursor = *state.bundled_cursor;
  if (key == ENTER) {
    take_bundled(state);
  } else if (is_up(key)) {
    cursor = row_up(cursor);
  } else if (is_down(key)) {
    cursor = row_down(cursor, state.bundled.size());
  } else if (key == ESC) {
    state.bundled_cursor.reset();
  }
}

void no_theme_menu(state::EditorState& state, std::string_view key) {
  std::size_t& cursor = *state.no_theme_cursor;
  if (key == ENTER) {
    no_theme_confirm(state);
  } else if (key == "c" || key == "C") {
    cursor = 0;
    no_theme_confirm(state);
  } else if (key == "i" || key == "I") {
    cursor = 1;
    no_theme_confirm(state);
  } else if (is_up(key)) {
    cursor = row_up(cursor);
  } else if (is_down(key)) {
    cursor = 1;
  } else if (is_quit(key)) {
    state.no_theme_cursor.reset();
    // With themes to go back to the session goes on in the main view; otherwise it ends.
    if (!state.library || state.library->names().empty()) state.quit = true;
  }
}

// A one-character key that types its character: printable, not a C0 or C1 control.
std::optional<char32_t> typed(std::string_view key) {
  if (key == "space") return U' ';
  if (key.empty()) return std::nullopt;
  const core::text::Decoded d = core::text::decode_at(key, 0);
  if (!d.valid || d.len != key.size()) return std::nullopt;
  if (d.cp < 32 || (d.cp >= 127 && d.cp <= 159)) return std::nullopt;
  return d.cp;
}

void name_entry(state::EditorState& state, std::string_view key) {
  std::string& name = *state.name_entry;
  if (key == ENTER) {
    commit_name(state);
  } else if (key == ESC) {
    state.status.clear();
    state.name_entry.reset();
  } else if (key == "backspace") {
    state.status.clear();
    if (!name.empty()) name.resize(core::text::floor_char_boundary(name, name.size() - 1));
  } else if (const auto ch = typed(key); ch && core::text::char_count(name) < NAME_LIMIT) {
    state.status.clear();
    core::text::append_utf8(name, *ch);
  }
}

void setup_menu(state::EditorState& state, std::string_view key) {
  std::size_t& cursor = *state.setup_cursor;
  if (key == ENTER) {
    setup_confirm(state);
  } else if (key == "i" || key == "I") {
    state.setup_cursor.reset();
    state.import_requested = true;
  } else if (key == "n" || key == "N") {
    cursor = 1;
    state.name_entry = "";
  } else if (is_up(key)) {
    cursor = row_up(cursor);
  } else if (is_down(key)) {
    cursor = 1;
  } else if (is_quit(key)) {
    state.setup_cursor.reset();
    state.quit = true;
  }
}

void overrides_dialog(state::EditorState& state, std::string_view key) {
  if (key == ENTER) {
    if (state.overrides_cursor == 0) {
      overrides_delete(state);
    } else {
      overrides_keep(state);
    }
  } else if (key == "y" || key == "Y") {
    overrides_delete(state);
  } else if (key == "n" || key == "N" || key == "t" || is_quit(key)) {
    overrides_keep(state);
  } else if (is_up(key)) {
    state.overrides_cursor = row_up(state.overrides_cursor);
  } else if (is_down(key)) {
    state.overrides_cursor = 1;
  } else {
    state.status.clear();
  }
}

void themes_overlay(state::EditorState& state, std::string_view key) {
  if (key == ENTER) {
    open_listed(state);
  } else if (key == "N") {
    overlay_save_new(state);
  } else if (key == "n") {
    overlay_new(state);
  } else if (key == "up") {
    state.theme_cursor = row_up(state.theme_cursor);
  } else if (key == "down") {
    state.theme_cursor = row_down(state.theme_cursor, state.theme_list->size());
  } else if (key == "t" || is_quit(key)) {
    state.theme_list.reset();
  }
}

// A quit key leaves at once on a clean buffer or when armed; a dirty buffer arms it first.
void main_quit(state::EditorState& state) {
  if (!state.dirty() || state.esc_armed) {
    state.quit = true;
    return;
  }
  state.esc_armed = true;
  state.status = "unsaved changes - Esc again to discard";
}

void main_view(state::EditorState& state, std::string_view key) {
  if (key == "up" || key == "down" || key == "left" || key == "right") {
    state.selected = render::grid::move_slot(state.selected, key, state.grid);
  } else if (key == CTRL_S) {
    save_state(state);
  } else if (key == CTRL_A) {
    if (state.theme_name) {
      apply_state(state);
    } else {
      save_state(state);
    }
  } else if (key == "N") {
    save_as_new(state);
  } else if (key == "t") {
    open_overlay(state);
  } else if (key == "f") {
    cycle_step(state);
  } else if (key == "r") {
    revert(state);
  } else if (key == "u") {
    undo_last(state);
  } else if (const auto nudge = state::adjust_of(key)) {
    adjust(state, nudge->channel, nudge->sign);
  } else if (key == "h" || key == "X") {
    prompt(state);
  }
}

// The key handler of each overlay, in the order of `state::Overlay`, the main view's last.
using Handler = void (*)(state::EditorState&, std::string_view);
constexpr std::array<Handler, 7> HANDLERS = {bundled_picker, no_theme_menu,    name_entry,
                                             setup_menu,     overrides_dialog, themes_overlay,
                                             main_view};
static_assert(static_cast<std::size_t>(state::Overlay::None) + 1 == HANDLERS.size());

}  // namespace

void apply_key(state::EditorState& state, KeyName name) {
  using state::Overlay;
  const std::string_view key = canonical(name);
  const Overlay overlay = state::current_overlay(state);
  if (overlay == Overlay::None && is_quit(key)) {
    main_quit(state);
    return;
  }
  state.esc_armed = false;
  // The name entry and the overrides dialog leave the status line to their own keys.
  if (overlay != Overlay::NameEntry && overlay != Overlay::Overrides) state.status.clear();
  HANDLERS[static_cast<std::size_t>(overlay)](state, key);
}

}  // namespace tintra::editor::keys
