#pragma once

// Internal to the frame module: the state that the composition of the fixed blocks hands to the
// fitting and assembly. Not part of the render surface.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "render/cell.hpp"
#include "render/frame.hpp"

namespace tintra::render::frame {

// A named block's first row, before row counts are known.
struct Start {
  std::string name;
  std::size_t first;
};

struct Draft {
  Draft(const FrameOpts& opts, const core::Slots& slots);

  // Names a block beginning at the next body row.
  void record(std::string_view name);

  const FrameOpts& opts;
  const core::Slots& slots;
  std::size_t n;  // the gutter's length in characters
  CellRow legend;

  CellRows body;  // header down to the blank row after the last fixed block
  std::vector<Start> starts;
  std::vector<Hit> hits;
  CellRows hint_rows;  // kept apart from the body until the end
  bool has_status = false;
  std::optional<CellRows> top;  // the three top panel rows when the header uses them
  CellRows live;                // examples, diff and code, below the body
};

// The row after the prefix as plain cells.
CellRow prefixed(std::string_view prefix, const CellRow& row);

// The head in the foreground colour, with the subhead in palette-8 when both fit the width
// beside what precedes them: the indented wordmark, or with a banner above only the indent.
CellRow head_label(const Draft& d, bool beside_wordmark);

// `lead` filled out to the wordmark's 12 columns, then one top panel row, cut to the width.
CellRow beside_panel(const Draft& d, CellRow lead, const CellRow& panel_row);

// Gives up rows to the height, adds the live blocks and the banner, and assembles the screen.
FrameOut fit(Draft& d);

}  // namespace tintra::render::frame
