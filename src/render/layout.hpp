#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "render/cell.hpp"

namespace tintra::render::layout {

// Columns one character takes: 1 below U+00A0, else its ordinary (not East-Asian-ambiguous)
// Unicode width: 0 for combining and other zero-width characters, 2 for wide ones.
std::size_t char_width(char32_t ch);

// Columns of a text, escape sequences counting nothing.
std::size_t visible(std::string_view text);

// Columns of a row of cells.
std::size_t row_width(const CellRow& row);

// The start of the text cut at the width (the character that reaches the width stays), without
// escape sequences.
std::string clip(std::string_view text, std::size_t width);

// Copies of the leading cells up to the width (the cell that reaches the width stays).
CellRow clip_row(const CellRow& row, std::size_t width);

// Words packed greedily into lines of at most `width` columns, `sep` between words of a line; a
// word wider than the width stands alone on its line.
std::vector<std::string> pack(std::vector<std::string> words, std::size_t width,
                              std::string_view sep);

}  // namespace tintra::render::layout
