#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/slots.hpp"
#include "render/cell.hpp"

// Swatches: runs of cells in one slot's colour labelled in contrasting text. A swatch is selected
// when focus is on and its slot index equals the selected index (above 21 reads as 21); it then
// shows ">" and is bold throughout.
namespace tintra::render::palette {

// "BG", "FG", "CC", "CT", "SB", "SF" for the interface slots; any other name unchanged.
std::string_view named_abbr(std::string_view name);

// The text padded with spaces to at least `count` characters; never shortened.
std::string ljust(std::string_view text, std::size_t count);

// The swatch of "palette-<number>": " >12 #rrggbb " (13 wide) with colour, " >12" padded to 6
// without; padded to `width` instead when one is given.
CellRow swatch_cell(const core::Slots& slots, std::size_t number, bool focus, std::size_t selected,
                    bool with_colour, std::optional<std::size_t> width = std::nullopt);

// The swatch of an interface slot: the name padded to 21 (32 wide with or without colour) or
// its abbreviation (13 wide with colour, 4 without).
CellRow named_cell(const core::Slots& slots, std::string_view name, bool focus,
                   std::size_t selected, bool short_label, bool with_colour);

// The sixteen palette swatches in rows of `columns` (0 reads as 1), joined without gaps.
CellRows palette_rows(const core::Slots& slots, std::size_t columns, bool focus,
                      std::size_t selected, bool with_colour,
                      std::optional<std::size_t> width = std::nullopt);

// The six interface swatches in slot order in rows of `columns` (0 reads as 1), two plain spaces
// between them.
CellRows interface_rows(const core::Slots& slots, std::size_t columns, bool focus,
                        std::size_t selected, bool short_label, bool with_colour);

// FG CC SB over BG CT SF: short labels without colour, two plain spaces apart; 16 wide.
CellRows interface_pair_rows(const core::Slots& slots, bool focus, std::size_t selected);

// The two eight-column palette rows without colour, each followed by the gap and the interface
// pair row of the same number.
CellRows palette_interface_rows(const core::Slots& slots, bool focus, std::size_t selected,
                                std::string_view gap);

}  // namespace tintra::render::palette
