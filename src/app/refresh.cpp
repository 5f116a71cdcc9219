#include <algorithm>
#include <map>

#include "app/debug.hpp"
#include "app/filler.hpp"
#include "app/footer.hpp"
#include "app/shell.hpp"
#include "app/sizes.hpp"
#include "render/floor.hpp"

namespace tintra::app::shell {

namespace {

constexpr std::size_t MAX_AREA_WIDTH = 160;
constexpr std::size_t MAX_AREA_HEIGHT = 50;
constexpr std::size_t FOOTER_MIN_HEIGHT = 13;
constexpr std::size_t MIN_STACKED_WIDTH = 42;
constexpr std::size_t MIN_STACKED_HEIGHT = 17;
constexpr std::size_t MIN_PADDED_WIDTH = 44;

// Section name to row count, a later entry of a name replacing an earlier one.
std::map<std::string, std::size_t, std::less<>> section_counts(const StackedPlan& plan) {
  std::map<std::string, std::size_t, std::less<>> counts;
  for (const render::frame::Section& section : plan.frame_sections)
    counts.insert_or_assign(section.name, section.count);
  return counts;
}

}  // namespace

bool pad_keeps_content(const StackedPlan& unpadded, const StackedPlan& padded) {
  const bool own_top_u = unpadded.top_height != unpadded.frame_top;
  const bool own_top_p = padded.top_height != padded.frame_top;
  if (own_top_u != own_top_p) return false;
  const auto u = section_counts(unpadded);
  const auto p = section_counts(padded);
  if (u.size() != p.size()) return false;
  for (const auto& [name, count] : u) {
    const auto it = p.find(name);
    if (it == p.end() || it->second < count) return false;
  }
  return true;
}

void Shell::refresh() {
  refresh(screen_switches);
}

void Shell::refresh(const Switches& switches) {
  const std::size_t W = width;
  const std::size_t H = height;
  const core::Slots colours = editor.slots;

  footer_lines.clear();
  if (W >= render::floor::MIN_WIDTH && H >= FOOTER_MIN_HEIGHT) {
    const auto hints = render::frame::editor_hints(editor.undo.size());
    footer_lines.push_back(footer::bar_line_single(hints, editor.status, W, colours));
  }
  // Without the key hints a status such as the quit warning must still be read: it is drawn over
  // the last row. The layouts keep the whole height, so the screen below the footer's height
  // shows the same editor with or without a status.
  status_line.reset();
  if (footer_lines.empty() && !editor.status.empty() && H > 0)
    status_line = footer::bar_line_single({}, editor.status, W, colours);
  const std::size_t F = footer_lines.size();
  const std::size_t B = minus(H, F);

  mode = Mode::Bare;
  top.reset();
  stacked.reset();
  side.reset();
  hits.clear();
  stat_blocks = 0;
  stat_widest = 0;
  section_rows.clear();
  body_lines.clear();

  const bool capped = !switched_off(switches.panel_limits);
  const std::size_t w = capped ? std::min(W, MAX_AREA_WIDTH) : W;
  const std::size_t h = capped ? std::min(H, MAX_AREA_HEIGHT) : H;
  const std::size_t b = minus(h, F);
  const bool panels = !switched_off(switches.panels);

  if (W < render::floor::MIN_WIDTH || H < render::floor::MIN_HEIGHT) {
    if (B > 0)
      body_lines.push_back(
          cells::Line{render::plain(render::row_text(render::floor::too_small_frame(W))), ""});
  } else if (!panels) {
    refresh_bare(W, B, switches);
  } else {
    mount_panels(w, b, B, switches);
  }

  while (body_lines.size() < B)
    body_lines.push_back(blank_line(W, colours));

  popup.reset();
  popup_lines.clear();
  refresh_popups();

  debug::redraw(trace, W, H, body_lines.size(), stat_blocks, editor.selected, stat_widest);
}

void Shell::mount_panels(std::size_t w, std::size_t b, std::size_t B, const Switches& switches) {
  const bool pad = !switched_off(switches.panel_pad);
  std::optional<TopCache> strip = build_top(w, w >= MIN_PADDED_WIDTH && pad ? 1 : 0, switches);
  if (try_side(std::move(strip), width_class(w), w, b, B, pad, switches)) return;

  // Stacked panels need the real terminal to hold them; below that the bare column is used.
  if (width < MIN_STACKED_WIDTH || height < MIN_STACKED_HEIGHT) {
    refresh_bare(width, B, switches);
    return;
  }
  std::optional<StackedPlan> unpadded = lay_stacked(w, b, 0, switches);
  if (!unpadded) {
    refresh_bare(width, B, switches);
    return;
  }
  if (w < MIN_PADDED_WIDTH || !pad) {
    mount_stacked(std::move(*unpadded), w, B, switches);
    return;
  }
  std::optional<StackedPlan> padded = lay_stacked(w, b, 1, switches);
  if (padded && pad_keeps_content(*unpadded, *padded)) {
    mount_stacked(std::move(*padded), w, B, switches);
  } else {
    mount_stacked(std::move(*unpadded), w, B, switches);
  }
}

}  // namespace tintra::app::shell
