#include <fmt/format.h>

#include "app/debug.hpp"
#include "app/import_dialog.hpp"
#include "app/paint.hpp"
#include "app/panel.hpp"
#include "app/shell.hpp"
#include "term/buffer.hpp"

namespace tintra::app::shell {

namespace {

render::Colour theme_background(const core::Slots& colours) {
  return cells::cell_colour(cells::hex_color(render::slot_hex(colours, "background")));
}

// A titled panel and its lines inside the border.
void draw_panel(term::Buffer& frame, std::string_view title, const cells::Rect& area,
                const cells::Lines& lines, const core::Slots& colours) {
  paint::draw_block(frame, area, panel::panel_block(title, colours));
  paint::draw_lines(frame, cells::inner(area), lines);
}

}  // namespace

void Shell::set_size(std::uint16_t columns, std::uint16_t rows) {
  if (columns == width && rows == height) return;
  width = columns;
  height = rows;
  debug::emit(trace, fmt::format("resize to {}x{}", columns, rows));
}

void Shell::render_top(term::Buffer& frame, const TopCache& cache, const core::Slots& colours) {
  const TopAreas areas = top_areas(cache);
  paint::draw_lines(frame, areas.left, cache.left_lines);
  paint::draw_lines(frame, areas.middle, cache.middle_lines);
  paint::draw_block(frame, areas.right, panel::panel_block("EDITOR", colours));
  paint::draw_lines(frame, areas.right_inner, cache.right_lines);
}

void Shell::render(term::Buffer& frame) {
  const std::uint16_t columns = frame.width();
  const std::uint16_t rows = frame.height();
  // A size change can reach the draw before its resize event has been handled.
  if (columns != width || rows != height) {
    set_size(columns, rows);
    refresh();
  }
  const std::size_t footer = footer_lines.size();
  const auto body = static_cast<std::uint16_t>(rows > footer ? rows - footer : 0);
  render_body(frame, cells::Rect{0, 0, columns, body});
  if (footer > 0)
    paint::draw_lines(frame, cells::make_rect(0, body, columns, footer), footer_lines);
  // An open popup shows the status in its own footer.
  if (status_line && !popup && rows > 0)
    paint::draw_lines(frame, cells::make_rect(0, rows - 1, columns, 1), cells::Lines{*status_line});
  render_popup(frame);
}

void Shell::render_body(term::Buffer& frame, const cells::Rect& body_area) const {
  const core::Slots& colours = editor.slots;
  // The top strip, or else the layout's own header rows.
  const auto draw_top = [&](const cells::Lines* own_top) {
    if (top) {
      render_top(frame, *top, colours);
    } else if (own_top != nullptr && !own_top->empty()) {
      paint::draw_lines(frame, cells::make_rect(0, 0, body_area.width, own_top->size()), *own_top);
    }
  };
  switch (mode) {
    case Mode::Bare:
      paint::draw_lines(frame, body_area, body_lines);
      break;
    case Mode::Stacked:
      paint::fill(frame, body_area, theme_background(colours));
      draw_top(stacked ? &stacked->top_lines : nullptr);
      if (stacked && !stacked->theme_lines.empty())
        draw_panel(frame, "THEME", stacked->theme_area, stacked->theme_lines, colours);
      if (stacked && !stacked->examples_lines.empty())
        draw_panel(frame, "EXAMPLES", stacked->examples_area, stacked->examples_lines, colours);
      break;
    case Mode::Side:
      paint::fill(frame, body_area, theme_background(colours));
      draw_top(side ? &side->top_lines : nullptr);
      if (side) {
        draw_panel(frame, "THEME", side->theme_area, side->theme_lines, colours);
        draw_panel(frame, "EXAMPLES", side->live_area, side->live_lines, colours);
      }
      break;
  }
}

void Shell::render_popup(term::Buffer& frame) const {
  if (!popup) return;
  // The popup lies over a dimmed copy of the whole screen, footer included.
  const cells::Rect screen{0, 0, frame.width(), frame.height()};
  paint::dim(frame, screen, editor.slots);
  if (popup->bare) {
    paint::draw_lines(frame, screen, popup_lines);
    return;
  }
  const std::size_t n = popup_lines.size();
  paint::draw_block(frame, cells::make_rect(popup->x, popup->y, popup->width + 2, n + 2),
                    dialog::dialog_block(editor.slots));
  paint::draw_lines(frame, cells::make_rect(popup->x + 1, popup->y + 1, popup->width, n),
                    popup_lines);
}

}  // namespace tintra::app::shell
