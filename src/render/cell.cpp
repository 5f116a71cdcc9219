#include "render/cell.hpp"

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"

namespace tintra::render {

CellRow plain(std::string_view text) {
  return painted(text, "", "");
}

CellRow painted(std::string_view text, std::string_view fg, std::string_view bg) {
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
                     core::debug_quote(cell.fg), core::debug_quote(cell.bg), cell.bold);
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
