#include "render/frame.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <fmt/format.h>

#include "core/text.hpp"
#include "render/floor.hpp"
#include "render/frame_draft.hpp"
#include "render/grid.hpp"
#include "render/hsv.hpp"
#include "render/layout.hpp"
#include "render/palette.hpp"

namespace tintra::render::frame {

namespace {

constexpr std::size_t PALETTE_COUNT = 16;
constexpr std::size_t LAST_SLOT = core::SLOT_COUNT - 1;
constexpr std::size_t TOP_PANEL_MIN_WIDTH = 60;
// Columns the wordmark takes in front of the top panel rows.
constexpr std::size_t WORDMARK_COLUMNS = 12;

// How a swatch block is drawn at one width.
struct Swatches {
  std::size_t cols;
  bool short_label;  // interface abbreviations instead of full names
  bool hex;          // the colour text inside each swatch
  std::size_t cell;  // columns of one swatch
};

// Every test reads width >= n + k so that a gutter wider than the screen fails them all.
Swatches palette_geometry(std::size_t width, std::size_t n) {
  if (width >= n + 104) return {.cols = 8, .short_label = false, .hex = true, .cell = 13};
  if (width >= n + 48) return {.cols = 8, .short_label = false, .hex = false, .cell = 6};
  if (width >= n + 24) return {.cols = 4, .short_label = false, .hex = false, .cell = 6};
  return {.cols = 1, .short_label = false, .hex = true, .cell = 13};
}

Swatches interface_geometry(std::size_t width, std::size_t n) {
  if (width >= n + 66) return {.cols = 2, .short_label = false, .hex = true, .cell = 32};
  if (width >= n + 28) return {.cols = 2, .short_label = true, .hex = true, .cell = 13};
  if (width >= n + 13) return {.cols = 1, .short_label = true, .hex = true, .cell = 13};
  return {.cols = 1, .short_label = true, .hex = false, .cell = 4};
}

// The hint rows indented by two, then the status row when there is a status.
void build_hints(Draft& d) {
  if (!d.opts.hints) return;
  const auto hints = editor_hints(d.opts.undo_depth);
  for (const CellRow& line : chrome::hint_line(hints, d.opts.width, d.slots))
    d.hint_rows.push_back(prefixed("  ", line));
  if (!d.opts.status.empty()) {
    d.hint_rows.push_back(prefixed("  ", plain(d.opts.status)));
    d.has_status = true;
  }
}

void build_one_row_header(Draft& d) {
  d.record("header");
  CellRow row = plain("  ");
  append(row, chrome::wordmark(d.slots));
  append(row, plain("  "));
  append(row, head_label(d, true));
  d.body.push_back(std::move(row));
  d.body.emplace_back();
}

void build_top_header(Draft& d, CellRows top) {
  d.record("header");
  CellRow mark = plain("  ");
  append(mark, chrome::wordmark(d.slots));
  d.body.push_back(beside_panel(d, std::move(mark), top.at(0)));
  d.record("selected");
  d.body.push_back(beside_panel(d, {}, top.at(1)));
  d.body.push_back(beside_panel(d, {}, top.at(2)));
  d.body.emplace_back();
  d.top = std::move(top);
}

// One hit per swatch of swatch row `index`, swatches `pitch` columns apart after the gutter.
void record_hits(Draft& d, std::size_t row, std::size_t columns, std::size_t first_slot,
                 std::size_t slot_count, std::size_t pitch, std::size_t cell, std::size_t index) {
  for (std::size_t c = 0; c < columns; ++c) {
    const std::size_t offset = index * columns + c;
    if (offset >= slot_count) break;
    const std::size_t x0 = d.n + c * pitch;
    d.hits.push_back({.row = row, .x0 = x0, .x1 = x0 + cell - 1, .slot = first_slot + offset});
  }
}

// A selection past the last slot marks no swatch here, unlike the swatches' own rule.
bool marks_swatch(const Draft& d) {
  return d.opts.selected <= LAST_SLOT;
}

void build_palette(Draft& d) {
  const Swatches g = palette_geometry(d.opts.width, d.n);
  d.record("palette");
  d.body.push_back(prefixed(d.opts.gutter, chrome::title("Palette", d.slots, "")));
  const CellRows rows =
      palette::palette_rows(d.slots, g.cols, marks_swatch(d), d.opts.selected, g.hex);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    record_hits(d, d.body.size(), g.cols, 0, PALETTE_COUNT, g.cell, g.cell, i);
    d.body.push_back(prefixed(d.opts.gutter, rows[i]));
  }
  d.body.push_back(d.legend);
  d.body.emplace_back();
}

void build_interface(Draft& d) {
  const Swatches g = interface_geometry(d.opts.width, d.n);
  d.record("interface");
  d.body.push_back(prefixed(d.opts.gutter, chrome::title("Interface", d.slots, "")));
  const CellRows rows = palette::interface_rows(d.slots, g.cols, marks_swatch(d), d.opts.selected,
                                                g.short_label, g.hex);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    record_hits(d, d.body.size(), g.cols, PALETTE_COUNT, core::SLOT_COUNT - PALETTE_COUNT,
                g.cell + 2, g.cell, i);
    d.body.push_back(prefixed(d.opts.gutter, rows[i]));
  }
  d.body.emplace_back();
}

