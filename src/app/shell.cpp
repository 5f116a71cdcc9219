#include "app/shell.hpp"

#include <algorithm>

namespace tintra::app::shell {

Shell::Shell(editor::state::EditorState editor_state, editor::import::ImportState import_state,
             std::optional<editor::seams::ImportWriter> writer)
    : editor(std::move(editor_state)),
      import(std::move(import_state)),
      import_writer(std::move(writer)) {}

render::frame::FrameOpts frame_request(const editor::state::EditorState& state,
                                       std::string_view gutter, std::size_t width,
                                       std::size_t height) {
  render::frame::FrameOpts opts;
  opts.head = editor::state::head_label(state);
  if (state.theme_name) opts.subhead = state.target;
  opts.status = state.status;
  opts.gutter = std::string(gutter);
  opts.selected = state.selected;
  opts.undo_depth = state.undo.size();
  opts.width = width;
  opts.height = height;
  opts.hints = false;
  opts.banner = render::frame::BannerMode::Auto;
  return opts;
}

void follow_frame_grid(render::grid::GridDims& grid, std::size_t inner) {
  grid.palette_cols = inner >= 48 ? 8 : (inner >= 24 ? 4 : 1);
  grid.interface_cols = inner >= 28 ? 2 : 1;
  grid.fixed = false;
}

WidthClass width_class(std::size_t width) {
  if (width >= 100) return WidthClass{50, 48, false, true};
  if (width >= 80) return WidthClass{29, 27, true, true};
  return WidthClass{11, 9, true, false};
}

TopAreas top_areas(const TopCache& cache) {
  const cells::Rect right = cells::make_rect(cache.right_x, 0, cache.right_width, cache.rows);
  return TopAreas{cells::make_rect(cache.left_x, 0, cache.left_width, cache.rows),
                  cells::make_rect(cache.middle_x, 0, cache.middle_width, cache.rows), right,
                  cells::inner(right)};
}

}  // namespace tintra::app::shell
