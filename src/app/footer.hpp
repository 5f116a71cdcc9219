#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cells.hpp"
#include "core/slots.hpp"
#include "render/cell.hpp"
#include "render/chrome.hpp"

// The key-hint bar at the foot of the screen and of every popup: hints ("key label") and a tail
// text, folded over at most two rows. Widths here are counted in characters.
namespace tintra::app::footer {

using Hint = render::chrome::Hint;

// One row of the bar.
struct FooterFold {
  std::vector<Hint> hints;
  std::optional<std::string> tail;
  bool operator==(const FooterFold&) const = default;
};

// The hints spread greedily over a first row of at most `width` characters (the first hint
// always joins it) and an overflow row; the tail goes last, on a row of its own when it does not
// fit after the first row. The second row is not measured.
std::vector<FooterFold> fold_footer(std::span<const Hint> hints, std::string_view tail,
                                    std::size_t width);

// One row drawn: keys bold in palette-11, labels in palette-14, the tail bold in the foreground,
// two spaces between the pieces, filled with spaces up to `width`; never cut.
cells::Line bar_line(const FooterFold& fold, std::size_t width, const core::Slots& slots);

// `fold_footer`, then `bar_line` of each fold at the same width.
cells::Lines bar_lines(std::span<const Hint> hints, std::string_view tail, std::size_t width,
                       const core::Slots& slots);

// The hints and the tail on one row, filled up to `width` characters. A tail keeps its place: the
// hints from the right give way, each whole, until it fits after them; only a tail that does
// not fit on its own is cut, as is a row of hints without a tail.
cells::Line bar_line_single(std::span<const Hint> hints, std::string_view tail, std::size_t width,
                            const core::Slots& slots);

// The characters of a cell row as one text.
using render::row_text;

}  // namespace tintra::app::footer
