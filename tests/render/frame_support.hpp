#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/slots.hpp"
#include "render/frame.hpp"

namespace tintra::render::frame::testing {

// A theme whose 22 colours all differ, so that a cell's background names its slot.
inline core::Slots distinct_theme() {
  core::Slots slots = core::Slots::grey();
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i)
    slots[i] = fmt::format("#{:02x}{:02x}{:02x}", 20 + 10 * i, 230 - 9 * i, (40 + 37 * i) % 256);
  return slots;
}

// A screen request with an empty gutter, no hints and no banner.
inline FrameOpts request(std::size_t width, std::size_t height) {
  FrameOpts o;
  o.head = "demo";
  o.width = width;
  o.height = height;
  return o;
}

// Composes without reading the environment: both switches unset unless given.
inline FrameOut compose(const FrameOpts& o, std::optional<std::string_view> top = std::nullopt) {
  return frame(o, distinct_theme(), Switches{.top = top, .top_new = std::nullopt});
}

inline std::optional<Section> section(const FrameOut& out, std::string_view name) {
  const auto it =
      std::ranges::find_if(out.sections, [&](const Section& s) { return s.name == name; });
  if (it == out.sections.end()) return std::nullopt;
  return *it;
}

inline std::optional<Hit> hit_of(const FrameOut& out, std::size_t slot) {
  const auto it = std::ranges::find_if(out.hits, [&](const Hit& h) { return h.slot == slot; });
  if (it == out.hits.end()) return std::nullopt;
  return *it;
}

// The characters of a row without the trailing filler.
inline std::string text_of(const CellRow& row) {
  std::string text = row_text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Every hit covers exactly the cells of its slot's swatch (for gutters of one-column characters).
inline void expect_hit_on_swatch(const CellRows& rows, const Hit& hit, const std::string& label) {
  const core::Slots slots = distinct_theme();
  ASSERT_LT(hit.row, rows.size()) << label;
  const CellRow& row = rows[hit.row];
  ASSERT_LT(hit.x1, row.size()) << label;
  for (std::size_t x = hit.x0; x <= hit.x1; ++x)
    EXPECT_EQ(row[x].bg, slots[hit.slot]) << label << " column " << x;
  // The background swatch stands on the backdrop of its own colour.
  if (hit.slot == core::index_of("background")) return;
  if (hit.x0 > 0) {
    EXPECT_NE(row[hit.x0 - 1].bg, slots[hit.slot]) << label;
  }
  if (hit.x1 + 1 < row.size()) {
    EXPECT_NE(row[hit.x1 + 1].bg, slots[hit.slot]) << label;
  }
}

}  // namespace tintra::render::frame::testing
