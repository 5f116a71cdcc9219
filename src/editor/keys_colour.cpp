// Changing one colour at a time: HSV nudges, typed hex values, undo, revert and the step size.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "core/text.hpp"
#include "editor/keys.hpp"
#include "render/hsv.hpp"

namespace tintra::editor::keys {

namespace {

constexpr double HUE_STEP = 1.0 / 360.0;  // one degree
constexpr double LEVEL_STEP = 0.02;       // saturation and value, per unit of step

constexpr std::array<std::uint32_t, 3> STEPS = {1, 5, 20};

// The fraction wrapped into [0, 1): the remainder keeps the sign of its dividend.
double wrap(double x) {
  return std::fmod(std::fmod(x, 1.0) + 1.0, 1.0);
}

std::string nudged(const std::string& colour, char channel, int sign, std::uint32_t step) {
  render::hsv::Hsv hsv = render::hsv::rgb_to_hsv(colour);
  const double t = static_cast<double>(step);
  switch (channel) {
    case 'h':
      hsv.hue = wrap(hsv.hue + sign * HUE_STEP * t);
      break;
    case 's':
      hsv.sat = std::clamp(hsv.sat + sign * LEVEL_STEP * t, 0.0, 1.0);
      break;
    default:
      hsv.val = std::clamp(hsv.val + sign * LEVEL_STEP * t, 0.0, 1.0);
      break;
  }
  const core::Rgb rgb = render::hsv::hsv_to_rgb(hsv.hue, hsv.sat, hsv.val);
  return core::rgb_to_hex(rgb.red * 255.0, rgb.green * 255.0, rgb.blue * 255.0);
}

// Records the slot's old value, then writes the new one.
void change(state::EditorState& state, std::size_t index, std::string value) {
  const std::string_view name = core::SLOT_NAMES[index];
  state.undo.push_back({std::string(name), state.slots[index]});
  state.slots[index] = std::move(value);
}

}  // namespace

void adjust(state::EditorState& state, char channel, int sign) {
  const std::size_t index = state.selected;
  if (index >= core::SLOT_COUNT || !state.present[index]) return;
  // A value that is no colour cannot be converted; leaving it alone beats stopping the session.
  if (!state::is_hex(state.slots[index])) return;
  change(state, index, nudged(state.slots[index], channel, sign, state.step));
}

void prompt(state::EditorState& state) {
  if (!state.hex_prompter || state.selected >= core::SLOT_COUNT) return;
  const std::string_view name = core::SLOT_NAMES[state.selected];
  const std::optional<std::string> answer =
      state.hex_prompter(fmt::format("  new hex for {}: ", name));
  if (!answer) return;
  const std::string_view text = core::text::trim(*answer);
  if (!state::is_hex(text)) {
    state.status = "not a valid 6-digit hex - ignored";
    return;
  }
  if (!state.present[state.selected]) return;
  const std::string value = state::normalize_hex(text);
  change(state, state.selected, value);
  state.status = fmt::format("{} = {}", name, value);
}

void undo_last(state::EditorState& state) {
  if (state.undo.empty()) return;
  state::UndoEntry entry = std::move(state.undo.back());
  state.undo.pop_back();
  if (entry.buffer) {
    state.slots = std::move(*entry.buffer);
    state.status = "undid revert";
    return;
  }
  state.slots.set(entry.slot, std::move(entry.previous));
  state.status = fmt::format("undid {}", entry.slot);
}

void revert(state::EditorState& state) {
  const std::string_view reverted =
      state.saved_once ? "reverted to last save" : "reverted to start";
  if (!state.dirty()) {
    state.undo.clear();
    state.status = reverted;
    return;
  }
  // One key sits beside the nudge keys: the edits it drops stay one undo away, and the entries
  // below stay valid because undoing the revert brings back the very buffer they were made on.
  state.undo.push_back({.slot = "", .previous = "", .buffer = state.slots});
  state.slots = state.saved;
  state.status = fmt::format("{} - u brings the edits back", reverted);
}

void cycle_step(state::EditorState& state) {
  const auto at = std::ranges::find(STEPS, state.step);
  state.step = at == STEPS.end() ? STEPS[1] : STEPS[(at - STEPS.begin() + 1) % STEPS.size()];
  state.status = fmt::format("step size x{}", state.step);
}

}  // namespace tintra::editor::keys
