#include <algorithm>

#include "app/filler.hpp"
#include "app/panel.hpp"
#include "app/shell.hpp"
#include "app/sizes.hpp"
#include "render/floor.hpp"
#include "render/grid.hpp"

namespace tintra::app::shell {

namespace {

constexpr std::size_t MIN_LIVE_ROWS = 17;
constexpr std::size_t WIDE_THEME_ROWS = 17;
constexpr std::size_t COMPACT_THEME_ROWS = 14;
constexpr std::size_t PAD_SLACK = 6;

// The rows backed to `width`, given their side air, then filled or cut to `count` rows.
render::CellRows panel_rows(const render::CellRows& rows, std::size_t width, std::size_t air,
                            std::size_t count, const core::Slots& colours) {
  render::CellRows out;
  for (const render::CellRow& row : rows)
    out.push_back(with_side_air(render::floor::backdrop(row, colours, width), air, colours));
  while (out.size() < count)
    out.push_back(with_side_air(render::floor::backdrop({}, colours, width), air, colours));
  out.resize(count);
  return out;
}

}  // namespace

bool Shell::try_side(std::optional<TopCache> top_strip, const WidthClass& widths, std::size_t width,
                     std::size_t capped_body, std::size_t body, bool pad_on,
                     const Switches& switches) {
  const core::Slots& colours = editor.slots;

  // The top part: the strip, or the frame's own header and selected rows.
  render::CellRows top_rows;
  std::size_t T = 0;
  if (top_strip) {
    T = top_strip->rows;
  } else {
    const render::frame::FrameOut probe = render::frame::frame(
        frame_request(editor, "  ", width, capped_body), colours, switches.frame());
    std::size_t found = 0;
    for (const render::frame::Section& section : probe.sections) {
      if (section.name != "header" && section.name != "selected") continue;
      ++found;
      for (std::size_t r = section.first;
           r < std::min(section.first + section.count, probe.rows.size()); ++r)
        top_rows.push_back(probe.rows[r]);
    }
    if (found < 2) return false;
    T = top_rows.size();
  }

  const std::size_t L = minus(capped_body, T + 2);
  if (L < MIN_LIVE_ROWS) return false;

  const std::size_t pad = pad_on && width > widths.base + PAD_SLACK ? 1 : 0;
  const std::size_t theme_width = widths.base + 2 * pad;
  const std::size_t R = minus(width, theme_width);
  if (R <= 2 * pad + 2) return false;
  const std::size_t V = R - (2 * pad + 2);

  std::vector<render::frame::Section> sections;
  const std::optional<render::CellRows> live =
      render::grid::side_live_rows(colours, V, L, &sections);
  if (!live) return false;

  std::vector<render::frame::Hit> swatch_hits;
  const render::CellRows left = render::grid::side_left_rows(
      colours, true, editor.selected, &swatch_hits, 0, widths.compact, widths.labelled);
  if (left.size() != (widths.compact ? COMPACT_THEME_ROWS : WIDE_THEME_ROWS)) return false;
  for (render::frame::Hit& hit : swatch_hits) {
    hit.row += T + 1;
    hit.x0 += pad + 1;
    hit.x1 += pad + 1;
  }

  const bool collapsible = panel::collapsible_enabled(switches.collapsible);
  const std::size_t content_x = widths.base + 1 + 3 * pad;
  render::CellRows live_rows;
  std::vector<SectionRow> headers;
  for (const render::frame::Section& section : sections) {
    const std::size_t end = std::min(section.first + section.count, live->size());
    if (collapsible && is_live_section(section.name)) {
      const bool folded = collapsed.contains(section.name);
      headers.push_back(SectionRow{cut16(T + 1 + live_rows.size()), cut16(content_x),
                                   cut16(content_x + V), section.name});
      live_rows.push_back(panel::live_header_row(section.name, folded, colours));
      for (std::size_t r = section.first + 1; r < end && !folded; ++r)
        live_rows.push_back((*live)[r]);
    } else {
      for (std::size_t r = section.first; r < end; ++r)
        live_rows.push_back((*live)[r]);
    }
  }

  const render::CellRows theme_cells = panel_rows(left, widths.column, pad, L, colours);
  const render::CellRows live_cells = panel_rows(live_rows, V, pad, L, colours);
  for (render::CellRow& row : top_rows)
    row = render::floor::backdrop(row, colours, width);

  if (T + L + 2 > body) return false;

  editor.grid = render::grid::GridDims{2, 2, true, true, false, true};
  hits = std::move(swatch_hits);
  section_rows.insert(section_rows.end(), headers.begin(), headers.end());
  stat_blocks = sections.size() + 2;
  stat_widest = width;
  top = std::move(top_strip);
  side = SideCache{cells::render_rows(top_rows, colours),
                   cells::render_rows(theme_cells, colours),
                   cells::render_rows(live_cells, colours),
                   pad,
                   cells::make_rect(0, T, theme_width, L + 2),
                   cells::make_rect(theme_width, T, R, L + 2),
                   widths.column,
                   V,
                   widths.compact};
  mode = Mode::Side;
  body_lines.clear();
  return true;
}

}  // namespace tintra::app::shell
