#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/cell.hpp"

namespace tintra::term {

// The cells of one screen, row by row. A character two columns wide sits in its own cell and
// covers the next one, which holds a blank in the same colours and is never sent to the
// terminal; a character without width takes no cell at all.
class Buffer {
 public:
  Buffer() = default;
  // Every cell a space in the terminal's default colours.
  Buffer(std::uint16_t width, std::uint16_t height);

  std::uint16_t width() const { return width_; }
  std::uint16_t height() const { return height_; }

  const render::Cell& at(std::uint16_t x, std::uint16_t y) const { return cells_[index(x, y)]; }

  // Puts the cell at (x, y) and answers the columns it took: 0 outside the buffer or for a
  // character without width, 2 for a wide character (its right neighbour becomes a blank in
  // its colours), else 1. A wide character in the last column does not fit: a blank in its
  // colours takes its place.
  std::size_t set(std::uint16_t x, std::uint16_t y, const render::Cell& cell);

  // The cells of a row from (x, y) on, while they fit in `limit` columns and the buffer;
  // answers the columns filled.
  std::size_t put_row(std::uint16_t x, std::uint16_t y, const render::CellRow& row,
                      std::size_t limit);

  // Every cell a space in the terminal's default colours again.
  void clear();

  // The given size with every cell a space in the default colours, keeping the storage.
  void reset(std::uint16_t width, std::uint16_t height);

  bool operator==(const Buffer&) const = default;

 private:
  std::size_t index(std::uint16_t x, std::uint16_t y) const { return std::size_t(y) * width_ + x; }

  std::uint16_t width_ = 0;
  std::uint16_t height_ = 0;
  std::vector<render::Cell> cells_;
};

}  // namespace tintra::term
