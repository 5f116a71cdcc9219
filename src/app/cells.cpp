#include "app/cells.hpp"

#include <algorithm>
#include <array>

#include "core/text.hpp"
#include "render/layout.hpp"

namespace tintra::app::cells {

namespace {

constexpr std::size_t WORDMARK_LEN = 6;

// An unreadable colour resolves to the default, as `hex_color` reads it.
render::Colour resolved(render::Colour colour) {
  return colour.is_rgb() ? colour : render::Colour();
}

render::Cell stroke(const Block& block, char32_t ch) {
  return render::Cell(ch, block.border_fg, block.border_bg);
}

// The border character of a cell on the given edges of a box, none inside it.
std::optional<char32_t> border_char(bool top, bool bottom, bool left, bool right) {
  if (top && right) return BORDER_SET[1];
  if (top && left) return BORDER_SET[0];
  if (bottom && right) return BORDER_SET[3];
  if (bottom && left) return BORDER_SET[2];
  if (top) return BORDER_SET[6];
  if (bottom) return BORDER_SET[7];
  if (left) return BORDER_SET[4];
  if (right) return BORDER_SET[5];
  return std::nullopt;
}

// The top border row with the title over the top stroke between the corners, cut before the
// right corner; the strokes after it fill the columns it leaves.
render::CellRow titled_top(const Block& block, const render::CellRow& border, std::size_t width) {
  render::CellRow top{border.front()};
  const render::CellRow title = render::layout::clip_row(block.title, width - 2);
  std::size_t used = 0;
  for (const render::Cell& cell : title) {
    const std::size_t w = render::layout::char_width(cell.ch);
    if (used + w > width - 2) break;
    top.push_back(cell);
    used += w;
  }
  for (; used < width - 2; ++used)
    top.push_back(stroke(block, BORDER_SET[6]));
  top.push_back(border.back());
  return top;
}

}  // namespace

Colour hex_color(std::string_view text) {
  const std::optional<core::Rgb> rgb = core::parse_rgb(text);
  if (!rgb) return std::nullopt;
  return Rgb8{static_cast<std::uint8_t>(rgb->red), static_cast<std::uint8_t>(rgb->green),
              static_cast<std::uint8_t>(rgb->blue)};
}

std::string colour_text(const Colour& colour) {
  if (!colour) return "";
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out = "#";
  for (const std::uint8_t channel : {colour->red, colour->green, colour->blue}) {
    out += DIGITS[channel >> 4];
    out += DIGITS[channel & 0x0f];
  }
  return out;
}

render::Colour cell_colour(const Colour& colour) {
  if (!colour) return {};
  return render::Colour::rgb(colour->red, colour->green, colour->blue);
}

Colour rgb8(render::Colour colour) {
  if (!colour.is_rgb()) return std::nullopt;
  return Rgb8{colour.red(), colour.green(), colour.blue()};
}

std::size_t line_width(const Line& line) {
  return render::layout::row_width(line.cells);
}

std::string line_text(const Line& line) {
  return render::row_text(line.cells);
}

render::Cell span_for(const render::Cell& cell, render::Colour fallback_bg, bool force_bold) {
  render::Cell out(cell.ch, resolved(cell.fg), resolved(cell.bg.empty() ? fallback_bg : cell.bg));
  out.bold = force_bold || cell.bold;
  return out;
}

void append_text(render::CellRow& row, std::string_view text, render::Colour fg, render::Colour bg,
                 bool bold) {
  for (const char32_t ch : core::text::decode(text)) {
    render::Cell cell(ch, resolved(fg), resolved(bg));
    cell.bold = bold;
    row.push_back(cell);
  }
}

Line background_line(const core::Slots& slots) {
  return Line{{}, resolved(render::slot_hex(slots, "background"))};
}

Line line_for(const render::CellRow& row, const core::Slots& slots) {
  const render::Colour fallback(render::slot_hex(slots, "background"));
  std::array<render::Colour, WORDMARK_LEN> mark{};
  for (std::size_t i = 0; i < WORDMARK_LEN; ++i)
    mark[i] = render::Colour(render::slot_hex(slots, core::SLOT_NAMES[9 + i]));

  std::vector<bool> marked(row.size(), false);
  for (std::size_t start = 0; start + WORDMARK_LEN <= row.size(); ++start) {
    bool run = true;
    for (std::size_t i = 0; i < WORDMARK_LEN && run; ++i)
      run = row[start + i].fg == mark[i];
    if (run) std::fill_n(marked.begin() + static_cast<std::ptrdiff_t>(start), WORDMARK_LEN, true);
  }

  Line line{{}, resolved(fallback)};
  line.cells.reserve(row.size());
  for (std::size_t i = 0; i < row.size(); ++i)
    line.cells.push_back(span_for(row[i], fallback, marked[i]));
  return line;
}

Lines render_rows(const render::CellRows& rows, const core::Slots& slots) {
  Lines lines;
  lines.reserve(rows.size());
  for (const render::CellRow& row : rows)
    lines.push_back(line_for(row, slots));
  return lines;
}

Rect make_rect(std::size_t x, std::size_t y, std::size_t width, std::size_t height) {
  constexpr std::size_t LIMIT = 65535;
  const std::size_t left = std::min(x, LIMIT);
  const std::size_t top = std::min(y, LIMIT);
  return Rect{static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(top),
              static_cast<std::uint16_t>(std::min(width, LIMIT - left)),
              static_cast<std::uint16_t>(std::min(height, LIMIT - top))};
}

Rect inner(const Rect& area) {
  if (area.width < 2 || area.height < 2) return Rect{area.x, area.y, 0, 0};
  return Rect{static_cast<std::uint16_t>(area.x + 1), static_cast<std::uint16_t>(area.y + 1),
              static_cast<std::uint16_t>(area.width - 2),
              static_cast<std::uint16_t>(area.height - 2)};
}

bool contains(const Rect& area, std::size_t column, std::size_t row) {
  return column >= area.x && column < std::size_t(area.x) + area.width && row >= area.y &&
         row < std::size_t(area.y) + area.height;
}

render::CellRows block_rows(const Block& block, std::size_t width, std::size_t height) {
  render::CellRows rows(height);
  if (width == 0) return rows;
  for (std::size_t y = 0; y < height; ++y) {
    const bool top = y == 0;
    const bool bottom = y + 1 == height;
    render::CellRow& row = rows[y];
    row.reserve(width);
    for (std::size_t x = 0; x < width; ++x) {
      if (const std::optional<char32_t> ch = border_char(top, bottom, x == 0, x + 1 == width)) {
        row.push_back(stroke(block, *ch));
      } else {
        row.emplace_back(U' ', "", block.fill_bg);
      }
    }
  }
  if (height > 0 && width > 2 && !block.title.empty()) rows[0] = titled_top(block, rows[0], width);
  return rows;
}

}  // namespace tintra::app::cells
