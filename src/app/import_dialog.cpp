#include "app/import_dialog.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/panel.hpp"
#include "app/sizes.hpp"
#include "core/text.hpp"
#include "render/examples.hpp"
#include "render/floor.hpp"
#include "render/layout.hpp"
#include "render/palette.hpp"
#include "render/sample.hpp"

namespace tintra::app::dialog {

namespace {

constexpr std::string_view CURSOR_BG = "#0178d4";
constexpr std::string_view CURSOR_TEXT = "#ddedf9";
constexpr std::size_t MIN_POPUP = 24;
constexpr char32_t LOWER_BLOCKS[] = {U'▁', U'▂', U'▃', U'▄', U'▅', U'▆', U'▇'};

std::uint8_t blend(std::uint8_t back, std::uint8_t own) {
  return static_cast<std::uint8_t>((3 * unsigned(back) + 2 * unsigned(own)) / 5);
}

cells::Rgb8 blend(const cells::Rgb8& back, const cells::Rgb8& own) {
  return cells::Rgb8{blend(back.red, own.red), blend(back.green, own.green),
                     blend(back.blue, own.blue)};
}

render::Cell coloured(char32_t ch, std::string_view fg, std::string_view bg, bool bold) {
  render::Cell cell(ch, fg, bg);
  cell.bold = bold;
  return cell;
}

void append_chars(render::CellRow& row, std::string_view text, std::string_view fg,
                  std::string_view bg, bool bold) {
  for (const char32_t ch : core::text::decode(text))
    row.push_back(coloured(ch, fg, bg, bold));
}

render::CellRow header_row(const editor::import::ImportState& state, const std::string& source,
                           std::size_t width, const core::Slots& slots) {
  const auto entries = state.entries.find(source);
  const std::size_t count = entries == state.entries.end() ? 0 : entries->second.size();
  const std::string text =
      fmt::format("{} {} ({})", state.expanded.contains(source) ? "▼" : "▶", source, count);
  render::CellRow row;
  append_chars(row, text, render::slot_hex(slots, "foreground"), "", true);
  row = render::layout::clip_row(row, width);
  const std::string_view back = render::slot_hex(slots, "background");
  for (std::size_t used = render::layout::row_width(row); used < width; ++used)
    row.emplace_back(U' ', "", back);
  return row;
}

render::CellRow theme_row(const editor::import::ImportState& state,
                          const editor::import::EntryKey& key, bool on_cursor, std::size_t width,
                          const core::Slots& slots) {
  const std::size_t n = shell::minus(width, 5);
  const std::size_t m = shell::minus(width, 6);
  const auto found = state.names.find(key);
  const std::string name = found == state.names.end() ? key.second : found->second;
  std::string shown;
  if (m > 1 && core::text::char_count(name) > m) {
    shown = std::string(core::text::take_chars(name, m - 1)) + "…";
  } else {
    shown = std::string(core::text::take_chars(name, m));
  }
  std::string text = " " + shown;
  for (std::size_t c = core::text::char_count(text); c < n; ++c)
    text += ' ';

  const bool selected = state.selected.contains(key);
  const std::string_view back = render::slot_hex(slots, "background");
  const std::string_view fore = render::slot_hex(slots, "foreground");
  const std::string_view sel_bg = render::slot_hex(slots, "selection-background");
  const std::string_view muted = render::slot_hex(slots, "palette-8");
  render::CellRow row;
  if (on_cursor) {
    row.push_back(coloured(U'▐', sel_bg, CURSOR_BG, false));
    row.push_back(
        selected ? coloured(U'X', render::slot_hex(slots, "selection-foreground"), sel_bg, true)
                 : coloured(U'X', muted, sel_bg, false));
    row.push_back(coloured(U'▌', sel_bg, CURSOR_BG, false));
    append_chars(row, text, CURSOR_TEXT, CURSOR_BG, true);
  } else {
    row.push_back(coloured(U'▐', back, back, false));
    row.push_back(selected ? coloured(U'X', fore, back, true) : coloured(U'X', muted, back, false));
    row.push_back(coloured(U'▌', back, back, false));
    append_chars(row, text, fore, back, false);
  }
  append_chars(row, "  ", fore, back, false);
  return render::layout::clip_row(row, n + 5);
}

}  // namespace

std::optional<DimColours> dim_colours(const core::Slots& slots) {
  const cells::Colour back = cells::hex_color(render::slot_hex(slots, "background"));
  const cells::Colour fore = cells::hex_color(render::slot_hex(slots, "foreground"));
  if (!back || !fore) return std::nullopt;
  return DimColours{*back, *fore};
}

render::Cell dim_cell(const render::Cell& cell, const DimColours& colours) {
  if (cell.bg.empty()) return cell;
  render::Cell out = cell;
  if (const cells::Colour bg = cells::rgb8(cell.bg))
    out.bg = cells::cell_colour(blend(colours.background, *bg));
  const cells::Colour fg = cells::rgb8(cell.fg);
  out.fg = cells::cell_colour(fg ? blend(colours.background, *fg) : colours.foreground);
  return out;
}

std::size_t clamp_width(std::size_t want, std::size_t avail) {
  return std::max(std::min(avail, MIN_POPUP), std::min(shell::minus(avail, 2), want));
}

cells::Block dialog_block(const core::Slots& slots) {
  cells::Block block = panel::panel_block("", slots);
  block.title.clear();
  return block;
}

std::vector<ImportColRow> import_column(const editor::import::ImportState& state) {
  std::vector<ImportColRow> rows;
  for (const std::string& source : state.sources) {
    const auto entries = state.entries.find(source);
    if (entries == state.entries.end() || entries->second.empty()) continue;
    rows.push_back(ImportColRow{{}, std::nullopt, source});
    if (!state.expanded.contains(source)) continue;
    for (const editor::import::EntryKey& key : entries->second)
      rows.push_back(ImportColRow{{}, key, std::nullopt});
  }
  return rows;
}

std::size_t import_column_height(const editor::import::ImportState& state) {
  return import_column(state).size();
}

std::optional<std::size_t> import_cursor_y(const editor::import::ImportState& state) {
  const std::optional<editor::import::EntryKey> cursor = editor::import::cursor_id(state);
  if (!cursor) return std::nullopt;
  const std::vector<ImportColRow> rows = import_column(state);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].key == cursor) return i;
  return std::nullopt;
}

