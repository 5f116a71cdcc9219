#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "editor/seams.hpp"
#include "editor/state.hpp"

// The editor's single entry for input, and the operations its keys start. Every outcome lands
// in the state, most of them in its status line; nothing here prints or fails.
namespace tintra::editor::keys {

// A key as a short text: a printable character stands for itself; "\r" (also "\n" and
// "enter") is Enter, "esc" (also "escape"), "space", "backspace", the arrows "up", "down",
// "left", "right", and the control characters "\x01" (also "ctrl+a"), "\x03", "\x13".
using KeyName = std::string_view;

// Hands one key to whichever overlay is open, or to the main view.
void apply_key(state::EditorState& state, KeyName key);

// -- Colours --

// Nudges the selected slot one step along an HSV channel ('h', 's' or 'v') by sign -1 or +1.
void adjust(state::EditorState& state, char channel, int sign);

// Asks the hex prompter for a new value of the selected slot.
void prompt(state::EditorState& state);

// Takes back the newest change, if any.
void undo_last(state::EditorState& state);

// Restores the whole buffer from the baseline; with edits to lose, as one more undoable step.
void revert(state::EditorState& state);

// Cycles the nudge step 1 -> 5 -> 20 -> 1.
void cycle_step(state::EditorState& state);

// -- Saving and applying --

// Backs up (first saves of a direct session), checks the push target, writes the buffer and
// makes it the baseline.
void save_state(state::EditorState& state);

// Pushes the buffer without saving it.
void apply_state(state::EditorState& state);

// Opens the overrides dialog, unless another overlay is in the way or the report is empty.
void open_overrides(state::EditorState& state, std::string_view path,
                    const std::vector<std::string>& keys);

// Closes the overrides dialog and leaves the lines in place.
void overrides_keep(state::EditorState& state);

// Deletes the shadowing lines and closes the overrides dialog.
void overrides_delete(state::EditorState& state);

// -- Themes --

// A theme just made in the library.
struct CreatedTheme {
  std::string name;
  std::string path;
  bool operator==(const CreatedTheme&) const = default;
};

// Makes a theme the one being edited: buffer and baseline, clean undo, selection and name.
void adopt(state::EditorState& state, std::string name, const core::Slots& colours,
           std::string path);

// Whether the library already has the name, letter case ignored; false without a library.
bool taken(seams::Library* library, std::string_view name);

// One answer of the prompter, trimmed; empty without a prompter or an answer.
std::string ask(seams::Prompter& prompter, std::string_view label);

// Asks for a name (and, on a clash, whether to overwrite) and creates a theme from the buffer.
std::optional<CreatedTheme> create_theme(state::EditorState& state);

// Creates a theme from the buffer, adopts it and saves it.
void save_as_new(state::EditorState& state);

// Opens the themes overlay, or refreshes its list.
void open_overlay(state::EditorState& state);

// Opens the theme under the themes overlay's cursor, which also saves (and so pushes) it.
void open_listed(state::EditorState& state);

// In the themes overlay: creates a theme from the buffer and adopts it ("n"), and also saves
// it ("N"); both refresh the list.
void overlay_new(state::EditorState& state);
void overlay_save_new(state::EditorState& state);

// Acts on the setup menu's row: import, or start typing a new theme's name.
void setup_confirm(state::EditorState& state);

// Creates the theme named in the setup menu's name entry.
void commit_name(state::EditorState& state);

// Acts on the no-theme menu's row: the built-in theme picker, or import.
void no_theme_confirm(state::EditorState& state);

// Copies the built-in theme under the picker's cursor into the library and adopts it.
void take_bundled(state::EditorState& state);

// A click on a row of the no-theme menu, and on an entry of its built-in theme picker: the
// cursor goes there and Enter follows.
void click_no_theme(state::EditorState& state, std::size_t row);
void click_no_theme_bundled(state::EditorState& state, std::size_t row);

}  // namespace tintra::editor::keys
