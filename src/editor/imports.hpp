#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/slots.hpp"
#include "editor/seams.hpp"

// The import browser: themes that terminals ship (and the built-in ones) grouped by source,
// browsed as a tree of groups and theme rows, selected, and turned into new library themes.
namespace tintra::editor::import {

// An entry of the browser: (source name, theme name as the source gives it).
using EntryKey = std::pair<std::string, std::string>;

// The browser's whole state. The cursor is (`cursor_source`, `cursor_index`); it stands on a
// row only while its group is expanded and the index is inside the group.
struct ImportState {
  // Lists every source once; only sources with at least one theme become groups.
  ImportState(const std::vector<std::string>& sources,
              std::unique_ptr<seams::ImportLibrary> library);

  std::vector<std::string> sources;               // the groups, in display order
  std::unique_ptr<seams::ImportLibrary> library;  // may be null
  std::map<std::string, std::vector<EntryKey>, std::less<>> entries;  // per source, listed order
  std::map<EntryKey, std::string> names;                              // display names
  std::map<EntryKey, std::string> locators;                           // handed back to `read`
  std::set<std::string, std::less<>> expanded;                        // groups whose rows show
  std::string cursor_source;
  std::set<EntryKey> selected;                              // in any group, expanded or not
  std::string message;                                      // shown after the selection count
  std::map<EntryKey, std::optional<core::Slots>> previews;  // reads so far; none = failed
  std::size_t cursor_index = 0;
  bool open = false;
};

// A theme row that can carry the cursor: its group, its index in the group, its entry.
struct VisibleRow {
  std::string source;
  std::size_t index;
  EntryKey key;
  bool operator==(const VisibleRow&) const = default;
};

// What `handle_key` did.
enum class ImportAction {
  Open,
  Close,
  Confirm,
  Toggled,
  SelectedAll,
  Cleared,
  Moved,
  Collapsed,
  Expanded,
  Ignored,
};

// "open", "close", "confirm", "toggled", "selected-all", "cleared", "moved", "collapsed",
// "expanded" or "ignored".
std::string_view action_word(ImportAction action);

// -- Browsing --

// One key: closed, only "i"/"I" open; open, the browser's keys (Enter only answers Confirm).
ImportAction handle_key(ImportState& state, std::string_view key);

// Opens the browser; a cursor without a row goes to the first visible row.
void open_import(ImportState& state);

// The theme rows of every expanded group, in group order.
std::vector<VisibleRow> visible_rows(const ImportState& state);

// The entry under the cursor, if the cursor stands on a row.
std::optional<EntryKey> cursor_id(const ImportState& state);

// The cursor onto visible row `index`, clamped to the last one.
void place(ImportState& state, std::size_t index);

// The cursor one row down (+1) or up (-1), expanding the next or previous group at the edge.
void step(ImportState& state, int direction);

void move_first(ImportState& state);
void move_last(ImportState& state);

// Expands or collapses the cursor's group.
void expand_cursor(ImportState& state);
void collapse_cursor(ImportState& state);

// Collapses a group; the cursor lands on the row that now stands where its row (or the group's
// first row) stood.
void collapse(ImportState& state, std::string_view source);

// Expands a collapsed group, or collapses an expanded one (a click on its header).
void toggle_group(ImportState& state, std::string_view source);

// Selects or deselects the entry under the cursor.
void toggle(ImportState& state);

// Selects every visible row; nothing is deselected.
void select_all_visible(ImportState& state);

// A click on a theme row: expands its group, puts the cursor there and toggles it.
void click_row(ImportState& state, std::string_view source, std::size_t index);

// The colours of an entry, read once per opening; grey when they cannot be read.
core::Slots preview_slots(ImportState& state, const EntryKey& key);

// The colours of the entry under the cursor; grey without a cursor row.
core::Slots cursor_slots(ImportState& state);

// -- Importing --

// One theme to create.
struct ImportPlan {
  EntryKey key;
  std::string name;    // the unique library name
  core::Slots slots;   // the entry's colours
  std::string origin;  // "<format word>:<locator>"
};

// The result of a confirmation.
struct ImportOutcome {
  std::vector<std::string> imported;  // names created, in plan order
  std::string status;                 // for the status line; may be empty
  std::vector<std::string> notes;     // skipped entries and writer failures
  bool operator==(const ImportOutcome&) const = default;
};

// The plans of a confirmation with what was left out.
struct PlanResult {
  std::vector<ImportPlan> plans;
  std::vector<std::string> clashes;  // "already in library: <name>"
  std::vector<std::string> notes;
};

// A library name from a theme name: lower-cased ASCII letters and digits, each run of anything
// else one "-" (none at the start), at most 62 characters; empty when nothing is left.
std::string slugify(std::string_view name);

// The slug, or "theme" when empty, made free in `taken` (lower-case names) with a "-2", "-3"...
// suffix within 64 characters; `taken` gains the answer.
std::string unique_slug(std::string_view slug, std::set<std::string>& taken);

// The slugs made unique among themselves, in order.
std::vector<std::string> batch_unique(const std::vector<std::string>& slugs);

// The plans for the selected entries, ordered by source and name, named uniquely and skipping
// names the library already holds (compared in lower case) and entries without colours.
PlanResult plan_confirm(ImportState& state, const std::vector<std::string>& existing);

// Runs the plans through the writer (an empty writer accepts everything) and sums them up.
ImportOutcome confirm_import(ImportState& state, const std::vector<std::string>& existing,
                             seams::ImportWriter& writer);

}  // namespace tintra::editor::import
