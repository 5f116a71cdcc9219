#include "render/chrome.hpp"

#include <array>
#include <vector>

#include <fmt/format.h>

#include "render/layout.hpp"

namespace tintra::render::chrome {

namespace {

constexpr std::string_view SEPARATOR = "  ";

std::string hint_text(const Hint& hint) {
  return fmt::format("{} {}", hint.key, hint.description);
}

// The pieces between the separators, left to right, empty ones kept.
std::vector<std::string_view> split_pieces(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = line.find(SEPARATOR); at != std::string_view::npos;
       at = line.find(SEPARATOR, start)) {
    pieces.push_back(line.substr(start, at - start));
    start = at + SEPARATOR.size();
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

}  // namespace

CellRow title(std::string_view name, const core::Slots& slots, std::string_view note) {
  CellRow row = chrome_bold(painted(name, slot_hex(slots, "foreground"), ""));
  if (!note.empty()) {
    append(row, plain(" "));
    append(row, painted(note, slot_hex(slots, "palette-8"), ""));
  }
  return row;
}

CellRows hint_line(std::span<const Hint> pairs, std::size_t width, const core::Slots& slots) {
  std::vector<std::string> words;
  words.reserve(pairs.size());
  for (const Hint& hint : pairs)
    words.push_back(hint_text(hint));
  const std::size_t line_width = width > 2 ? width - 2 : 0;
  CellRows rows;
  for (const std::string& line : layout::pack(std::move(words), line_width, SEPARATOR))
    rows.push_back(hint_cells(slots, pairs, line));
  return rows;
}

CellRow hint_cells(const core::Slots& slots, std::span<const Hint> pairs, std::string_view line) {
  const std::string_view key_colour = slot_hex(slots, "palette-11");
  const std::string_view description_colour = slot_hex(slots, "palette-14");
  CellRow row;
  bool first = true;
  for (const std::string_view piece : split_pieces(line)) {
    if (!first) append(row, plain(SEPARATOR));
    first = false;
    const Hint* match = nullptr;
    for (const Hint& hint : pairs) {
      if (hint_text(hint) == piece) {
        match = &hint;
        break;
      }
    }
    if (match == nullptr) {
      append(row, plain(piece));
      continue;
    }
    append(row, painted(match->key, key_colour, ""));
    append(row, plain(" "));
    append(row, painted(match->description, description_colour, ""));
  }
  return row;
}

CellRow wordmark(const core::Slots& slots) {
  constexpr std::string_view WORD = "tintra";
  constexpr std::array<std::string_view, 6> COLOURS = {"palette-9",  "palette-10", "palette-11",
                                                       "palette-12", "palette-13", "palette-14"};
  CellRow row;
  for (std::size_t i = 0; i < WORD.size(); ++i)
    row.emplace_back(static_cast<char32_t>(WORD[i]), slot_hex(slots, COLOURS[i % COLOURS.size()]),
                     "");
  return row;
}

CellRow chrome_bold(CellRow row) {
  for (Cell& c : row)
    c.bold = true;
  return row;
}

}  // namespace tintra::render::chrome