ImportBody import_body(const editor::import::ImportState& state, std::size_t width,
                       std::size_t offset, std::size_t height, const core::Slots& slots) {
  const std::vector<ImportColRow> column = import_column(state);
  const std::optional<editor::import::EntryKey> cursor = editor::import::cursor_id(state);
  ImportBody body;
  for (std::size_t r = offset; r < column.size() && body.rows.size() < height; ++r) {
    const ImportColRow& row = column[r];
    if (row.group) {
      body.rows.push_back(header_row(state, *row.group, width, slots));
    } else {
      body.rows.push_back(theme_row(state, *row.key, row.key == cursor, width, slots));
    }
    body.keys.push_back(row.key);
    body.groups.push_back(row.group);
  }
  while (body.rows.size() < height) {
    body.rows.push_back(render::floor::backdrop({}, slots, width));
    body.keys.emplace_back();
    body.groups.emplace_back();
  }
  return body;
}

render::CellRows import_preview(std::string_view title, const core::Slots& candidate,
                                const core::Slots& slots, std::size_t width, std::size_t height) {
  render::CellRows rows;
  const std::string_view fore = render::slot_hex(candidate, "foreground");
  if (render::slot_hex(candidate, "background") == core::GREY) {
    if (height == 0) return rows;
    render::CellRow first;
    if (title.empty()) {
      append_chars(first, "no themes found", render::slot_hex(candidate, "palette-8"), "", false);
    } else {
      append_chars(first, title, fore, "", true);
    }
    rows.push_back(render::floor::backdrop(first, slots, width));
    while (rows.size() < height)
      rows.push_back(render::floor::backdrop({}, slots, width));
    return rows;
  }

  render::CellRows head;
  render::CellRow title_row;
  append_chars(title_row, title, fore, "", true);
  head.push_back(std::move(title_row));
  head.emplace_back();
  const render::CellRows joined =
      render::palette::palette_interface_rows(candidate, false, 0, "  ");
  if (!joined.empty() && render::layout::row_width(joined.front()) <= width) {
    head.insert(head.end(), joined.begin(), joined.end());
  } else {
    const render::CellRows palette = render::palette::palette_rows(candidate, 8, false, 0, false);
    head.insert(head.end(), palette.begin(), palette.end());
    head.emplace_back();
    const render::CellRows pairs = render::palette::interface_pair_rows(candidate, false, 0);
    head.insert(head.end(), pairs.begin(), pairs.end());
  }
  head.emplace_back();
  const render::CellRows examples = render::examples::example_lines(candidate, true, width, "");
  head.insert(head.end(), examples.begin(), examples.end());
  head.emplace_back();
  for (const render::CellRow& row : head)
    rows.push_back(render::floor::backdrop(row, candidate, width));

  render::CellRows code = render::sample::sample_lines(candidate);
  if (!code.empty() && render::layout::row_width(code.back()) == 0) code.pop_back();
  for (render::CellRow& row : code)
    rows.push_back(render::sample::pad_code_row(std::move(row), candidate, width));
  while (rows.size() < height)
    rows.push_back(render::floor::backdrop({}, candidate, width));
  rows.resize(height);
  return rows;
}

