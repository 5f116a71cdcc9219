#pragma once

#include <cstddef>

#include "core/slots.hpp"
#include "render/cell.hpp"

namespace tintra::render::floor {

// The smallest screen the editor draws; anything smaller shows `too_small_frame` alone.
inline constexpr std::size_t MIN_WIDTH = 40;
inline constexpr std::size_t MIN_HEIGHT = 12;

// "terminal too small — need 40x12" centred in `width` columns and cut to them; uncoloured.
CellRow too_small_frame(std::size_t width);

// The row cut to `width`, its default backgrounds turned into the theme background and filled
// out to `width` with background blanks.
CellRow backdrop(const CellRow& row, const core::Slots& slots, std::size_t width);

}  // namespace tintra::render::floor
