#include "render/hsv.hpp"

#include <algorithm>
#include <cmath>

#include "core/text.hpp"

namespace tintra::render::hsv {

namespace {

constexpr std::string_view MARKER = "\u258F";

// A number of whole units right-aligned in three columns, then its unit sign.
std::string value_text(double amount, std::string_view unit) {
  return core::text::fixed(amount, 0, 3) + std::string(unit);
}

std::string to_hex(const core::Rgb& rgb) {
  return core::rgb_to_hex(rgb.red * 255.0, rgb.green * 255.0, rgb.blue * 255.0);
}

// The chip colours of one axis: the other two components of the colour stay fixed.
ChipColour axis_colour(const Hsv& c, std::size_t axis) {
  switch (axis) {
    case 0:
      return [c](double x) { return to_hex(hsv_to_rgb(x, c.sat, c.val)); };
    case 1:
      return [c](double x) { return to_hex(hsv_to_rgb(c.hue, x, c.val)); };
    default:
      return [c](double x) { return to_hex(hsv_to_rgb(c.hue, c.sat, x)); };
  }
}

// The chip that stands nearest a value; a half rounds up. Out-of-range and NaN values land on
// the nearer end instead of overflowing the index.
std::size_t marker_index(double value, std::size_t count) {
  const double last = static_cast<double>(count - 1);
  const double at = std::floor(value * last + 0.5);
  if (!(at > 0.0)) return 0;
  if (at >= last) return count - 1;
  return static_cast<std::size_t>(at);
}

// The readout's (hue, sat, val) chip counts for a width; none below 48 columns.
std::array<std::size_t, 3> chip_counts(std::size_t width) {
  if (width >= 64) return {15, 9, 9};
  if (width >= 56) return {11, 7, 7};
  if (width >= 48) return {7, 5, 5};
  return {0, 0, 0};
}

}  // namespace

Hsv rgb_to_hsv(std::string_view colour) {
  const core::Rgb c = core::hex_to_rgb(colour);
  const double r = c.red / 255.0;
  const double g = c.green / 255.0;
  const double b = c.blue / 255.0;
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  if (max == min) return {0.0, 0.0, max};
  const double d = max - min;
  const double rc = (max - r) / d;
  const double gc = (max - g) / d;
  const double bc = (max - b) / d;
  double h = 0.0;
  if (r == max) {
    h = bc - gc;
  } else if (g == max) {
    h = 2.0 + rc - bc;
  } else {
    h = 4.0 + gc - rc;
  }
  const double hue = std::fmod(std::fmod(h / 6.0, 1.0) + 1.0, 1.0);
  return {hue, d / max, max};
}

core::Rgb hsv_to_rgb(double hue, double sat, double val) {
  if (sat == 0.0) return {val, val, val};
  const double i = std::trunc(hue * 6.0);
  const double f = hue * 6.0 - i;
  const double p = val * (1.0 - sat);
  const double q = val * (1.0 - sat * f);
  const double t = val * (1.0 - sat * (1.0 - f));
  const double wrapped = std::fmod(std::fmod(i, 6.0) + 6.0, 6.0);
  const int sector = std::isfinite(wrapped) ? static_cast<int>(wrapped) : 0;
  switch (sector) {
    case 0:
      return {val, t, p};
    case 1:
      return {q, val, p};
    case 2:
      return {p, val, t};
    case 3:
      return {p, q, val};
    case 4:
      return {t, p, val};
    default:
      return {val, p, q};
  }
}

std::string hsv_text(std::string_view colour) {
  const Hsv c = rgb_to_hsv(colour);
  using core::text::fixed;
  return "hue " + fixed(c.hue * 360.0, 1, 5) + "  sat " + fixed(c.sat * 100.0, 1, 4) + "%  val " +
         fixed(c.val * 100.0, 1, 4) + "%";
}

std::array<Axis, 3> axes(double hue, double sat, double val) {
  return {Axis{"hue", value_text(360.0 * hue, "\u00B0"), hue},
          Axis{"sat", value_text(100.0 * sat, "%"), sat},
          Axis{"val", value_text(100.0 * val, "%"), val}};
}

CellRow chip(std::size_t count, double value, const ChipColour& colour) {
  CellRow row;
  if (count < 2) return row;
  const std::size_t marker = marker_index(value, count);
  const double last = static_cast<double>(count - 1);
  for (std::size_t k = 0; k < count; ++k) {
    const std::string bg = colour(static_cast<double>(k) / last);
    if (k == marker) {
      append(row, painted(MARKER, contrast(bg), bg));
    } else {
      row.emplace_back(U' ', "", bg);
    }
  }
  return row;
}

CellRow readout_row(const core::Slots& slots, const Axis& axis, std::size_t count,
                    const ChipColour& colour) {
  const std::string_view dim = slot_hex(slots, "palette-8");
  CellRow row = painted(axis.label, dim, "");
  append(row, plain(" "));
  append(row, painted(axis.value_text, dim, ""));
  append(row, plain(" "));
  append(row, chip(count, axis.value, colour));
  return row;
}

CellRow hsv_readout(const core::Slots& slots, std::string_view colour, std::size_t width) {
  const auto counts = chip_counts(width);
  CellRow row;
  if (counts[0] == 0) return row;
  const Hsv c = rgb_to_hsv(colour);
  const auto records = axes(c.hue, c.sat, c.val);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) append(row, plain("  "));
    append(row, readout_row(slots, records[i], counts[i], axis_colour(c, i)));
  }
  return row;
}

CellRow hsv_axis(const core::Slots& slots, std::string_view colour, std::size_t axis,
                 std::size_t count) {
  CellRow row;
  if (count < 2) return row;
  const Hsv c = rgb_to_hsv(colour);
  const std::size_t which = std::min<std::size_t>(axis, 2);
  const Axis record = axes(c.hue, c.sat, c.val)[which];
  const std::string_view fg = slot_hex(slots, "foreground");
  row = painted(record.label, fg, "");
  append(row, plain(" "));
  append(row, painted(record.value_text, fg, ""));
  append(row, plain("  "));
  append(row, chip(count, record.value, axis_colour(c, which)));
  return row;
}

}  // namespace tintra::render::hsv
