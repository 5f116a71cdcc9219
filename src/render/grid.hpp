#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "render/cell.hpp"
#include "render/frame.hpp"

// The geometry of the editor's swatch blocks as the current layout draws them, the strip
// above the swatches about the theme and its selected slot, and the side-by-side layout's two
// columns.
namespace tintra::render::grid {

// How the layout of the moment arranges the swatches. Only the two column counts and `fixed`
// steer the arrow keys; the other flags record the swatch style the layout chose. The defaults
// are what a stacked 80-column screen writes.
struct GridDims {
  std::size_t palette_cols = 8;    // columns of the palette block (slots 0-15), at least 1
  std::size_t interface_cols = 2;  // columns of the interface block (slots 16-21), at least 1
  bool palette_hex = false;        // palette swatches show their colour text
  bool fixed = false;              // the side layout's fixed two-column grid is on screen
  bool interface_short = false;    // interface swatches show two-letter abbreviations
  bool interface_hex = true;       // interface swatches show their colour text
  bool operator==(const GridDims&) const = default;
};

// The slot an arrow key ("up", "down", "left", "right") moves the selection to across the
// drawn swatches; any other key leaves the selection where it is. A `sel` above 21 reads as 21.
std::size_t move_slot(std::size_t sel, std::string_view key, const GridDims& grid);

// How the top strip is divided: banner column, label column and right column, side by side.
struct TopLayout {
  std::size_t left;   // banner column: 52, 25 or 12
  std::size_t meta;   // label column
  std::size_t right;  // the rest; the three add up to the strip width
  bool variant;       // the right column's head has two body rows instead of one
  bool operator==(const TopLayout&) const = default;
};

// The head row, body rows and column width of the right column's head.
struct EditorMeta {
  CellRows head;
  CellRows body;
  std::size_t width;
};

// Three rows of a common width.
struct MetaRows {
  CellRows rows;
  std::size_t width;
};

// Whether a switch's value turns its feature off: exactly "0"; absent or any other value leaves
// the feature on.
bool switch_off(std::optional<std::string_view> value);

// The largest display width of the rows; 0 for none.
std::size_t widest_row(const CellRows& rows);

// The row filled with plain spaces to `width` columns; a wider row comes back unchanged.
CellRow pad_visible(CellRow row, std::size_t width);

// The row filled to 12 columns.
CellRow pad_left(CellRow row);

// The prefix, "selected" in bold, the slot name in a 20-character field and its colour text.
CellRow selected_core(const core::Slots& slots, std::string_view name, std::string_view hex,
                      std::string_view prefix);

// A two-column block of the colour, the slot name in a 20-character field and the colour text.
CellRow selected_swatch(const core::Slots& slots, std::string_view name, std::string_view hex);

// The banner column: the big banner when it fits `width`, else the mini banner, else the
// indented one-row wordmark.
CellRows top_left_rows(const core::Slots& slots, std::size_t width);

// The right column's head for the slot `sel`: the name with as much of the end of `extra` as
// fits `width` (the core line's width when none), and the selected swatch and sample in one row
// or, with `variant`, two.
EditorMeta top_editor_meta(std::string_view name, std::string_view extra, const core::Slots& slots,
                           std::size_t sel, std::optional<std::size_t> width, bool variant);

// The division of a strip `width` columns wide, `pad` columns kept on each side of a gap; none
// when the strip does not fit or `top_switch` is "0".
std::optional<TopLayout> top_layout(std::size_t width, std::string_view name,
                                    std::string_view extra, const core::Slots& slots,
                                    std::size_t sel, std::size_t pad,
                                    std::optional<std::string_view> top_switch);

// The head, the "selected" line and the sample with its HSV numbers, all as wide as the widest.
MetaRows top_meta_rows(std::string_view name, std::string_view extra, const core::Slots& slots,
                       std::size_t sel);

// The three meta rows, each followed by one HSV axis filling `width`; none when fewer than 7
// chips fit.
std::optional<CellRows> top_right_panel_rows_split(std::string_view name, std::string_view extra,
                                                   const core::Slots& slots, std::size_t sel,
                                                   std::size_t width);

// The stacked screen's top panel: the split rows when they fit, else (and always when
// `top_new_switch` is "0") the older three rows with a one-row readout.
CellRows top_right_panel_rows(std::string_view name, std::string_view extra,
                              const core::Slots& slots, std::size_t sel, std::size_t width,
                              std::optional<std::string_view> top_new_switch);

// The side layout's swatch column: "Palette", eight rows of slots i and i + 8, a blank row,
// "Interface" and the three interface pairs (two rows each when wide, one when compact): 17 rows
// 48 columns wide, or 14 rows 27 (`with_hex`) or 9 columns wide, on the theme background. When
// `hits` is given, every swatch row adds its two click targets, rows moved by `row_offset`.
CellRows side_left_rows(const core::Slots& slots, bool focus, std::size_t sel,
                        std::vector<frame::Hit>* hits, std::size_t row_offset, bool compact,
                        bool with_hex);

// A 23-column interface swatch of two lines: " >name" over the colour text, bold when selected.
std::array<CellRow, 2> side_named_cell(const core::Slots& slots, std::string_view name, bool focus,
                                       std::size_t sel);

// The side layout's live column, exactly `height` rows of `width` columns on the theme
// background: examples, the live diff when more than six rows remain, and as much live code as
// fits. None below six rows. When `sections` is given, the three blocks are added to it.
std::optional<CellRows> side_live_rows(const core::Slots& slots, std::size_t width,
                                       std::size_t height, std::vector<frame::Section>* sections);

}  // namespace tintra::render::grid
