// The import browser's tree of groups and theme rows: keys, cursor, expansion and selection.

#include "editor/imports.hpp"

#include <algorithm>

namespace tintra::editor::import {

namespace {

bool is_source(const ImportState& state, std::string_view source) {
  return std::ranges::find(state.sources, source) != state.sources.end();
}

const std::vector<EntryKey>* group(const ImportState& state, std::string_view source) {
  const auto it = state.entries.find(source);
  return it == state.entries.end() ? nullptr : &it->second;
}

// The position of the cursor's row among the visible rows, if it has one.
std::optional<std::size_t> cursor_position(const ImportState& state,
                                           const std::vector<VisibleRow>& rows) {
  if (!cursor_id(state)) return std::nullopt;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].source == state.cursor_source && rows[i].index == state.cursor_index) return i;
  }
  return std::nullopt;
}

// The group next to the cursor's in display order (+1 after, -1 before), if there is one.
std::optional<std::string> neighbour_group(const ImportState& state, int direction) {
  const auto at = std::ranges::find(state.sources, state.cursor_source);
  if (at == state.sources.end()) return std::nullopt;
  if (direction > 0) {
    if (at + 1 == state.sources.end()) return std::nullopt;
    return *(at + 1);
  }
  if (at == state.sources.begin()) return std::nullopt;
  return *(at - 1);
}

// Steps past the edge of the visible rows into the neighbouring group, expanding it.
void step_into_group(ImportState& state, int direction) {
  const std::optional<std::string> next = neighbour_group(state, direction);
  if (!next) return;
  state.expanded.insert(*next);
  state.cursor_source = *next;
  state.cursor_index = direction > 0 ? 0 : group(state, *next)->size() - 1;
}

void close_import(ImportState& state) {
  state.open = false;
  state.selected.clear();
  state.message.clear();
  state.previews.clear();
}

ImportAction open_key(ImportState& state, std::string_view key) {
  if (key == "i" || key == "I" || key == "\x03" || key == "esc" || key == "escape") {
    close_import(state);
    return ImportAction::Close;
  }
  if (key == "\r" || key == "\n" || key == "enter") return ImportAction::Confirm;
  if (key == " " || key == "space") {
    toggle(state);
    return ImportAction::Toggled;
  }
  if (key == "a") {
    select_all_visible(state);
    return ImportAction::SelectedAll;
  }
  if (key == "n") {
    state.selected.clear();
    return ImportAction::Cleared;
  }
  if (key == "up" || key == "down") {
    step(state, key == "up" ? -1 : +1);
    return ImportAction::Moved;
  }
  if (key == "home" || key == "pageup") {
    move_first(state);
    return ImportAction::Moved;
  }
  if (key == "end" || key == "pagedown") {
    move_last(state);
    return ImportAction::Moved;
  }
  if (key == "left") {
    collapse_cursor(state);
    return ImportAction::Collapsed;
  }
  if (key == "right") {
    expand_cursor(state);
    return ImportAction::Expanded;
  }
  return ImportAction::Ignored;
}

}  // namespace

ImportState::ImportState(const std::vector<std::string>& given,
                         std::unique_ptr<seams::ImportLibrary> lib)
    : library(std::move(lib)) {
  for (const std::string& source : given) {
    if (entries.contains(source)) continue;  // a source named twice is one group
    std::vector<EntryKey> keys;
    const std::vector<seams::ImportEntry> listed =
        library ? library->entries(source) : std::vector<seams::ImportEntry>{};
    for (const seams::ImportEntry& entry : listed) {
      EntryKey key{source, entry.name};
      // A name listed twice keeps its first locator.
      if (!names.emplace(key, entry.name).second) continue;
      locators.emplace(key, entry.locator);
      keys.push_back(std::move(key));
    }
    if (!keys.empty()) sources.push_back(source);
    entries.insert_or_assign(source, std::move(keys));
  }
  if (!sources.empty()) {
    expanded.insert(sources.front());
    cursor_source = sources.front();
  }
}

std::string_view action_word(ImportAction action) {
  switch (action) {
    case ImportAction::Open:
      return "open";
    case ImportAction::Close:
      return "close";
    case ImportAction::Confirm:
      return "confirm";
    case ImportAction::Toggled:
      return "toggled";
    case ImportAction::SelectedAll:
      return "selected-all";
    case ImportAction::Cleared:
      return "cleared";
    case ImportAction::Moved:
      return "moved";
    case ImportAction::Collapsed:
      return "collapsed";
    case ImportAction::Expanded:
      return "expanded";
    case ImportAction::Ignored:
      break;
  }
  return "ignored";
}

