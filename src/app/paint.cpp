#include "app/paint.hpp"

#include <algorithm>
#include <optional>

#include "app/import_dialog.hpp"
#include "render/layout.hpp"

namespace tintra::app::paint {

cells::Rect clip(const term::Buffer& frame, const cells::Rect& area) {
  cells::Rect out = area;
  out.x = std::min(area.x, frame.width());
  out.y = std::min(area.y, frame.height());
  out.width = static_cast<std::uint16_t>(std::min<std::size_t>(area.width, frame.width() - out.x));
  out.height =
      static_cast<std::uint16_t>(std::min<std::size_t>(area.height, frame.height() - out.y));
  return out;
}

void draw_lines(term::Buffer& frame, const cells::Rect& area, const cells::Lines& lines) {
  const cells::Rect box = clip(frame, area);
  for (std::size_t i = 0; i < lines.size() && i < box.height; ++i) {
    const cells::Line& line = lines[i];
    const auto y = static_cast<std::uint16_t>(box.y + i);
    std::size_t used = 0;
    for (render::Cell cell : line.cells) {
      if (used + render::layout::char_width(cell.ch) > box.width) break;
      if (cell.bg.empty()) cell.bg = line.background;
      used += frame.set(static_cast<std::uint16_t>(box.x + used), y, cell);
    }
    if (line.background.empty()) continue;
    for (std::size_t x = used; x < box.width; ++x)
      frame.set(static_cast<std::uint16_t>(box.x + x), y, render::Cell(U' ', "", line.background));
  }
}

namespace {

// Rewrites every cell of the rectangle. A wide character rewritten rewrites the blank it covers
// in the same colours; stepping over that blank keeps the character whole.
template <typename Change>
void recolour(term::Buffer& frame, const cells::Rect& area, Change change) {
  const cells::Rect box = clip(frame, area);
  for (std::uint16_t y = box.y; y < std::size_t(box.y) + box.height; ++y) {
    for (std::size_t x = box.x; x < std::size_t(box.x) + box.width; ++x) {
      const auto column = static_cast<std::uint16_t>(x);
      if (frame.set(column, y, change(frame.at(column, y))) == 2) ++x;
    }
  }
}

}  // namespace

void fill(term::Buffer& frame, const cells::Rect& area, render::Colour background) {
  recolour(frame, area, [&](render::Cell cell) {
    cell.bg = background;
    return cell;
  });
}

void dim(term::Buffer& frame, const cells::Rect& area, const core::Slots& colours) {
  const std::optional<dialog::DimColours> dimming = dialog::dim_colours(colours);
  if (!dimming) return;
  recolour(frame, area, [&](const render::Cell& cell) { return dialog::dim_cell(cell, *dimming); });
}

void draw_block(term::Buffer& frame, const cells::Rect& area, const cells::Block& block) {
  const cells::Rect box = clip(frame, area);
  // A block cut by the frame's edge shows no border there: it is built one cell larger than the
  // part that shows, so its far corners fall outside.
  const std::size_t width = area.width > box.width ? box.width + 1u : area.width;
  const std::size_t height = area.height > box.height ? box.height + 1u : area.height;
  const render::CellRows rows = cells::block_rows(block, width, height);
  for (std::size_t i = 0; i < box.height; ++i)
    frame.put_row(box.x, static_cast<std::uint16_t>(box.y + i), rows[i], box.width);
}

}  // namespace tintra::app::paint