std::string import_count_text(const editor::import::ImportState& state) {
  std::string text = fmt::format("{} selected — Enter imports, Esc cancels", state.selected.size());
  if (!state.message.empty()) text += "  " + state.message;
  return text;
}

std::vector<std::optional<ScrollMark>> import_scrollbar(std::size_t total, std::size_t visible,
                                                        std::size_t offset) {
  std::vector<std::optional<ScrollMark>> marks(visible);
  if (visible == 0 || visible >= total) return marks;
  const double v = static_cast<double>(visible);
  const double t = static_cast<double>(total);
  const double thumb = std::max(v * v / t, 1.0);
  const double raw_start = static_cast<double>(offset) * (v - thumb) / (t - v) * 8.0;
  const std::size_t start = raw_start > 0.0 ? static_cast<std::size_t>(raw_start) : 0;
  const std::size_t end = start + static_cast<std::size_t>(std::ceil(thumb * 8.0));
  for (std::size_t r = start / 8; r < end / 8 && r < visible; ++r)
    marks[r] = ScrollMark{U' ', true};
  if (start % 8 != 0 && start / 8 < visible)
    marks[start / 8] = ScrollMark{LOWER_BLOCKS[8 - start % 8 - 1], false};
  if (end % 8 != 0 && end / 8 < visible)
    marks[end / 8] = ScrollMark{LOWER_BLOCKS[8 - end % 8 - 1], true};
  return marks;
}

void apply_import_thumb(cells::Line& line, const ScrollMark& mark, std::size_t width,
                        const core::Slots& slots) {
  if (width < 2 || line.cells.size() < width) return;
  const std::string muted =
      cells::colour_text(cells::hex_color(render::slot_hex(slots, "palette-8")));
  const std::string back =
      cells::colour_text(cells::hex_color(render::slot_hex(slots, "background")));
  // A reversed mark swaps its two colours; without colours that swap shows nothing, so the cell
  // asks for reverse video there instead.
  render::Cell cell =
      mark.reversed ? render::Cell(mark.ch, back, muted) : render::Cell(mark.ch, muted, back);
  cell.standout = mark.reversed;
  line.cells[width - 2] = cell;
  line.cells[width - 1] = cell;
}

}  // namespace tintra::app::dialog
