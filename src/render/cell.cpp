#include "render/cell.hpp"

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"

namespace tintra::render {

std::uint32_t Colour::parse(std::string_view text) {
  if (text.empty()) return 0;
  const std::optional<core::Rgb> rgb = core::parse_rgb(text);
  if (!rgb) return UNREADABLE;
  const auto channel = [](double c) { return static_cast<std::uint32_t>(c); };
  return SET | channel(rgb->red) << 16 | channel(rgb->green) << 8 | channel(rgb->blue);
}

std::string Colour::text() const {
  if (empty()) return "";
  if (!is_rgb()) return "?";
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out(7, '#');
  for (int i = 0; i < 6; ++i)
    out[std::size_t(i) + 1] = DIGITS[(value_ >> (20 - 4 * i)) & 0x0f];
  return out;
}

CellRow plain(std::string_view text) {
  return painted(text, Colour(), Colour());
}

CellRow painted(std::string_view text, Colour fg, Colour bg) {
  CellRow row;
  for (char32_t cp : core::text::decode(text))
    row.emplace_back(cp, fg, bg);
  return row;
}

std::string_view slot_hex(const core::Slots& slots, std::string_view name) {
  if (const auto index = core::find_slot(name)) return slots[*index];
  return core::GREY;
}

std::string_view contrast(std::string_view colour) {
  const core::Rgb c = core::hex_to_rgb(colour);
  const double a = 0.2126 * c.red;
  const double b = 0.7152 * c.green;
  const double l = (a + b) + 0.0722 * c.blue;
  return l > 140.0 ? "#000000" : "#ffffff";
}

std::string debug_string(const Cell& cell) {
  return fmt::format("Cell {{ ch: '{}', fg: {}, bg: {}, bold: {} }}", core::text::encode(cell.ch),
                     core::debug_quote(cell.fg.text()), core::debug_quote(cell.bg.text()),
                     cell.bold);
}

void append(CellRow& row, const CellRow& tail) {
  row.insert(row.end(), tail.begin(), tail.end());
}

std::string row_text(const CellRow& row) {
  std::string out;
  for (const Cell& c : row)
    core::text::append_utf8(out, c.ch);
  return out;
}

}  // namespace tintra::render
