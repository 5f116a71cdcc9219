#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/slots.hpp"
#include "render/cell.hpp"

namespace tintra::render::hsv {

// Hue in [0, 1) (a full turn is 1), saturation and value in [0, 1].
struct Hsv {
  double hue;
  double sat;
  double val;
  bool operator==(const Hsv&) const = default;
};

// One axis of a readout: "hue", "sat" or "val", its value text (always 4 columns: a number right
// aligned in three, then "°" or "%") and the fraction the axis shows.
struct Axis {
  std::string label;
  std::string value_text;
  double value;
  bool operator==(const Axis&) const = default;
};

// The colour of a chip at a position in [0, 1] along one axis.
using ChipColour = std::function<std::string(double)>;

// HSV of a colour string.
Hsv rgb_to_hsv(std::string_view colour);

// Channels in [0, 1] of a hue, saturation and value; a hue of exactly 1 wraps to 0.
core::Rgb hsv_to_rgb(double hue, double sat, double val);

// "hue {:5.1}  sat {:4.1}%  val {:4.1}%" of the colour: degrees and percents with one decimal,
// an exact half rounding to even.
std::string hsv_text(std::string_view colour);

// The three axis records hue, sat, val in this order.
std::array<Axis, 3> axes(double hue, double sat, double val);

// `count` one-column chips from position 0 to 1, the marker "▏" on the chip nearest `value`;
// fewer than 2 chips give an empty row.
CellRow chip(std::size_t count, double value, const ChipColour& colour);

// One axis of the one-row readout: label, value text and chips; 9 + `count` columns.
CellRow readout_row(const core::Slots& slots, const Axis& axis, std::size_t count,
                    const ChipColour& colour);

// All three axes of the colour in one row of 48, 56 or 64 columns by the width; empty below 48.
CellRow hsv_readout(const core::Slots& slots, std::string_view colour, std::size_t width);

// One axis of the colour (0 hue, 1 sat, 2 and above val) with `count` chips; `count` + 10
// columns, empty below 2 chips.
CellRow hsv_axis(const core::Slots& slots, std::string_view colour, std::size_t axis,
                 std::size_t count);

}  // namespace tintra::render::hsv
