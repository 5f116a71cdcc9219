#pragma once

#include <cstddef>
#include <string_view>

// The geometry of the editor's swatch blocks as the current layout draws them.
namespace tintra::render::grid {

// How the layout of the moment arranges the swatches. Only the two column counts and `fixed`
// steer the arrow keys; the other flags record the swatch style the layout chose. The defaults
// are what a stacked 80-column screen writes.
struct GridDims {
  std::size_t palette_cols = 8;    // columns of the palette block (slots 0-15), at least 1
  std::size_t interface_cols = 2;  // columns of the interface block (slots 16-21), at least 1
  bool palette_hex = false;        // palette swatches show their colour text
  bool fixed = false;              // the side layout's fixed two-column grid is on screen
  bool interface_short = false;    // interface swatches show two-letter abbreviations
  bool interface_hex = true;       // interface swatches show their colour text
  bool operator==(const GridDims&) const = default;
};

// The slot an arrow key ("up", "down", "left", "right") moves the selection to across the
// drawn swatches; any other key leaves the selection where it is. A `sel` above 21 reads as 21.
std::size_t move_slot(std::size_t sel, std::string_view key, const GridDims& grid);

}  // namespace tintra::render::grid
