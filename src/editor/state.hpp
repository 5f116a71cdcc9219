#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "editor/seams.hpp"
#include "render/grid.hpp"

// The whole state of one edit session apart from the import browser, with the small queries
// the key handlers, the layouts and the session report share.
namespace tintra::editor::state {

// A slot's value before a change, or the whole buffer before a revert; the newest entry is the
// last of the list.
struct UndoEntry {
  std::string slot;
  std::string previous;
  std::optional<core::Slots> buffer = std::nullopt;  // present for a revert
  bool operator==(const UndoEntry&) const = default;
};

// The overrides dialog: the configuration and the colour keys in it that shadow the theme.
struct OverridesState {
  std::string path;
  std::vector<std::string> keys;
  bool operator==(const OverridesState&) const = default;
};

// A built-in theme the picker offers.
struct BundledTheme {
  std::string name;
  core::Slots slots;
};

// The themes overlay as the shell draws it.
struct PickerFrame {
  std::vector<std::string> names;
  std::size_t cursor = 0;
  std::string current;  // the session's theme when it is listed byte for byte, else empty
  bool operator==(const PickerFrame&) const = default;
};

// Each overlay is open while its optional field is present; several may be present at once, and
// `current_overlay` says which of them is in front.
struct EditorState {
  // The colours to edit, and the writer every save goes through.
  EditorState(core::Slots colours, seams::SaveWriter writer);

  core::Slots slots;                       // the buffer being edited
  core::Slots saved;                       // the baseline: last successful save or adopted theme
  std::vector<UndoEntry> undo;             // newest last; its length is the undo depth
  std::string status;                      // one line, replaced and never appended
  std::optional<std::string> backup_path;  // configuration the backup hook copies
  seams::SaveWriter save_writer;
  seams::ApplyWriter apply_writer;          // may be empty
  seams::DeleteOverrides delete_overrides;  // may be empty
  seams::BackupHook backup_hook;            // may be empty
  seams::Prompter hex_prompter;             // may be empty
  seams::Prompter name_prompter;            // may be empty
  std::optional<std::string> theme_name;    // absent in a direct session
  std::string push_label;
  std::string target;                                  // theme file or configuration path
  std::unique_ptr<seams::Library> library;             // may be null
  std::optional<std::string> created;                  // last theme created in this session
  std::optional<std::vector<std::string>> theme_list;  // themes overlay
  std::optional<std::string> name_entry;               // name typed in the setup menu
  std::optional<OverridesState> overrides;             // overrides dialog
  std::vector<BundledTheme> bundled;
  seams::EnsureTarget ensure_target;           // may be empty
  std::optional<std::size_t> setup_cursor;     // setup menu: 0 import, 1 new theme
  std::optional<std::size_t> no_theme_cursor;  // no-theme overlay: 0 create, 1 import
  std::optional<std::size_t> bundled_cursor;   // built-in theme picker
  render::grid::GridDims grid;
  std::size_t selected = 5;
  std::size_t theme_cursor = 0;
  std::size_t overrides_cursor = 1;  // 0 delete, 1 keep
  std::uint32_t step = 1;            // nudge step: 1, 5 or 20
  std::array<bool, core::SLOT_COUNT> present;
  bool esc_armed = false;
  bool saved_once = false;
  bool backup_made = false;
  bool quit = false;
  bool import_requested = false;
  bool seeded = false;

  // Whether any buffer value differs from the baseline, byte for byte.
  bool dirty() const;

  // The buffer's value of a slot while its present flag is set.
  std::optional<std::string> slot_value(std::string_view name) const;

  // The themes overlay to draw; nothing while it is closed.
  std::optional<PickerFrame> picker_frame() const;
};

// The overlay in front, which takes the keys, the clicks and the screen's popup; `None` is the
// main view. Listed in their order of precedence.
enum class Overlay : std::uint8_t {
  BundledPicker,  // the no-theme menu's built-in theme picker
  NoTheme,        // the no-theme menu
  NameEntry,      // the setup menu's name entry
  Setup,          // the setup menu
  Overrides,      // the overrides dialog
  Themes,         // the themes overlay
  None,
};

// The one answer to "which overlay is open": every place that acts on it asks here.
Overlay current_overlay(const EditorState& state);

// The index of a slot name; any other name is a broken invariant.
std::size_t slot_index(std::string_view name);

// Six hex digits of either case, with at most one "#" in front, white space around allowed.
bool is_hex(std::string_view text);

// "#" and six lower-case digits of a text `is_hex` accepted.
std::string normalize_hex(std::string_view text);

// A nudge: which HSV channel ('h', 's' or 'v') and which way (-1 or +1).
struct Adjust {
  char channel;
  int sign;
  bool operator==(const Adjust&) const = default;
};

// The nudge a one-character key stands for: w/e hue, s/d and H/L saturation, x/c value.
std::optional<Adjust> adjust_of(std::string_view key);

// -- Overlays entered from outside the key map --

// Opens the setup menu when the library is empty and nothing else is open; whether the setup
// menu is open afterwards.
bool enter_setup(EditorState& state);

// -- Labels and the session report --

// The label after the word mark: "direct:<target>", or the theme name, a dirty mark and the
// push label.
std::string head_label(const EditorState& state);

// The top strip's subject: a label and its detail.
struct Subject {
  std::string label;
  std::string detail;
  bool operator==(const Subject&) const = default;
};
Subject top_subject(const EditorState& state, std::string_view head_label);

// What the session prints when the full-screen view has ended; every element is one line.
struct SessionReport {
  std::vector<std::string> lines;  // standard output
  std::vector<std::string> notes;  // standard error
  bool operator==(const SessionReport&) const = default;
};

// The configuration files a direct session wrote, in the order of their first write, and the
// backups it took of them first; why its latest save wrote nothing, when no backup could be made;
// and the notes on the files its latest save left alone although they set colours it changed.
struct DirectWrites {
  std::vector<std::string> written;
  std::vector<std::string> backups;
  std::optional<std::string> refused = std::nullopt;
  std::vector<std::string> held = {};
};

// A direct session that saved names every file it wrote (its target when it knows of none) and
// every backup; edits left unsaved because their backup could not be made say so
// ("not saved: {refusal}"). The notes are the push log's, the library log's, then those on held
// files.
SessionReport report_session(const EditorState& state, const std::vector<std::string>& push_log,
                             const std::vector<std::string>& library_log,
                             const DirectWrites& direct = {});

}  // namespace tintra::editor::state
