#pragma once

#include <cstddef>

#include "app/cells.hpp"
#include "core/slots.hpp"
#include "render/cell.hpp"

// Filler lines and cells of every layout, always on the theme background.
namespace tintra::app::shell {

// One span of max(width, 1) background spaces in the default foreground, on a background line.
cells::Line blank_line(std::size_t width, const core::Slots& colours);

// The row with `air` background spaces added on each side; unchanged with air 0.
render::CellRow with_side_air(render::CellRow row, std::size_t air, const core::Slots& colours);

// The rows each backed to `width` columns of background and given their side air, then filled
// with such blank rows or cut to exactly `count` rows.
render::CellRows backed_rows(const render::CellRows& rows, std::size_t width, std::size_t air,
                             std::size_t count, const core::Slots& colours);

// Each line widened with spaces on `background` to at least `width` columns (never cut), its
// own style then set to that background.
void pad_lines(cells::Lines& lines, const cells::Colour& background, std::size_t width);

}  // namespace tintra::app::shell
