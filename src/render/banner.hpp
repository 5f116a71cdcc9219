#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "render/cell.hpp"

// The program's name in block letters, each letter in its own palette colour: a big banner of
// solid faces with a box-drawing drop shadow, and a mini banner of half blocks.
namespace tintra::render::banner {

// One drawn cell of a banner: its colour, weight and character.
struct Mark {
  std::string colour;
  bool bold = false;
  char32_t ch = U' ';
};

// Rows of cells, each empty or holding a mark.
using Grid = std::vector<std::vector<std::optional<Mark>>>;

// Columns of the big banner, from its faces and shadows; at most 50.
std::size_t banner_width();

// Columns of the mini banner.
inline constexpr std::size_t MINI_WIDTH = 23;

// The big banner's six rows; none when `fit` is set and `width` is below `banner_width()`.
// `colour`, a slot name, paints every face when given; shadows keep their own slots.
CellRows banner_lines(const core::Slots& slots, bool fit, std::size_t width,
                      std::optional<std::string_view> colour);

// The mini banner's three rows; none when `fit` is set and `width` is below `MINI_WIDTH`.
CellRows mini_banner_lines(const core::Slots& slots, bool fit, std::size_t width);

// One row per grid row, each ending at its last mark; cut to `width` columns when `fit` is set.
CellRows paint_cells(const Grid& grid, bool fit, std::size_t width);

}  // namespace tintra::render::banner
