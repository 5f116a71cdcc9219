#include "app/sections.hpp"

#include <algorithm>

#include "app/panel.hpp"
#include "app/sizes.hpp"
#include "render/sample.hpp"

namespace tintra::app::shell {

namespace {

// The input rows first up to end, cut at the last row, appended with their place recorded.
void show_rows(FoldedRows& out, const render::CellRows& rows, std::size_t first, std::size_t end) {
  for (std::size_t r = first; r < std::min(end, rows.size()); ++r) {
    out.shown[r] = out.rows.size();
    out.rows.push_back(rows[r]);
  }
}

}  // namespace

FoldedRows fold_sections(const render::CellRows& rows,
                         std::span<const render::frame::Section> sections, bool collapsible,
                         const Collapsed& collapsed, const core::Slots& colours) {
  FoldedRows out;
  out.shown.resize(rows.size());
  for (const render::frame::Section& section : sections) {
    const std::size_t end = section.first + section.count;
    if (!collapsible || !is_live_section(section.name)) {
      show_rows(out, rows, section.first, end);
      continue;
    }
    const bool folded = collapsed.contains(section.name);
    out.headers.push_back(FoldedHeader{out.rows.size(), section.name});
    out.rows.push_back(panel::live_header_row(section.name, folded, colours));
    if (!folded) show_rows(out, rows, section.first + 1, end);
  }
  return out;
}

std::vector<render::frame::Section> tile_sections(
    std::size_t row_count, std::span<const render::frame::Section> sections) {
  std::vector<const render::frame::Section*> owner(row_count);
  for (const render::frame::Section& section : sections)
    for (std::size_t r = section.first; r < std::min(section.first + section.count, row_count); ++r)
      owner[r] = &section;
  std::vector<render::frame::Section> tiles;
  for (std::size_t r = 0; r < row_count;) {
    const render::frame::Section* section = owner[r];
    if (section != nullptr && is_live_section(section->name) && r == section->first) {
      const std::size_t end = std::min(section->first + section->count, row_count);
      tiles.push_back(render::frame::Section{section->name, r, end - r});
      r = std::max(end, r + 1);
    } else {
      tiles.push_back(render::frame::Section{"", r, 1});
      ++r;
    }
  }
  return tiles;
}

std::vector<render::frame::Hit> shown_hits(std::span<const render::frame::Hit> hits,
                                           const FoldedRows& folded, std::size_t row_offset,
                                           std::size_t column_shift) {
  std::vector<render::frame::Hit> out;
  for (const render::frame::Hit& hit : hits)
    if (hit.row < folded.shown.size() && folded.shown[hit.row])
      out.push_back(render::frame::Hit{row_offset + *folded.shown[hit.row], hit.x0 + column_shift,
                                       hit.x1 + column_shift, hit.slot});
  return out;
}

void pad_sample_rows(FoldedRows& folded, std::span<const render::frame::Section> sections,
                     const core::Slots& colours, std::size_t width) {
  const auto sample = std::ranges::find_if(
      sections, [](const render::frame::Section& s) { return s.name == "sample"; });
  if (sample == sections.end()) return;
  const std::size_t end = std::min(sample->first + sample->count, folded.shown.size());
  for (std::size_t r = sample->first + 1; r < end; ++r)
    if (const std::optional<std::size_t> at = folded.shown[r])
      folded.rows[*at] = render::sample::pad_code_row(folded.rows[*at], colours, width);
}

}  // namespace tintra::app::shell
