#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/cells.hpp"
#include "core/slots.hpp"
#include "render/cell.hpp"

// The shared pieces of the panelled layouts, all in the colours of the theme under edit.
namespace tintra::app::panel {

// A panel's frame: rounded borders in palette-8 on the background, the inside on the background,
// and the title as "─ {title} " over the top border (the title bold in the foreground colour).
cells::Block panel_block(std::string_view title, const core::Slots& slots);

// A button of `width` characters (1 when 0): the label cut to the width (a space when empty),
// centred, bold in selection-foreground on selection-background.
cells::Line button_line(std::string_view label, std::size_t width, const core::Slots& slots);

// The header label of a live section: "Live code", "Live diff", "Interface text", else the name.
std::string_view live_label(std::string_view name);

// "▶" (collapsed) or "▼", a space and the section's label, bold, foreground on background.
render::CellRow live_header_row(std::string_view name, bool collapsed, const core::Slots& slots);

// Whether the live sections collapse; off only when the switch value is exactly "0".
bool collapsible_enabled(const std::optional<std::string>& value);

// Columns of a line: from `first` up to `end`, exclusive.
struct ColumnRange {
  std::size_t first = 0;
  std::size_t end = 0;
  bool operator==(const ColumnRange&) const = default;
};

// The import dialog's button row and where its two buttons lie within it.
struct FooterButtons {
  cells::Line line;
  ColumnRange import;  // columns 1 to 13
  ColumnRange cancel;  // columns 14 to 26
};

// A space, the "Import" button, a space, the "Cancel" button, then background spaces up to at
// least `width` characters (never fewer than 27 in all).
FooterButtons import_footer_buttons(std::size_t width, const core::Slots& slots);

}  // namespace tintra::app::panel
