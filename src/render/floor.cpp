#include "render/floor.hpp"

#include <string>

#include <fmt/format.h>

#include "core/text.hpp"
#include "render/layout.hpp"

namespace tintra::render::floor {

CellRow too_small_frame(std::size_t width) {
  const std::string message =
      fmt::format("terminal too small \u2014 need {}x{}", MIN_WIDTH, MIN_HEIGHT);
  const std::size_t chars = core::text::char_count(message);
  const std::size_t pad = width > chars ? (width - chars) / 2 : 0;
  return plain(layout::clip(std::string(pad, ' ') + message, width));
}

CellRow backdrop(const CellRow& row, const core::Slots& slots, std::size_t width) {
  const std::string bg(slot_hex(slots, "background"));
  CellRow out = layout::clip_row(row, width);
  for (Cell& c : out)
    if (c.bg.empty()) c.bg = bg;
  const std::size_t used = layout::row_width(out);
  if (used < width) out.insert(out.end(), width - used, Cell(U' ', "", bg));
  return out;
}

}  // namespace tintra::render::floor
