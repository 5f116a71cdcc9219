#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/slots.hpp"
#include "render/cell.hpp"

// A fixed hunk of a unified diff, drawn in the theme's colours for removed and added lines.
namespace tintra::render::diff {

// Five rows: the hunk header and four body lines, each behind the gutter; cut to `width`
// columns when one is given.
CellRows diff_lines(const core::Slots& slots, std::optional<std::size_t> width,
                    std::string_view gutter);

}  // namespace tintra::render::diff