ImportAction handle_key(ImportState& state, std::string_view key) {
  if (state.open) return open_key(state, key);
  if (key == "i" || key == "I") {
    open_import(state);
    return ImportAction::Open;
  }
  return ImportAction::Ignored;
}

void open_import(ImportState& state) {
  state.open = true;
  state.message.clear();
  if (!cursor_id(state)) place(state, 0);
}

std::vector<VisibleRow> visible_rows(const ImportState& state) {
  std::vector<VisibleRow> rows;
  for (const std::string& source : state.sources) {
    if (!state.expanded.contains(source)) continue;
    const std::vector<EntryKey>& keys = *group(state, source);
    for (std::size_t i = 0; i < keys.size(); ++i)
      rows.push_back({source, i, keys[i]});
  }
  return rows;
}

std::optional<EntryKey> cursor_id(const ImportState& state) {
  if (!state.expanded.contains(state.cursor_source)) return std::nullopt;
  const std::vector<EntryKey>* keys = group(state, state.cursor_source);
  if (!keys || state.cursor_index >= keys->size()) return std::nullopt;
  return (*keys)[state.cursor_index];
}

void place(ImportState& state, std::size_t index) {
  const std::vector<VisibleRow> rows = visible_rows(state);
  if (rows.empty()) return;
  const VisibleRow& row = rows[std::min(index, rows.size() - 1)];
  state.cursor_source = row.source;
  state.cursor_index = row.index;
}

void step(ImportState& state, int direction) {
  const std::vector<VisibleRow> rows = visible_rows(state);
  if (rows.empty()) return;
  const std::optional<std::size_t> at = cursor_position(state, rows);
  if (!at) {
    place(state, direction > 0 ? 0 : rows.size() - 1);
  } else if (direction > 0 && *at + 1 < rows.size()) {
    place(state, *at + 1);
  } else if (direction < 0 && *at > 0) {
    place(state, *at - 1);
  } else {
    step_into_group(state, direction);
  }
}

void move_first(ImportState& state) {
  place(state, 0);
}

void move_last(ImportState& state) {
  place(state, static_cast<std::size_t>(-1));
}

void expand_cursor(ImportState& state) {
  if (!is_source(state, state.cursor_source) || state.expanded.contains(state.cursor_source))
    return;
  state.expanded.insert(state.cursor_source);
  state.cursor_index = std::min(state.cursor_index, group(state, state.cursor_source)->size() - 1);
}

void collapse_cursor(ImportState& state) {
  collapse(state, state.cursor_source);
}

void collapse(ImportState& state, std::string_view source) {
  const auto found = state.expanded.find(source);
  if (found == state.expanded.end()) return;
  const std::vector<VisibleRow> rows = visible_rows(state);
  std::size_t k = 0;
  const std::optional<std::size_t> at = cursor_position(state, rows);
  if (at && state.cursor_source == source) {
    k = *at;
  } else {
    const auto first = std::ranges::find(rows, source, &VisibleRow::source);
    if (first != rows.end()) k = first - rows.begin();
  }
  state.expanded.erase(found);
  place(state, k);
}

void toggle_group(ImportState& state, std::string_view source) {
  if (!is_source(state, source)) return;
  if (state.expanded.contains(source)) {
    collapse(state, source);
  } else {
    state.expanded.emplace(source);
  }
}

void toggle(ImportState& state) {
  const std::optional<EntryKey> key = cursor_id(state);
  if (!key) return;
  if (!state.selected.erase(*key)) state.selected.insert(*key);
}

void select_all_visible(ImportState& state) {
  for (VisibleRow& row : visible_rows(state))
    state.selected.insert(std::move(row.key));
}

void click_row(ImportState& state, std::string_view source, std::size_t index) {
  const std::vector<EntryKey>* keys = group(state, source);
  if (!is_source(state, source) || !keys || keys->empty()) return;
  state.expanded.emplace(source);
  state.cursor_source = source;
  state.cursor_index = std::min(index, keys->size() - 1);
  toggle(state);
}

core::Slots preview_slots(ImportState& state, const EntryKey& key) {
  if (const auto cached = state.previews.find(key); cached != state.previews.end())
    return cached->second.value_or(core::Slots::grey());
  const auto locator = state.locators.find(key);
  if (locator == state.locators.end() || !state.library) return core::Slots::grey();
  std::optional<core::Slots> read = state.library->read(key.first, locator->second);
  const core::Slots answer = read.value_or(core::Slots::grey());
  state.previews.insert_or_assign(key, std::move(read));
  return answer;
}

core::Slots cursor_slots(ImportState& state) {
  const std::optional<EntryKey> key = cursor_id(state);
  return key ? preview_slots(state, *key) : core::Slots::grey();
}

}  // namespace tintra::editor::import