// Columns left of `width` after `used`, none when nothing is left.
std::size_t room(std::size_t width, std::size_t used) {
  return width > used ? width - used : 0;
}

void build_selected(Draft& d) {
  d.record("selected");
  const std::string_view name = core::SLOT_NAMES[std::min(d.opts.selected, LAST_SLOT)];
  const std::string_view colour = slot_hex(d.slots, name);

  CellRow core_row = grid::selected_core(d.slots, name, colour, d.opts.gutter);
  const std::size_t a = layout::row_width(core_row);
  const CellRow readout = hsv::hsv_readout(d.slots, colour, room(d.opts.width, a + 3));
  if (!readout.empty()) {
    append(core_row, plain("   "));
    append(core_row, readout);
  }
  d.body.push_back(std::move(core_row));

  CellRow sample = plain(d.opts.gutter + d.opts.gutter);
  append(sample, painted("AaBbCc 0123 ", colour, ""));
  const std::string text = hsv::hsv_text(colour);
  if (core::text::char_count(text) + 3 + layout::row_width(sample) <= d.opts.width) {
    append(sample, plain("   "));
    append(sample, painted(text, slot_hex(d.slots, "palette-8"), ""));
  }
  d.body.push_back(std::move(sample));
  d.body.emplace_back();
}

}  // namespace

std::vector<chrome::Hint> editor_hints(std::size_t undo_depth) {
  return {
      {"arrows", "move"},   {"w/e", "hue"},
      {"s/d", "sat"},       {"x/c", "val"},
      {"^S", "save"},       {"^A", "apply"},
      {"N", "save as new"}, {"u", fmt::format("undo({})", undo_depth)},
      {"r", "revert"},      {"t", "themes"},
      {"i", "import"},
  };
}

Draft::Draft(const FrameOpts& o, const core::Slots& s)
    : opts(o),
      slots(s),
      n(core::text::char_count(o.gutter)),
      legend(painted("  0-7 base   8-15 bright", slot_hex(s, "palette-8"), "")) {}

void Draft::record(std::string_view name) {
  starts.push_back({std::string(name), body.size()});
}

CellRow prefixed(std::string_view prefix, const CellRow& row) {
  CellRow out = plain(prefix);
  append(out, row);
  return out;
}

CellRow head_label(const Draft& d, bool beside_wordmark) {
  // "  tintra  " and the two spaces before the subhead, or the indent and those two spaces.
  const std::size_t reserve = beside_wordmark ? 12 : 4;
  CellRow row = painted(d.opts.head, slot_hex(d.slots, "foreground"), "");
  const std::size_t chars =
      core::text::char_count(d.opts.head) + core::text::char_count(d.opts.subhead);
  if (!d.opts.subhead.empty() && chars + reserve <= d.opts.width) {
    append(row, plain("  "));
    append(row, painted(d.opts.subhead, slot_hex(d.slots, "palette-8"), ""));
  }
  return row;
}

CellRow beside_panel(const Draft& d, CellRow lead, const CellRow& panel_row) {
  CellRow row = grid::pad_left(std::move(lead));
  append(row, panel_row);
  return layout::clip_row(row, d.opts.width);
}

FrameOut frame(const FrameOpts& opts, const core::Slots& slots, const Switches& switches) {
  if (opts.width < floor::MIN_WIDTH || opts.height < floor::MIN_HEIGHT)
    return {.rows = {floor::too_small_frame(opts.width)}, .hits = {}, .sections = {}};

  Draft d(opts, slots);
  build_hints(d);
  const bool top_panel = opts.width >= TOP_PANEL_MIN_WIDTH && !grid::switch_off(switches.top);
  if (top_panel)
    build_top_header(d,
                     grid::top_right_panel_rows(opts.head, opts.subhead, slots, opts.selected,
                                                opts.width - WORDMARK_COLUMNS, switches.top_new));
  else
    build_one_row_header(d);
  build_palette(d);
  build_interface(d);
  if (!top_panel) build_selected(d);
  return fit(d);
}

}  // namespace tintra::render::frame
