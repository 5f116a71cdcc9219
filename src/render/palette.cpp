#include "render/palette.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "core/text.hpp"

namespace tintra::render::palette {

namespace {

constexpr std::size_t PALETTE_COUNT = 16;
constexpr std::size_t LAST_SLOT = core::SLOT_COUNT - 1;

// The interface slots as the pair rows stack them: top row first.
constexpr std::array<std::array<std::string_view, 3>, 2> PAIRS = {{
    {"foreground", "cursor-color", "selection-background"},
    {"background", "cursor-text", "selection-foreground"},
}};

bool is_selected(std::string_view name, bool focus, std::size_t selected) {
  const auto index = core::find_slot(name);
  return focus && index && *index == std::min(selected, LAST_SLOT);
}

// The text in contrast on the slot's colour, filler included; bold throughout when selected.
CellRow swatch(const core::Slots& slots, std::string_view name, bool selected,
               std::string_view text) {
  const std::string_view bg = slot_hex(slots, name);
  CellRow row = painted(text, contrast(bg), bg);
  for (Cell& c : row)
    c.bold = selected;
  return row;
}

std::string_view marker(bool selected) {
  return selected ? ">" : " ";
}

// Runs `draw` for the indices 0..count-1 in rows of `columns`.
template <typename Draw>
CellRows in_rows(std::size_t count, std::size_t columns, Draw draw) {
  const std::size_t c = std::max<std::size_t>(columns, 1);
  CellRows rows;
  for (std::size_t start = 0; start < count; start += c) {
    CellRow row;
    for (std::size_t i = start; i < std::min(start + c, count); ++i)
      draw(row, i, i == start);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string_view named_abbr(std::string_view name) {
  if (name == "background") return "BG";
  if (name == "foreground") return "FG";
  if (name == "cursor-color") return "CC";
  if (name == "cursor-text") return "CT";
  if (name == "selection-background") return "SB";
  if (name == "selection-foreground") return "SF";
  return name;
}

std::string ljust(std::string_view text, std::size_t count) {
  std::string out(text);
  const std::size_t chars = core::text::char_count(text);
  if (chars < count) out.append(count - chars, ' ');
  return out;
}

CellRow swatch_cell(const core::Slots& slots, std::size_t number, bool focus, std::size_t selected,
                    bool with_colour, std::optional<std::size_t> width) {
  const std::string name = fmt::format("palette-{}", number);
  const bool on = is_selected(name, focus, selected);
  const std::string text =
      with_colour ? fmt::format(" {}{:>2} {} ", marker(on), number, slot_hex(slots, name))
                  : fmt::format(" {}{:>2}", marker(on), number);
  return swatch(slots, name, on, ljust(text, width.value_or(with_colour ? 13 : 6)));
}

CellRow named_cell(const core::Slots& slots, std::string_view name, bool focus,
                   std::size_t selected, bool short_label, bool with_colour) {
  const bool on = is_selected(name, focus, selected);
  const std::string label = short_label ? std::string(named_abbr(name)) : ljust(name, 21);
  std::string text = fmt::format(" {}{}", marker(on), label);
  if (with_colour) text += fmt::format(" {} ", slot_hex(slots, name));
  const std::size_t width = !short_label ? 32 : with_colour ? 13 : 4;
  return swatch(slots, name, on, ljust(text, width));
}

CellRows palette_rows(const core::Slots& slots, std::size_t columns, bool focus,
                      std::size_t selected, bool with_colour, std::optional<std::size_t> width) {
  return in_rows(PALETTE_COUNT, columns, [&](CellRow& row, std::size_t i, bool) {
    append(row, swatch_cell(slots, i, focus, selected, with_colour, width));
  });
}

CellRows interface_rows(const core::Slots& slots, std::size_t columns, bool focus,
                        std::size_t selected, bool short_label, bool with_colour) {
  const std::size_t count = core::SLOT_COUNT - PALETTE_COUNT;
  return in_rows(count, columns, [&](CellRow& row, std::size_t i, bool first) {
    if (!first) append(row, plain("  "));
    const std::string_view name = core::SLOT_NAMES[PALETTE_COUNT + i];
    append(row, named_cell(slots, name, focus, selected, short_label, with_colour));
  });
}

CellRows interface_pair_rows(const core::Slots& slots, bool focus, std::size_t selected) {
  CellRows rows;
  for (const auto& names : PAIRS) {
    CellRow row;
    for (const std::string_view name : names) {
      if (!row.empty()) append(row, plain("  "));
      append(row, named_cell(slots, name, focus, selected, true, false));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

CellRows palette_interface_rows(const core::Slots& slots, bool focus, std::size_t selected,
                                std::string_view gap) {
  CellRows rows = palette_rows(slots, 8, focus, selected, false);
  const CellRows pairs = interface_pair_rows(slots, focus, selected);
  for (std::size_t i = 0; i < rows.size() && i < pairs.size(); ++i) {
    append(rows[i], plain(gap));
    append(rows[i], pairs[i]);
  }
  return rows;
}

}  // namespace tintra::render::palette
