#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/slots.hpp"
#include "render/cell.hpp"
#include "render/frame.hpp"

// The collapsible live sections ("examples", "diff", "sample") as every layout shows them: each
// opens with a clickable header row in place of its first row, and a collapsed one shows only
// that header.
namespace tintra::app::shell {

// The names of the collapsed sections.
using Collapsed = std::set<std::string, std::less<>>;

// A section header among the folded rows.
struct FoldedHeader {
  std::size_t row = 0;  // the output row
  std::string name;
  bool operator==(const FoldedHeader&) const = default;
};

// Rows laid out section by section, and where each input row went.
struct FoldedRows {
  render::CellRows rows;
  std::vector<FoldedHeader> headers;              // in order
  std::vector<std::optional<std::size_t>> shown;  // per input row: its output row, if shown
};

// The rows of `sections`, in the order given and cut at the last input row. With `collapsible`
// set, a live section's first row becomes its header ("▼" or, when collapsed, "▶" and nothing
// more); every other section shows its rows as they are.
FoldedRows fold_sections(const render::CellRows& rows,
                         std::span<const render::frame::Section> sections, bool collapsible,
                         const Collapsed& collapsed, const core::Slots& colours);

// The frame's rows as consecutive sections, top to bottom: a live section where its first row
// starts it (a later section owning a row where ranges overlap), a one-row section with no name
// for every other row.
std::vector<render::frame::Section> tile_sections(std::size_t row_count,
                                                  std::span<const render::frame::Section> sections);

// The hits on input rows that are shown, in their order, moved to their output row plus
// `row_offset` and `column_shift` columns right.
std::vector<render::frame::Hit> shown_hits(std::span<const render::frame::Hit> hits,
                                           const FoldedRows& folded, std::size_t row_offset = 0,
                                           std::size_t column_shift = 0);

// The code rows of the frame's first "sample" section, after its first row, padded to `width`
// where they are shown.
void pad_sample_rows(FoldedRows& folded, std::span<const render::frame::Section> sections,
                     const core::Slots& colours, std::size_t width);

}  // namespace tintra::app::shell
