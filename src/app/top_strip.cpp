#include <algorithm>

#include "app/filler.hpp"
#include "app/panel.hpp"
#include "app/shell.hpp"
#include "app/sizes.hpp"
#include "render/floor.hpp"
#include "render/grid.hpp"
#include "render/hsv.hpp"

namespace tintra::app::shell {

namespace {

constexpr std::size_t MIN_STRIP_ROWS = 6;
constexpr std::size_t MIN_CHIPS = 7;
constexpr std::size_t AXIS_LABEL = 10;

}  // namespace

cells::Line button_row_in(std::size_t width, bool inset, std::size_t button_width,
                          std::string_view label, const core::Slots& colours) {
  const std::string_view back = render::slot_hex(colours, "background");
  cells::Line line = cells::background_line(colours);
  if (inset) cells::append_text(line.cells, " ", "", back, false);
  const cells::Line button = panel::button_line(label, button_width, colours);
  line.cells.insert(line.cells.end(), button.cells.begin(), button.cells.end());
  while (line.cells.size() < width)
    cells::append_text(line.cells, " ", "", back, false);
  return line;
}

std::optional<TopCache> Shell::build_top(std::size_t width, std::size_t air,
                                         const Switches& switches) const {
  if (switched_off(switches.editor_panel) || switched_off(switches.top)) return std::nullopt;
  const core::Slots& colours = editor.slots;
  const std::string head = editor::state::head_label(editor);
  const editor::state::Subject subject = editor::state::top_subject(editor, head);

  std::optional<std::string_view> top_switch;
  if (switches.top) top_switch = *switches.top;
  const std::optional<render::grid::TopLayout> layout = render::grid::top_layout(
      width, subject.label, subject.detail, colours, editor.selected, air != 0 ? 1 : 0, top_switch);
  if (!layout) return std::nullopt;

  const render::CellRows left_rows = render::grid::top_left_rows(colours, layout->left);
  const render::grid::EditorMeta meta = render::grid::top_editor_meta(
      subject.label, subject.detail, colours, editor.selected, layout->meta, layout->variant);

  const std::size_t a = minus(layout->right, 2 + 2 * air);
  if (!meta.body.empty() && render::grid::widest_row(meta.body) > a) return std::nullopt;
  const std::size_t chips = minus(a, AXIS_LABEL);
  if (chips < MIN_CHIPS) return std::nullopt;

  const std::string_view colour =
      render::slot_hex(colours, core::SLOT_NAMES[std::min(editor.selected, core::SLOT_COUNT - 1)]);
  render::CellRows right_rows = meta.body;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    render::CellRow row = render::hsv::hsv_axis(colours, colour, axis, chips);
    if (row.empty()) return std::nullopt;
    right_rows.push_back(std::move(row));
  }

  const std::size_t rows = std::max({MIN_STRIP_ROWS, left_rows.size(), right_rows.size() + 2});

  render::CellRows left;
  for (const render::CellRow& row : left_rows)
    left.push_back(render::floor::backdrop(row, colours, layout->left));
  while (left.size() < rows)
    left.push_back(render::floor::backdrop({}, colours, layout->left));
  left.resize(rows);

  render::CellRows middle;
  for (const render::CellRow& row : meta.head)
    middle.push_back(render::floor::backdrop(row, colours, layout->meta));
  while (middle.size() + 3 < rows)
    middle.push_back(render::floor::backdrop({}, colours, layout->meta));
  if (middle.size() + 3 > rows) return std::nullopt;

  render::CellRows right;
  for (const render::CellRow& row : right_rows)
    right.push_back(with_side_air(render::floor::backdrop(row, colours, a), air, colours));
  while (right.size() < rows - 2)
    right.push_back(with_side_air(render::floor::backdrop({}, colours, a), air, colours));
  right.resize(rows - 2);

  if (layout->left + layout->meta + layout->right > width) return std::nullopt;

  const bool inset = layout->meta >= 3;
  const std::size_t button = layout->meta - (inset ? 2 : 0);
  if (button == 0) return std::nullopt;

  TopCache cache;
  cache.left_lines = cells::render_rows(left, colours);
  cache.middle_lines = cells::render_rows(middle, colours);
  cache.middle_lines.push_back(button_row_in(layout->meta, inset, button, "Themes", colours));
  cache.middle_lines.push_back(blank_line(layout->meta, colours));
  cache.middle_lines.push_back(button_row_in(layout->meta, inset, button, "Import", colours));
  cache.right_lines = cells::render_rows(right, colours);
  cache.left_width = layout->left;
  cache.middle_width = layout->meta;
  cache.right_width = layout->right;
  cache.rows = rows;
  cache.left_x = 0;
  cache.middle_x = layout->left;
  cache.right_x = layout->left + layout->meta;
  const std::size_t button_x = layout->left + (inset ? 1 : 0);
  cache.themes_button = cells::make_rect(button_x, rows - 3, button, 1);
  cache.import_button = cells::make_rect(button_x, rows - 1, button, 1);
  return cache;
}

}  // namespace tintra::app::shell
