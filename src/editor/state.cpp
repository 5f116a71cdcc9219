#include "editor/state.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/error.hpp"

namespace tintra::editor::state {

EditorState::EditorState(core::Slots colours, seams::SaveWriter writer)
    : slots(colours), saved(colours), save_writer(std::move(writer)) {
  present.fill(true);
}

bool EditorState::dirty() const {
  return slots != saved;
}

std::optional<std::string> EditorState::slot_value(std::string_view name) const {
  const std::size_t index = slot_index(name);
  if (!present[index]) return std::nullopt;
  return slots[index];
}

std::optional<PickerFrame> EditorState::picker_frame() const {
  if (!theme_list) return std::nullopt;
  const bool listed =
      theme_name && std::ranges::find(*theme_list, *theme_name) != theme_list->end();
  return PickerFrame{*theme_list, theme_cursor, listed ? *theme_name : std::string()};
}

Overlay current_overlay(const EditorState& state) {
  if (state.no_theme_cursor)
    return state.bundled_cursor ? Overlay::BundledPicker : Overlay::NoTheme;
  if (state.setup_cursor) return state.name_entry ? Overlay::NameEntry : Overlay::Setup;
  if (state.overrides) return Overlay::Overrides;
  if (state.theme_list) return Overlay::Themes;
  return Overlay::None;
}

std::size_t slot_index(std::string_view name) {
  const std::optional<std::size_t> index = core::find_slot(name);
  if (!index) core::broken_invariant("tintra-editor: unknown slot " + core::debug_quote(name));
  return *index;
}

bool is_hex(std::string_view text) {
  return core::is_colour_text(text);
}

std::string normalize_hex(std::string_view text) {
  return core::normalize_colour_text(text);
}

bool enter_setup(EditorState& state) {
  if (state.setup_cursor) return true;
  if (current_overlay(state) != Overlay::None) return false;
  if (!state.library || !state.library->names().empty()) return false;
  state.setup_cursor = 0;
  state.status.clear();
  return true;
}

std::optional<Adjust> adjust_of(std::string_view key) {
  if (key.size() != 1) return std::nullopt;
  switch (key[0]) {
    case 'w':
      return Adjust{'h', -1};
    case 'e':
      return Adjust{'h', +1};
    case 's':
    case 'H':
      return Adjust{'s', -1};
    case 'd':
    case 'L':
      return Adjust{'s', +1};
    case 'x':
      return Adjust{'v', -1};
    case 'c':
      return Adjust{'v', +1};
    default:
      return std::nullopt;
  }
}

std::string head_label(const EditorState& state) {
  if (!state.theme_name) return "direct:" + state.target;
  std::string label = *state.theme_name;
  if (state.dirty()) label += " \u25CF";
  if (!state.push_label.empty()) label += " " + state.push_label;
  return label;
}

Subject top_subject(const EditorState& state, std::string_view head_label) {
  constexpr std::string_view DIRECT = "direct:";
  if (!state.theme_name && head_label.starts_with(DIRECT))
    return {"direct", std::string(head_label.substr(DIRECT.size()))};
  return {std::string(head_label), state.theme_name ? state.target : ""};
}

SessionReport report_session(const EditorState& state, const std::vector<std::string>& push_log,
                             const std::vector<std::string>& library_log,
                             const DirectWrites& direct) {
  SessionReport report;
  std::vector<std::string>& lines = report.lines;
  const std::optional<std::string> refused =
      direct.refused ? std::optional(fmt::format("  not saved: {}", *direct.refused))
                     : std::nullopt;
  if (state.saved_once && state.theme_name) {
    lines.push_back(fmt::format("  saved theme {}  {}", *state.theme_name, state.target));
    lines.emplace_back();
  } else if (state.saved_once) {
    if (direct.written.empty()) lines.push_back(fmt::format("  saved {}", state.target));
    for (const std::string& file : direct.written)
      lines.push_back(fmt::format("  saved {}", file));
    std::vector<std::string> backups = direct.backups;
    if (state.backup_made && state.backup_path) {
      std::string own = fmt::format("{}.tintra.bak", *state.backup_path);
      if (std::ranges::find(backups, own) == backups.end()) backups.insert(backups.begin(), own);
    }
    for (const std::string& backup : backups)
      lines.push_back(fmt::format("  backup of the pre-save state: {}", backup));
    if (refused && state.dirty()) lines.push_back(*refused);
    lines.emplace_back("  reload your terminal to see the change\n");
  } else if (state.dirty()) {
    // A save that failed after its backups were taken leaves them: the user is told where.
    for (const std::string& backup : direct.backups)
      lines.push_back(fmt::format("  backup of the pre-save state: {}", backup));
    if (refused) lines.push_back(*refused);
    lines.emplace_back("  nothing saved - the buffer was discarded\n");
  } else if (state.created) {
    lines.push_back(fmt::format("  created theme {}  {}", *state.created, state.target));
    lines.emplace_back("  Ctrl+S saves it to the terminal\n");
  } else {
    lines.emplace_back("  no changes\n");
  }
  report.notes = push_log;
  report.notes.insert(report.notes.end(), library_log.begin(), library_log.end());
  report.notes.insert(report.notes.end(), direct.held.begin(), direct.held.end());
  return report;
}

}  // namespace tintra::editor::state
