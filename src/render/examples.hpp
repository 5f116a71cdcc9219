#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/slots.hpp"
#include "render/cell.hpp"

// Ordinary text in the theme's three colour pairs: plain text, a selection and a cursor.
namespace tintra::render::examples {

// The sentence every example row shows (43 ASCII characters).
inline constexpr std::string_view SENTENCE = "The quick brown fox jumps over the lazy dog";

// The sentence cut by characters into its first `head`, the next `middle` and the rest.
std::array<std::string, 3> split(std::size_t head, std::size_t middle);

// "first/second", the second name without the prefix both share when that prefix ends in "-".
std::string pair_label(std::string_view first, std::string_view second);

// Three rows (background, selection, cursor): gutter, label, then the sentence in the pair's
// colours. With `fit` each row is cut after the last whole word that fits and filled with the
// theme background to exactly `width` columns; below 58 columns the labels shorten.
CellRows example_lines(const core::Slots& slots, bool fit, std::size_t width,
                       std::string_view gutter);

}  // namespace tintra::render::examples
