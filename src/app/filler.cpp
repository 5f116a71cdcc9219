#include "app/filler.hpp"

#include <algorithm>

namespace tintra::app::shell {

cells::Line blank_line(std::size_t width, const core::Slots& colours) {
  const std::string back =
      cells::colour_text(cells::hex_color(render::slot_hex(colours, "background")));
  return cells::Line{render::CellRow(std::max<std::size_t>(width, 1), render::Cell(U' ', "", back)),
                     back};
}

render::CellRow with_side_air(render::CellRow row, std::size_t air, const core::Slots& colours) {
  if (air == 0) return row;
  const render::Cell blank(U' ', "", render::slot_hex(colours, "background"));
  row.insert(row.begin(), air, blank);
  row.insert(row.end(), air, blank);
  return row;
}

void pad_lines(cells::Lines& lines, const cells::Colour& background, std::size_t width) {
  const std::string back = cells::colour_text(background);
  for (cells::Line& line : lines) {
    for (std::size_t used = cells::line_width(line); used < width; ++used)
      line.cells.emplace_back(U' ', "", back);
    line.background = back;
  }
}

}  // namespace tintra::app::shell
