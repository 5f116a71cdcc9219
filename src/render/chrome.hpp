#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/slots.hpp"
#include "render/cell.hpp"

// Screen furniture drawn in the edited theme's own colours.
namespace tintra::render::chrome {

// One key hint: the key as shown ("^S") and what it does ("save"); lists are shown in order.
struct Hint {
  std::string key;
  std::string description;
  bool operator==(const Hint&) const = default;
};

// The name bold in the foreground colour, then a space and the note in palette-8 when there is
// one.
CellRow title(std::string_view name, const core::Slots& slots, std::string_view note);

// The hints as "key description" packed two spaces apart into rows of at most `width` − 2
// columns (the callers indent each row by two); a hint wider than that stands alone.
CellRows hint_line(std::span<const Hint> pairs, std::size_t width, const core::Slots& slots);

// One packed line with every piece that is a hint coloured: key in palette-11, description in
// palette-14; everything else plain. The characters are those of the line.
CellRow hint_cells(const core::Slots& slots, std::span<const Hint> pairs, std::string_view line);

// "tintra", one letter each in palette-9 to palette-14.
CellRow wordmark(const core::Slots& slots);

// The row with every cell bold.
CellRow chrome_bold(CellRow row);

}  // namespace tintra::render::chrome
