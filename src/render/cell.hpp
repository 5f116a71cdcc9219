#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"

namespace tintra::render {

// One character cell. Colours are "" for the terminal's default or a colour string; the cell
// stores whatever it is given.
struct Cell {
  char32_t ch = U' ';
  std::string fg;
  std::string bg;
  bool bold = false;
  // Shown in reverse video where the screen has no colours (NO_COLOR): a cell that stands out
  // only by its colours, already chosen for the coloured screen, stays visible without them.
  bool standout = false;

  Cell() = default;
  Cell(char32_t c, std::string_view foreground, std::string_view background)
      : ch(c), fg(foreground), bg(background) {}
  bool operator==(const Cell&) const = default;
};

// One terminal line, left to right; its width is the sum of its characters' column widths.
using CellRow = std::vector<Cell>;
// Rows top to bottom: the result of every view.
using CellRows = std::vector<CellRow>;

// One uncoloured cell per Unicode scalar value of the text.
CellRow plain(std::string_view text);

// One cell per Unicode scalar value with the given colours.
CellRow painted(std::string_view text, std::string_view fg, std::string_view bg);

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
