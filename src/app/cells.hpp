#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "render/cell.hpp"

// The full-screen view's drawing vocabulary: terminal colours, styled lines, screen rectangles
// and bordered blocks, all built from cells so that drawing only copies cells into the screen.
namespace tintra::app::cells {

// A 24-bit terminal colour; an absent colour is the terminal's default.
struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb8&) const = default;
};
using Colour = std::optional<Rgb8>;

// The colour a slot text stands for: "#" (any number of them) and six hex digits of either
// case; anything else, the empty text included, is the terminal's default.
Colour hex_color(std::string_view text);

// "" for the default colour, else "#rrggbb" in lower case.
std::string colour_text(const Colour& colour);

// The colour as cells carry it, and back.
render::Colour cell_colour(const Colour& colour);
Colour rgb8(render::Colour colour);

// A styled line as the screen shows it. Every cell is one span of one character whose colours
// are already resolved; past the last cell the row shows `background` (the line's own style;
// the default colour leaves the terminal's).
struct Line {
  render::CellRow cells;
  render::Colour background;
  bool operator==(const Line&) const = default;
};
using Lines = std::vector<Line>;

// The display width of a line: the sum of its characters' widths.
std::size_t line_width(const Line& line);

// The characters of a line as one text.
std::string line_text(const Line& line);

// A cell as drawn: its own colours resolved, an empty background replaced by the fallback, bold
// when forced or already bold.
render::Cell span_for(const render::Cell& cell, render::Colour fallback_bg, bool force_bold);

// Appends one cell per character of the text in the colours given as slot texts (resolved
// as `hex_color` reads them; "" is the default colour).
void append_text(render::CellRow& row, std::string_view text, render::Colour fg, render::Colour bg,
                 bool bold);

// A line without cells whose own style is the theme background.
Line background_line(const core::Slots& slots);

// A row of cells as a line on the theme background; every run of the wordmark's six colours
// (palette-9 to palette-14 in order) is drawn bold.
Line line_for(const render::CellRow& row, const core::Slots& slots);

// `line_for` of every row, in order.
Lines render_rows(const render::CellRows& rows, const core::Slots& slots);

// A screen rectangle in character cells.
struct Rect {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  bool operator==(const Rect&) const = default;
};

// The rectangle at (x, y), its right and bottom edges cut at 65535 (a corner past 65535 gives an
// empty rectangle there).
Rect make_rect(std::size_t x, std::size_t y, std::size_t width, std::size_t height);

// One cell in from each edge; empty when the rectangle is narrower or lower than 2.
Rect inner(const Rect& area);

// Whether the cell (column, row) lies in the rectangle.
bool contains(const Rect& area, std::size_t column, std::size_t row);

// A box with all four rounded borders and its inside filled.
struct Block {
  render::Colour border_fg;  // colours of the border strokes
  render::Colour border_bg;
  render::Colour fill_bg;  // background of the inside
  render::CellRow title;   // drawn over the top border from its second column; may be empty
  bool operator==(const Block&) const = default;
};

// The rounded border set: top-left, top-right, bottom-left, bottom-right, left, right, top,
// bottom.
inline constexpr char32_t BORDER_SET[8] = {U'╭', U'╮', U'╰', U'╯', U'│', U'│', U'─', U'─'};

// The block as `height` rows of `width` cells: the border around, the title over the top border
// (cut before the right corner) and blank cells inside.
render::CellRows block_rows(const Block& block, std::size_t width, std::size_t height);

}  // namespace tintra::app::cells
