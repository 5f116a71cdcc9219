#include "app/panel.hpp"

#include "core/text.hpp"
#include "render/grid.hpp"

namespace tintra::app::panel {

namespace {

// Two blank spans, the label padded to eight characters and two blank spans, all on the
// selection background: twelve columns for the usual labels.
void push_button(render::CellRow& row, std::string_view label, const core::Slots& slots) {
  const std::string_view back = render::slot_hex(slots, "selection-background");
  const std::string_view text = render::slot_hex(slots, "selection-foreground");
  cells::append_text(row, "  ", "", back, false);
  std::string padded = " " + std::string(label) + " ";
  for (std::size_t n = core::text::char_count(padded); n < 8; ++n)
    padded += ' ';
  cells::append_text(row, padded, text, back, true);
  cells::append_text(row, "  ", "", back, false);
}

}  // namespace

cells::Block panel_block(std::string_view title, const core::Slots& slots) {
  const std::string muted =
      cells::colour_text(cells::hex_color(render::slot_hex(slots, "palette-8")));
  const std::string back =
      cells::colour_text(cells::hex_color(render::slot_hex(slots, "background")));
  cells::Block block{muted, back, back, {}};
  cells::append_text(block.title, "─", muted, back, false);
  cells::append_text(block.title, " " + std::string(title) + " ",
                     render::slot_hex(slots, "foreground"), back, true);
  return block;
}

cells::Line button_line(std::string_view label, std::size_t width, const core::Slots& slots) {
  const std::size_t w = width == 0 ? 1 : width;
  std::string text(core::text::take_chars(label, w));
  if (text.empty()) text = " ";
  const std::size_t chars = core::text::char_count(text);
  const std::size_t before = (w - chars) / 2;
  std::string content(before, ' ');
  content += text;
  for (std::size_t n = before + chars; n < w; ++n)
    content += ' ';
  cells::Line line = cells::background_line(slots);
  cells::append_text(line.cells, content, render::slot_hex(slots, "selection-foreground"),
                     render::slot_hex(slots, "selection-background"), true);
  return line;
}

std::string_view live_label(std::string_view name) {
  if (name == "sample") return "Live code";
  if (name == "diff") return "Live diff";
  if (name == "examples") return "Interface text";
  return name;
}

render::CellRow live_header_row(std::string_view name, bool collapsed, const core::Slots& slots) {
  const std::string_view fg = render::slot_hex(slots, "foreground");
  const std::string_view bg = render::slot_hex(slots, "background");
  std::string text = collapsed ? "▶ " : "▼ ";
  text += live_label(name);
  render::CellRow row = render::painted(text, fg, bg);
  for (render::Cell& cell : row)
    cell.bold = true;
  return row;
}

bool collapsible_enabled(const std::optional<std::string>& value) {
  return value != "0";
}

FooterButtons import_footer_buttons(std::size_t width, const core::Slots& slots) {
  const std::string_view back = render::slot_hex(slots, "background");
  cells::Line line = cells::background_line(slots);
  cells::append_text(line.cells, " ", "", back, false);
  push_button(line.cells, "Import", slots);
  cells::append_text(line.cells, " ", "", back, false);
  push_button(line.cells, "Cancel", slots);
  do {
    cells::append_text(line.cells, " ", "", back, false);
  } while (line.cells.size() < width);
  return FooterButtons{std::move(line), ColumnRange{1, 13}, ColumnRange{14, 26}};
}

}  // namespace tintra::app::panel
