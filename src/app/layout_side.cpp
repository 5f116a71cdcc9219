#include <algorithm>

#include "app/filler.hpp"
#include "app/panel.hpp"
#include "app/sections.hpp"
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

// Without the top strip the frame's own header and selected rows stand above the panels; none
// when the frame lacks either.
std::optional<render::CellRows> own_top_rows(const editor::state::EditorState& editor,
                                             std::size_t width, std::size_t height,
                                             const Switches& switches) {
  const render::frame::FrameOut probe = render::frame::frame(
      frame_request(editor, "  ", width, height), editor.slots, switches.frame());
  render::CellRows rows;
  std::size_t found = 0;
  for (const render::frame::Section& section : probe.sections) {
    if (section.name != "header" && section.name != "selected") continue;
    ++found;
    for (std::size_t r = section.first;
         r < std::min(section.first + section.count, probe.rows.size()); ++r)
      rows.push_back(probe.rows[r]);
  }
  if (found < 2) return std::nullopt;
  return rows;
}

// The two panels' sizes below a top part `top` rows high: the panels' inside height, the side
// air, the THEME panel's width with its border, the EXAMPLES panel's width with its border and
// its inside width.
struct SideSizes {
  std::size_t live_height;
  std::size_t pad;
  std::size_t theme_width;
  std::size_t live_outer;
  std::size_t live_width;
};
std::optional<SideSizes> side_sizes(const WidthClass& widths, std::size_t width,
                                    std::size_t capped_body, std::size_t top, bool pad_on) {
  const std::size_t L = minus(capped_body, top + 2);
  if (L < MIN_LIVE_ROWS) return std::nullopt;
  const std::size_t pad = pad_on && width > widths.base + PAD_SLACK ? 1 : 0;
  const std::size_t theme_width = widths.base + 2 * pad;
  const std::size_t R = minus(width, theme_width);
  if (R <= 2 * pad + 2) return std::nullopt;
  return SideSizes{L, pad, theme_width, R, R - (2 * pad + 2)};
}

// The THEME panel's rows and its swatch hits on the screen, below a top part `top` rows high;
// none when the grid does not come out at its fixed height.
struct ThemeColumn {
  render::CellRows rows;
  std::vector<render::frame::Hit> hits;
};
std::optional<ThemeColumn> theme_column(const editor::state::EditorState& editor,
                                        const WidthClass& widths, std::size_t top,
                                        std::size_t pad) {
  ThemeColumn column;
  column.rows = render::grid::side_left_rows(editor.slots, true, editor.selected, &column.hits, 0,
                                             widths.compact, widths.labelled);
  if (column.rows.size() != (widths.compact ? COMPACT_THEME_ROWS : WIDE_THEME_ROWS))
    return std::nullopt;
  for (render::frame::Hit& hit : column.hits) {
    hit.row += top + 1;
    hit.x0 += pad + 1;
    hit.x1 += pad + 1;
  }
  return column;
}

}  // namespace

bool Shell::try_side(std::optional<TopCache> top_strip, const WidthClass& widths, std::size_t width,
                     std::size_t capped_body, std::size_t body, bool pad_on,
                     const Switches& switches) {
  const core::Slots& colours = editor.slots;
  std::optional<render::CellRows> top_rows(std::in_place);
  if (!top_strip) top_rows = own_top_rows(editor, width, capped_body, switches);
  if (!top_rows) return false;
  const std::size_t T = top_strip ? top_strip->rows : top_rows->size();
  const std::optional<SideSizes> sizes = side_sizes(widths, width, capped_body, T, pad_on);
  if (!sizes) return false;
  const std::size_t L = sizes->live_height;
  const std::size_t V = sizes->live_width;

  std::vector<render::frame::Section> sections;
  const std::optional<render::CellRows> live =
      render::grid::side_live_rows(colours, V, L, &sections);
  if (!live) return false;
  std::optional<ThemeColumn> theme = theme_column(editor, widths, T, sizes->pad);
  if (!theme || T + L + 2 > body) return false;
  const FoldedRows folded = fold_sections(
      *live, sections, panel::collapsible_enabled(switches.collapsible), collapsed, colours);

  const std::size_t content_x = widths.base + 1 + 3 * sizes->pad;
  for (const FoldedHeader& header : folded.headers)
    section_rows.push_back(
        SectionRow{cut16(T + 1 + header.row), cut16(content_x), cut16(content_x + V), header.name});
  for (render::CellRow& row : *top_rows)
    row = render::floor::backdrop(row, colours, width);
  editor.grid = render::grid::GridDims{2, 2, true, true, false, true};
  hits = std::move(theme->hits);
  stat_blocks = sections.size() + 2;
  stat_widest = width;
  top = std::move(top_strip);
  side = SideCache{
      cells::render_rows(*top_rows, colours),
      cells::render_rows(backed_rows(theme->rows, widths.column, sizes->pad, L, colours), colours),
      cells::render_rows(backed_rows(folded.rows, V, sizes->pad, L, colours), colours),
      sizes->pad,
      cells::make_rect(0, T, sizes->theme_width, L + 2),
      cells::make_rect(sizes->theme_width, T, sizes->live_outer, L + 2),
      widths.column,
      V,
      widths.compact};
  mode = Mode::Side;
  body_lines.clear();
  return true;
}

}  // namespace tintra::app::shell
