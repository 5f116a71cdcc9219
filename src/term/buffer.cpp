#include "term/buffer.hpp"

#include <algorithm>

#include "render/layout.hpp"

namespace tintra::term {
namespace {

render::Cell blank_like(const render::Cell& cell) {
  render::Cell blank(U' ', cell.fg, cell.bg);
  blank.bold = cell.bold;
  return blank;
}

}  // namespace

Buffer::Buffer(std::uint16_t width, std::uint16_t height)
    : width_(width), height_(height), cells_(std::size_t(width) * height) {}

std::size_t Buffer::set(std::uint16_t x, std::uint16_t y, const render::Cell& cell) {
  if (x >= width_ || y >= height_) return 0;
  const std::size_t columns = render::layout::char_width(cell.ch);
  if (columns == 0) return 0;
  // A wide character whose right half this cell was cannot stay whole: it becomes a blank.
  if (x > 0) {
    render::Cell& left = cells_[index(x - 1, y)];
    if (render::layout::char_width(left.ch) == 2) left = blank_like(left);
  }
  render::Cell& here = cells_[index(x, y)];
  here = cell;
  if (columns == 1) return 1;
  const render::Cell blank = blank_like(cell);
  if (x + 1 >= width_) {
    here = blank;
    return 1;
  }
  cells_[index(x + 1, y)] = blank;
  return 2;
}

std::size_t Buffer::put_row(std::uint16_t x, std::uint16_t y, const render::CellRow& row,
                            std::size_t limit) {
  if (x >= width_ || y >= height_) return 0;
  const std::size_t room = std::min<std::size_t>(limit, width_ - x);
  std::size_t used = 0;
  for (const render::Cell& cell : row) {
    const std::size_t columns = render::layout::char_width(cell.ch);
    if (used + columns > room) break;
    used += set(static_cast<std::uint16_t>(x + used), y, cell);
  }
  return used;
}

void Buffer::clear() {
  std::fill(cells_.begin(), cells_.end(), render::Cell());
}

void Buffer::reset(std::uint16_t width, std::uint16_t height) {
  width_ = width;
  height_ = height;
  cells_.assign(std::size_t(width) * height, render::Cell());
}

}  // namespace tintra::term
