#include <algorithm>

#include "app/filler.hpp"
#include "app/panel.hpp"
#include "app/shell.hpp"
#include "app/sizes.hpp"
#include "render/layout.hpp"
#include "render/sample.hpp"

namespace tintra::app::shell {

namespace {

constexpr std::size_t GUTTER = 2;

}  // namespace

void Shell::refresh_bare(std::size_t width, std::size_t height, const Switches& switches) {
  const core::Slots& slots = editor.slots;

  // The arrow keys follow the frame's swatch thresholds, the gutter counted.
  editor.grid.palette_cols = width >= GUTTER + 48 ? 8 : (width >= GUTTER + 24 ? 4 : 1);
  editor.grid.interface_cols = width >= GUTTER + 28 ? 2 : 1;
  editor.grid.fixed = false;

  const render::frame::FrameOut out =
      render::frame::frame(frame_request(editor, "  ", width, height), slots, switches.frame());
  const std::size_t n = out.rows.size();

  // The section that shows each row; a later section wins where ranges overlap.
  std::vector<std::optional<std::size_t>> owner(n);
  for (std::size_t s = 0; s < out.sections.size(); ++s) {
    const render::frame::Section& section = out.sections[s];
    for (std::size_t r = section.first; r < std::min(section.first + section.count, n); ++r)
      owner[r] = s;
  }

  const bool collapsible = panel::collapsible_enabled(switches.collapsible);
  render::CellRows emitted;
  std::vector<std::optional<std::size_t>> shown(n);
  for (std::size_t r = 0; r < n;) {
    if (collapsible && owner[r]) {
      const render::frame::Section& section = out.sections[*owner[r]];
      if (is_live_section(section.name) && r == section.first) {
        const bool folded = collapsed.contains(section.name);
        section_rows.push_back(SectionRow{cut16(emitted.size()), 0, cut16(width), section.name});
        emitted.push_back(panel::live_header_row(section.name, folded, slots));
        const std::size_t end = std::min(section.first + section.count, n);
        for (std::size_t k = r + 1; k < end && !folded; ++k) {
          shown[k] = emitted.size();
          emitted.push_back(out.rows[k]);
        }
        r = std::max(end, r + 1);
        continue;
      }
    }
    shown[r] = emitted.size();
    emitted.push_back(out.rows[r]);
    ++r;
  }

  hits.clear();
  for (const render::frame::Hit& hit : out.hits) {
    if (hit.row >= n || !shown[hit.row]) continue;
    hits.push_back(render::frame::Hit{*shown[hit.row], hit.x0, hit.x1, hit.slot});
  }

  stat_widest = 0;
  for (const render::CellRow& row : emitted)
    stat_widest = std::max(stat_widest, render::layout::row_width(row));
  stat_blocks = out.sections.size();

  const auto sample = std::ranges::find_if(
      out.sections, [](const render::frame::Section& s) { return s.name == "sample"; });
  if (sample != out.sections.end()) {
    for (std::size_t r = sample->first + 1; r < std::min(sample->first + sample->count, n); ++r)
      if (shown[r])
        emitted[*shown[r]] = render::sample::pad_code_row(emitted[*shown[r]], slots, width);
  }

  body_lines = cells::render_rows(emitted, slots);
  pad_lines(body_lines, cells::hex_color(render::slot_hex(slots, "background")), width);
  mode = Mode::Bare;
}

}  // namespace tintra::app::shell
