#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "render/cell.hpp"

// The show preview is printed once as text with 24-bit colour sequences; these turn cells and
// colours into that text.
namespace tintra::cli {

// The three channels of a colour text (blanks and leading "#" dropped); black when unreadable.
std::array<unsigned char, 3> rgb(std::string_view colour);

// A row of cells as text: one escape group per run of equal style, each styled run closed by a
// reset, trailing spaces dropped. Terminal control characters are written as U+FFFD.
std::string paint_ansi(const render::CellRow& row);

// A chip: the label padded to `width` characters, on the colour, in black or white for contrast;
// channels as `rgb` reads them. Terminal control characters of the label are written as U+FFFD.
std::string swatch(std::string_view label, std::string_view colour, std::size_t width);

// The text cut after `width` visible characters; escape sequences, later ones included, stay.
std::string clip(std::string_view text, std::size_t width);

}  // namespace tintra::cli
