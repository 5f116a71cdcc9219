#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/error.hpp"
#include "core/text.hpp"
#include "render/chrome.hpp"
#include "render/diff.hpp"
#include "render/examples.hpp"
#include "render/floor.hpp"
#include "render/grid.hpp"
#include "render/palette.hpp"
#include "render/sample.hpp"

namespace tintra::render::grid {

namespace {

constexpr std::size_t LAST_SLOT = core::SLOT_COUNT - 1;
constexpr std::size_t NAMED_CELL = 23;
constexpr std::size_t NAME_FIELD = 20;
constexpr std::size_t MIN_LIVE_ROWS = 6;
constexpr std::size_t EXAMPLE_ROWS = 3;
constexpr std::size_t DIFF_ROWS = 3;

// The swatch column's measures in one of its three forms.
struct Form {
  std::size_t swatch;
  std::string_view separator;
  std::size_t rows;
  std::size_t column() const { return 2 * swatch + separator.size(); }
};

Form form_of(bool compact, bool with_hex) {
  if (!compact) return {.swatch = NAMED_CELL, .separator = "  ", .rows = 17};
  return {.swatch = with_hex ? 13u : 4u, .separator = " ", .rows = 14};
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> INTERFACE_PAIRS = {{
    {"background", "foreground"},
    {"cursor-color", "cursor-text"},
    {"selection-background", "selection-foreground"},
}};

// Two swatches side by side, with a hit on each when hits are wanted.
struct Pairs {
  CellRows& rows;
  std::vector<frame::Hit>* hits;
  std::size_t row_offset;
  const Form& form;

  void add(CellRow left, const CellRow& right, std::size_t left_slot, std::size_t right_slot) {
    if (hits) {
      const std::size_t row = rows.size() + row_offset;
      const std::size_t second = form.swatch + form.separator.size();
      hits->push_back({.row = row, .x0 = 0, .x1 = form.swatch - 1, .slot = left_slot});
      hits->push_back(
          {.row = row, .x0 = second, .x1 = second + form.swatch - 1, .slot = right_slot});
    }
    append(left, plain(form.separator));
    append(left, right);
    rows.push_back(std::move(left));
  }
};

CellRow side_title(const core::Slots& slots, std::string_view name) {
  return chrome::title(name, slots, "");
}

CellRows on_backdrop(CellRows rows, const core::Slots& slots, std::size_t width) {
  for (CellRow& row : rows)
    row = floor::backdrop(row, slots, width);
  return rows;
}

}  // namespace

CellRows side_left_rows(const core::Slots& slots, bool focus, std::size_t sel,
                        std::vector<frame::Hit>* hits, std::size_t row_offset, bool compact,
                        bool with_hex) {
  const Form form = form_of(compact, with_hex);
  CellRows rows{side_title(slots, "Palette")};
  Pairs pairs{rows, hits, row_offset, form};
  for (std::size_t i = 0; i < 8; ++i)
    pairs.add(palette::swatch_cell(slots, i, focus, sel, with_hex, form.swatch),
              palette::swatch_cell(slots, i + 8, focus, sel, with_hex, form.swatch), i, i + 8);
  rows.emplace_back();
  rows.push_back(side_title(slots, "Interface"));

  for (const auto& [left, right] : INTERFACE_PAIRS) {
    const std::size_t l = core::index_of(left);
    const std::size_t r = core::index_of(right);
    if (compact) {
      pairs.add(palette::named_cell(slots, left, focus, sel, true, with_hex),
                palette::named_cell(slots, right, focus, sel, true, with_hex), l, r);
      continue;
    }
    auto left_cell = side_named_cell(slots, left, focus, sel);
    const auto right_cell = side_named_cell(slots, right, focus, sel);
    for (std::size_t k = 0; k < 2; ++k)
      pairs.add(std::move(left_cell[k]), right_cell[k], l, r);
  }
  if (rows.size() != form.rows)
    core::broken_invariant("tintra-render: side column of " + std::to_string(rows.size()) +
                           " rows");
  return on_backdrop(std::move(rows), slots, form.column());
}

std::array<CellRow, 2> side_named_cell(const core::Slots& slots, std::string_view name, bool focus,
                                       std::size_t sel) {
  if (core::text::char_count(name) > NAME_FIELD)
    core::broken_invariant("tintra-render: slot name too long for a side swatch: " +
                           std::string(name));
  const bool selected = focus && core::index_of(name) == std::min(sel, LAST_SLOT);
  const std::string_view colour = slot_hex(slots, name);
  const std::string top =
      " " + std::string(selected ? ">" : " ") + palette::ljust(name, NAME_FIELD) + " ";
  const std::string bottom = palette::ljust("  " + std::string(colour), NAMED_CELL);
  std::array<CellRow, 2> lines{painted(top, contrast(colour), colour),
                               painted(bottom, contrast(colour), colour)};
  for (CellRow& line : lines)
    for (Cell& cell : line)
      cell.bold = selected;
  return lines;
}

std::optional<CellRows> side_live_rows(const core::Slots& slots, std::size_t width,
                                       std::size_t height, std::vector<frame::Section>* sections) {
  if (height < MIN_LIVE_ROWS) return std::nullopt;
  const auto take = [](CellRows& into, const CellRows& from, std::size_t count) {
    into.insert(into.end(), from.begin(),
                from.begin() + static_cast<std::ptrdiff_t>(std::min(count, from.size())));
  };

  CellRows rows{side_title(slots, "examples")};
  take(rows, examples::example_lines(slots, true, width, ""), EXAMPLE_ROWS);
  const std::size_t examples_rows = rows.size();
  const bool with_diff = height - rows.size() > 6;
  if (with_diff) {
    rows.push_back(side_title(slots, "live diff"));
    take(rows, diff::diff_lines(slots, width, ""), DIFF_ROWS);
  }
  const std::size_t sample_first = rows.size();
  const std::size_t code_room = height - sample_first - 1;  // the title takes one row

  rows.push_back(side_title(slots, "live code"));
  CellRows code = sample::sample_lines(slots);
  code.resize(std::min(code.size(), code_room));
  for (CellRow& row : code)
    rows.push_back(sample::pad_code_row(std::move(row), slots, width));
  rows.resize(height);

  if (sections) {
    sections->push_back({"examples", 0, examples_rows});
    if (with_diff) sections->push_back({"diff", examples_rows, sample_first - examples_rows});
    sections->push_back({"sample", sample_first, height - sample_first});
  }
  return on_backdrop(std::move(rows), slots, width);
}

}  // namespace tintra::render::grid
