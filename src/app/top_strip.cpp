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

// Inside the EDITOR panel, `inner` columns wide: the editor's meta rows, then the selected
// colour's three HSV axes; none when they do not fit.
std::optional<render::CellRows> editor_rows(const render::grid::EditorMeta& meta,
                                            const core::Slots& colours, std::size_t selected,
                                            std::size_t inner) {
  if (!meta.body.empty() && render::grid::widest_row(meta.body) > inner) return std::nullopt;
  const std::size_t chips = minus(inner, AXIS_LABEL);
  if (chips < MIN_CHIPS) return std::nullopt;
  const std::string_view colour =
      render::slot_hex(colours, core::SLOT_NAMES[std::min(selected, core::SLOT_COUNT - 1)]);
  render::CellRows rows = meta.body;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    render::CellRow row = render::hsv::hsv_axis(colours, colour, axis, chips);
    if (row.empty()) return std::nullopt;
    rows.push_back(std::move(row));
  }
  return rows;
}

// The subject column's rows above its two buttons and the blank row between them, backed to
// `width`, for a strip `rows` high; none when they do not leave room for the buttons.
std::optional<render::CellRows> subject_rows(const render::CellRows& head, std::size_t width,
                                             std::size_t rows, const core::Slots& colours) {
  render::CellRows middle;
  for (const render::CellRow& row : head)
    middle.push_back(render::floor::backdrop(row, colours, width));
  while (middle.size() + 3 < rows)
    middle.push_back(render::floor::backdrop({}, colours, width));
  if (middle.size() + 3 > rows) return std::nullopt;
  return middle;
}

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
  const editor::state::Subject subject =
      editor::state::top_subject(editor, editor::state::head_label(editor));
  std::optional<std::string_view> top_switch;
  if (switches.top) top_switch = *switches.top;
  const std::optional<render::grid::TopLayout> layout = render::grid::top_layout(
      width, subject.label, subject.detail, colours, editor.selected, air != 0 ? 1 : 0, top_switch);
  if (!layout || layout->left + layout->meta + layout->right > width) return std::nullopt;

  const render::CellRows left_rows = render::grid::top_left_rows(colours, layout->left);
  const render::grid::EditorMeta meta = render::grid::top_editor_meta(
      subject.label, subject.detail, colours, editor.selected, layout->meta, layout->variant);
  const std::size_t a = minus(layout->right, 2 + 2 * air);
  std::optional<render::CellRows> right_rows = editor_rows(meta, colours, editor.selected, a);
  if (!right_rows) return std::nullopt;

  const std::size_t rows = std::max({MIN_STRIP_ROWS, left_rows.size(), right_rows->size() + 2});
  std::optional<render::CellRows> middle = subject_rows(meta.head, layout->meta, rows, colours);
  const bool inset = layout->meta >= 3;
  const std::size_t button = layout->meta - (inset ? 2 : 0);
  if (!middle || button == 0) return std::nullopt;

  TopCache cache;
  cache.left_lines =
      cells::render_rows(backed_rows(left_rows, layout->left, 0, rows, colours), colours);
  cache.middle_lines = cells::render_rows(*middle, colours);
  cache.middle_lines.push_back(button_row_in(layout->meta, inset, button, "Themes", colours));
  cache.middle_lines.push_back(blank_line(layout->meta, colours));
  cache.middle_lines.push_back(button_row_in(layout->meta, inset, button, "Import", colours));
  cache.right_lines =
      cells::render_rows(backed_rows(*right_rows, a, air, rows - 2, colours), colours);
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
