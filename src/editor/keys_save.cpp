// Saving and applying the buffer through the session's writers, and the overrides dialog that
// follows a push into a configuration whose own colour lines hide the theme.

#include <fmt/format.h>

#include <string>
#include <utility>

#include "editor/keys.hpp"

namespace tintra::editor::keys {

namespace {

// Until one save has succeeded, every attempt first copies the configuration it may rewrite.
void backup_before_save(state::EditorState& state) {
  if (!state.backup_path || state.saved_once) return;
  state.backup_made = state.backup_hook ? state.backup_hook(*state.backup_path) : false;
}

// The push target's problem, if it has one.
std::optional<std::string> target_problem(state::EditorState& state) {
  if (!state.ensure_target) return std::nullopt;
  return state.ensure_target(state.theme_name, state.push_label, state.target);
}

// The buffer becomes the baseline, except where the writer could not write it; only a save that
// wrote something counts as one.
void take_saved(state::EditorState& state, const seams::WriteOutcome& outcome) {
  core::Slots saved = state.slots;
  for (const std::string& slot : outcome.unwritten) {
    const std::size_t index = state::slot_index(slot);
    saved[index] = state.saved[index];
  }
  state.saved = std::move(saved);
  state.saved_once = state.saved_once || outcome.wrote;
}

void take_outcome(state::EditorState& state, const seams::WriteOutcome& outcome,
                  std::string_view word) {
  state.status = outcome.message.empty() ? std::string(word) : outcome.message;
  if (outcome.overrides) open_overrides(state, outcome.overrides->path, outcome.overrides->keys);
}

}  // namespace

void save_state(state::EditorState& state) {
  backup_before_save(state);
  if (const auto problem = target_problem(state)) {
    state.status = fmt::format("write failed: {}", *problem);
    return;
  }
  const auto written = state.save_writer(state.theme_name, state.target, state.slots);
  if (!written) {
    state.status = fmt::format("write failed: {}", written.error());
    return;
  }
  take_saved(state, *written);
  take_outcome(state, *written, "saved");
}

void apply_state(state::EditorState& state) {
  if (const auto problem = target_problem(state)) {
    state.status = fmt::format("apply failed: {}", *problem);
    return;
  }
  if (!state.apply_writer) {
    state.status = "nothing to apply";
    return;
  }
  const auto applied = state.apply_writer(state.theme_name, state.target, state.slots);
  if (!applied) {
    state.status = fmt::format("apply failed: {}", applied.error());
    return;
  }
  take_outcome(state, *applied, "applied");
}

void open_overrides(state::EditorState& state, std::string_view path,
                    const std::vector<std::string>& keys) {
  if (path.empty() || keys.empty() || state.setup_cursor || state.theme_list || state.overrides)
    return;
  state.overrides = state::OverridesState{std::string(path), keys};
  state.overrides_cursor = 1;
  state.esc_armed = false;
}

void overrides_keep(state::EditorState& state) {
  if (!state.overrides) return;
  state.status = fmt::format("kept {} override(s) in {} - theme stays shadowed",
                             state.overrides->keys.size(), state.overrides->path);
  state.overrides.reset();
}

void overrides_delete(state::EditorState& state) {
  if (!state.overrides) return;
  const state::OverridesState dialog = std::move(*state.overrides);
  state.overrides.reset();
  if (!state.delete_overrides) {
    state.status = "cannot delete overrides here";
    return;
  }
  const auto deleted = state.delete_overrides(dialog.path);
  if (!deleted) {
    state.status = fmt::format("delete failed: {}", deleted.error());
  } else if (!deleted->empty()) {
    state.status = *deleted;
  } else {
    state.status = fmt::format("removed {} override(s) from {} - theme now shows",
                               dialog.keys.size(), dialog.path);
  }
}

}  // namespace tintra::editor::keys
