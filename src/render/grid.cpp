#include "render/grid.hpp"

#include <algorithm>
#include <optional>

#include "core/slots.hpp"

namespace tintra::render::grid {

namespace {

constexpr std::size_t PALETTE_COUNT = 16;
constexpr std::size_t LAST_SLOT = core::SLOT_COUNT - 1;

enum class Arrow { Up, Down, Left, Right };

std::optional<Arrow> arrow_of(std::string_view key) {
  if (key == "up") return Arrow::Up;
  if (key == "down") return Arrow::Down;
  if (key == "left") return Arrow::Left;
  if (key == "right") return Arrow::Right;
  return std::nullopt;
}

// The side layout: palette 0-7 | 8-15 in two columns over the pairs 16|17, 18|19, 20|21.
std::size_t move_fixed(std::size_t s, Arrow arrow) {
  if (s < PALETTE_COUNT) {
    switch (arrow) {
      case Arrow::Up:
        return s == 0 || s == 8 ? s : s - 1;
      case Arrow::Down:
        return s == 7 ? 16 : s == 15 ? 17 : s + 1;
      case Arrow::Left:
        return s >= 8 ? s - 8 : s;
      case Arrow::Right:
        return s < 8 ? s + 8 : s;
    }
  }
  switch (arrow) {
    case Arrow::Up:
      return s >= 18 ? s - 2 : s == 16 ? 7 : 15;
    case Arrow::Down:
      return s < 20 ? s + 2 : s;
    case Arrow::Left:
      return s & ~std::size_t{1};
    case Arrow::Right:
      return s | 1;
  }
  return s;
}

// One row-major block of slots. Column counts of zero read as one, and a count that leaves a
// short last row keeps every move inside the block or the block it crosses into.
struct Block {
  std::size_t base;
  std::size_t count;
  std::size_t cols;

  Block(std::size_t b, std::size_t n, std::size_t c)
      : base(b), count(n), cols(std::max(c, std::size_t{1})) {}
  std::size_t rows() const { return (count + cols - 1) / cols; }
  std::size_t last() const { return base + count - 1; }
  // The slot at a row and column, held inside the block.
  std::size_t at(std::size_t row, std::size_t col) const {
    return std::min(base + row * cols + std::min(col, cols - 1), last());
  }
};

std::size_t move_row_major(std::size_t s, Arrow arrow, const GridDims& grid) {
  const Block palette(0, PALETTE_COUNT, grid.palette_cols);
  const Block interface(PALETTE_COUNT, core::SLOT_COUNT - PALETTE_COUNT, grid.interface_cols);
  const bool in_palette = s < PALETTE_COUNT;
  const Block& block = in_palette ? palette : interface;
  const std::size_t row = (s - block.base) / block.cols;
  const std::size_t col = (s - block.base) % block.cols;
  switch (arrow) {
    case Arrow::Left:
      return col > 0 ? s - 1 : s;
    case Arrow::Right:
      return col + 1 < block.cols && s < block.last() ? s + 1 : s;
    case Arrow::Up:
      if (row > 0) return s - block.cols;
      return in_palette ? s : palette.at(palette.rows() - 1, col);
    case Arrow::Down:
      if (row + 1 < block.rows()) return std::min(s + block.cols, block.last());
      return in_palette ? interface.at(0, col) : s;
  }
  return s;
}

}  // namespace

std::size_t move_slot(std::size_t sel, std::string_view key, const GridDims& grid) {
  const std::size_t s = std::min(sel, LAST_SLOT);
  const auto arrow = arrow_of(key);
  if (!arrow) return s;
  return grid.fixed ? move_fixed(s, *arrow) : move_row_major(s, *arrow, grid);
}

}  // namespace tintra::render::grid
