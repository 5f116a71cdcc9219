#include <algorithm>

#include "app/filler.hpp"
#include "app/panel.hpp"
#include "app/sections.hpp"
#include "app/shell.hpp"
#include "app/sizes.hpp"
#include "render/grid.hpp"

namespace tintra::app::shell {

namespace {

constexpr std::size_t GUTTER = 2;

}  // namespace

void Shell::refresh_bare(std::size_t width, std::size_t height, const Switches& switches) {
  const core::Slots& slots = editor.slots;

  follow_frame_grid(editor.grid, minus(width, GUTTER));

  const render::frame::FrameOut out =
      render::frame::frame(frame_request(editor, "  ", width, height), slots, switches.frame());
  FoldedRows folded =
      fold_sections(out.rows, tile_sections(out.rows.size(), out.sections),
                    panel::collapsible_enabled(switches.collapsible), collapsed, slots);
  // The debug line counts the rows as the frame made them, before the code rows are padded.
  stat_widest = render::grid::widest_row(folded.rows);
  stat_blocks = out.sections.size();
  pad_sample_rows(folded, out.sections, slots, width);

  for (const FoldedHeader& header : folded.headers)
    section_rows.push_back(SectionRow{cut16(header.row), 0, cut16(width), header.name});
  hits = shown_hits(out.hits, folded);
  body_lines = cells::render_rows(folded.rows, slots);
  pad_lines(body_lines, cells::hex_color(render::slot_hex(slots, "background")), width);
  mode = Mode::Bare;
}

}  // namespace tintra::app::shell
