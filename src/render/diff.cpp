#include "render/diff.hpp"

#include <array>
#include <string>

#include "render/layout.hpp"

namespace tintra::render::diff {

namespace {

constexpr std::string_view MARKER = "@@";
constexpr std::string_view RANGE = "-6,2 +6,2";
constexpr std::string_view CONTEXT = "@@ pub fn main() !void {";

struct Line {
  char sign;
  std::string_view text;
};

constexpr std::array<Line, 4> BODY = {{
    {'-', "var count: u32 = 42;   // your palette"},
    {'+', "var count: u32 = 0x2A;  // your palette"},
    {'-', "std.debug.print(\"{d} colours\\n\", .{count});"},
    {'+', "std.debug.print(\"{d} slots\\n\", .{count});"},
}};

std::string_view sign_slot(char sign) {
  if (sign == '-') return "palette-1";
  if (sign == '+') return "palette-2";
  return "palette-8";
}

}  // namespace

CellRows diff_lines(const core::Slots& slots, std::optional<std::size_t> width,
                    std::string_view gutter) {
  CellRows rows;
  CellRow header = plain(gutter);
  append(header, painted(MARKER, slot_hex(slots, "palette-6"), ""));
  const std::string rest = " " + std::string(RANGE) + " " + std::string(CONTEXT);
  append(header, painted(rest, slot_hex(slots, "palette-8"), ""));
  rows.push_back(std::move(header));
  for (const Line& line : BODY) {
    CellRow row = plain(gutter);
    append(row, painted(std::string(1, line.sign) + std::string(line.text),
                        slot_hex(slots, sign_slot(line.sign)), ""));
    rows.push_back(std::move(row));
  }
  if (width)
    for (CellRow& row : rows)
      row = layout::clip_row(row, *width);
  return rows;
}

}  // namespace tintra::render::diff
