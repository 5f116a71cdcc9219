#include "app/filler.hpp"

#include <algorithm>

#include "render/floor.hpp"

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

render::CellRows backed_rows(const render::CellRows& rows, std::size_t width, std::size_t air,
                             std::size_t count, const core::Slots& colours) {
  render::CellRows out;
  for (const render::CellRow& row : rows)
    out.push_back(with_side_air(render::floor::backdrop(row, colours, width), air, colours));
  while (out.size() < count)
    out.push_back(with_side_air(render::floor::backdrop({}, colours, width), air, colours));
  out.resize(count);
  return out;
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
