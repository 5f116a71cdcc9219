#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"

namespace tintra::render {

// A cell's colour: the terminal's default, a 24-bit colour, or unreadable, held as one number so
// that cells copy and compare without touching text. It is made from, and compares with, colour
// texts: "" is the default; six hex digits of either case after any number of "#" are that
// colour; any other text is unreadable (what draws it decides how: the screen shows the default,
// a printed preview black). As text it is "", "#rrggbb" in lower case, or "?".
class Colour {
 public:
  constexpr Colour() = default;
  template <typename Text>
  requires std::convertible_to<const Text&, std::string_view> Colour(const Text& text)
      : value_(parse(std::string_view(text))) {}  // NOLINT: implicit

  static constexpr Colour rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Colour c;
    c.value_ = SET | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue;
    return c;
  }

  // Whether this is the terminal's default colour.
  constexpr bool empty() const { return value_ == 0; }
  // Whether this is a 24-bit colour; the channels of any other are 0.
  constexpr bool is_rgb() const { return (value_ & SET) != 0; }
  constexpr std::uint8_t red() const { return std::uint8_t(value_ >> 16); }
  constexpr std::uint8_t green() const { return std::uint8_t(value_ >> 8); }
  constexpr std::uint8_t blue() const { return std::uint8_t(value_); }

  // "" or "#rrggbb".
  std::string text() const;
  operator std::string() const { return text(); }  // NOLINT: implicit

  bool operator==(const Colour&) const = default;
  template <typename Text>
  requires std::convertible_to<const Text&, std::string_view>
  friend bool operator==(const Colour& colour, const Text& text) { return colour == Colour(text); }

 private:
  static constexpr std::uint32_t SET = 1u << 24;
  static constexpr std::uint32_t UNREADABLE = 1u << 25;
  static std::uint32_t parse(std::string_view text);

  std::uint32_t value_ = 0;  // 0 for the default, UNREADABLE, or SET and the channels
};

// One character cell.
struct Cell {
  char32_t ch = U' ';
  Colour fg;
  Colour bg;
  bool bold = false;
  // Shown in reverse video where the screen has no colours (NO_COLOR): a cell that stands out
  // only by its colours, already chosen for the coloured screen, stays visible without them.
  bool standout = false;

  Cell() = default;
  Cell(char32_t c, Colour foreground, Colour background) : ch(c), fg(foreground), bg(background) {}
  bool operator==(const Cell&) const = default;
};

// One terminal line, left to right; its width is the sum of its characters' column widths.
using CellRow = std::vector<Cell>;
// Rows top to bottom: the result of every view.
using CellRows = std::vector<CellRow>;

// One uncoloured cell per Unicode scalar value of the text.
CellRow plain(std::string_view text);

// One cell per Unicode scalar value with the given colours.
CellRow painted(std::string_view text, Colour fg, Colour bg);

// The colour of a slot by exact name; GREY for any other name. Never fails.
std::string_view slot_hex(const core::Slots& slots, std::string_view name);

// "#000000" or "#ffffff" for text drawn on the colour, by its luminance (above 140 is black).
std::string_view contrast(std::string_view colour);

// The debug form naming the four fields in order.
std::string debug_string(const Cell& cell);

// Appends the cells of `tail` to `row`.
void append(CellRow& row, const CellRow& tail);

// The characters of a row as UTF-8 text (colours dropped); handy for tests and logs.
std::string row_text(const CellRow& row);

}  // namespace tintra::render
