#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cells.hpp"
#include "core/slots.hpp"
#include "editor/imports.hpp"
#include "render/cell.hpp"

// The import browser's dialog (its list column, preview pane, scrollbar and count line) and
// the pieces every popup shares: the dimmed backdrop, the bordered frame and the width rule.
// The dialog is drawn in the colours of the theme under edit; the preview in the candidate's.
namespace tintra::app::dialog {

// The theme background and foreground the backdrop is dimmed with.
struct DimColours {
  cells::Rgb8 background;
  cells::Rgb8 foreground;
};

// The dimming colours of the theme; none when either slot is not a six-digit colour, and then
// nothing is dimmed.
std::optional<DimColours> dim_colours(const core::Slots& slots);

// A cell of the screen behind a popup: a cell on the default background is left alone;
// otherwise its background, and a 24-bit foreground, move 60 % toward the theme background
// (rounded down), and a default foreground becomes the theme foreground.
render::Cell dim_cell(const render::Cell& cell, const DimColours& colours);

// The popup's content width: max(min(avail, 24), min(avail - 2, want)), avail - 2 being 0 below 2.
std::size_t clamp_width(std::size_t want, std::size_t avail);

// A popup's frame: rounded borders in palette-8, the inside on the theme background, no title.
cells::Block dialog_block(const core::Slots& slots);

// One row of the list column: a group header (with `group`) or a theme row (with `key`).
struct ImportColRow {
  render::CellRow cells;
  std::optional<editor::import::EntryKey> key;
  std::optional<std::string> group;
};

// Every group with themes: its header, then its theme rows when it is expanded. Cells empty.
std::vector<ImportColRow> import_column(const editor::import::ImportState& state);

std::size_t import_column_height(const editor::import::ImportState& state);

// The list row of the cursor's theme, if the cursor stands on one.
std::optional<std::size_t> import_cursor_y(const editor::import::ImportState& state);

// The drawn rows of the list from row `offset`, exactly `height` of each list.
struct ImportBody {
  render::CellRows rows;
  std::vector<std::optional<editor::import::EntryKey>> keys;
  std::vector<std::optional<std::string>> groups;
};
ImportBody import_body(const editor::import::ImportState& state, std::size_t width,
                       std::size_t offset, std::size_t height, const core::Slots& slots);

// The candidate's preview, exactly `height` rows: title, swatches, text examples and code, or
// just the title ("no themes found" without one) for the grey placeholder.
render::CellRows import_preview(std::string_view title, const core::Slots& candidate,
                                const core::Slots& slots, std::size_t width, std::size_t height);

// "{n} selected — Enter imports, Esc cancels", then two spaces and the message when there is one.
std::string import_count_text(const editor::import::ImportState& state);

// One row of the scrollbar: a space or a lower block, drawn reversed or not.
struct ScrollMark {
  char32_t ch = U' ';
  bool reversed = false;
  bool operator==(const ScrollMark&) const = default;
};

// The scrollbar of `total` list rows seen `visible` at a time from `offset`, to an eighth of a
// row: one entry per visible row; none at all when everything is visible.
std::vector<std::optional<ScrollMark>> import_scrollbar(std::size_t total, std::size_t visible,
                                                        std::size_t offset);

// Paints a scrollbar mark over the last two list cells (columns width - 2 and width - 1) of a
// drawn row, in palette-8 on the theme background; reversed swaps the two colours.
void apply_import_thumb(cells::Line& line, const ScrollMark& mark, std::size_t width,
                        const core::Slots& slots);

}  // namespace tintra::app::dialog
