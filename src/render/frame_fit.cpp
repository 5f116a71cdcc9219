#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

#include "core/error.hpp"
#include "core/text.hpp"
#include "render/banner.hpp"
#include "render/chrome.hpp"
#include "render/diff.hpp"
#include "render/examples.hpp"
#include "render/floor.hpp"
#include "render/frame_draft.hpp"
#include "render/layout.hpp"
#include "render/sample.hpp"

namespace tintra::render::frame {

namespace {

// Row arithmetic that may go below zero: the fixed blocks alone can overflow the height.
using Rows = std::ptrdiff_t;

// Spare rows at which nothing is given up any more.
constexpr Rows ENOUGH_SPARE = 9;

Rows count(const CellRows& rows) {
  return static_cast<Rows>(rows.size());
}

// The body row to give up next: the last legend row, else the last blank row.
std::optional<std::size_t> expendable_row(const Draft& d) {
  for (const auto& wanted : {d.legend, CellRow{}}) {
    const auto it = std::find(d.body.rbegin(), d.body.rend(), wanted);
    if (it != d.body.rend()) return static_cast<std::size_t>(std::distance(it, d.body.rend()) - 1);
  }
  return std::nullopt;
}

// Gives up legend and blank rows, lowest first, until enough rows are spare; the new spare count.
Rows give_up_rows(Draft& d, Rows spare) {
  while (spare < ENOUGH_SPARE) {
    const auto index = expendable_row(d);
    if (!index) break;
    d.body.erase(d.body.begin() + static_cast<Rows>(*index));
    for (Hit& hit : d.hits)
      if (hit.row > *index) --hit.row;
    for (Start& start : d.starts)
      if (start.first > *index) --start.first;
    ++spare;
  }
  return spare;
}

std::size_t live_width(const Draft& d) {
  return d.opts.width > d.n ? d.opts.width - d.n : 0;
}

void record_live(Draft& d, std::string_view name) {
  d.starts.push_back({std::string(name), d.body.size() + d.live.size()});
}

void add_title(Draft& d, std::string_view name, std::string_view note) {
  d.live.push_back(prefixed(d.opts.gutter, chrome::title(name, d.slots, note)));
}

// The first `rows` of `from`, each behind `gutter`.
void add_rows(Draft& d, const CellRows& from, Rows rows, std::string_view gutter = {}) {
  for (Rows i = 0; i < std::min(rows, count(from)); ++i)
    d.live.push_back(prefixed(gutter, from[static_cast<std::size_t>(i)]));
}

void add_examples(Draft& d, Rows spare) {
  if (spare - 4 < 2) return;
  const Rows shown = std::min<Rows>(spare - 4, 4);
  record_live(d, "examples");
  add_title(d, "examples", "(live buffer: background / selection / cursor)");
  add_rows(d, examples::example_lines(d.slots, true, live_width(d), d.opts.gutter), shown - 1);
}

bool is_blank(const CellRow& row) {
  return std::ranges::all_of(row, [](const Cell& c) { return core::text::is_unicode_space(c.ch); });
}

// The code sample without its opening comment, closing empty row and blank lines.
CellRows reduced(CellRows code) {
  if (code.size() >= 2) code = CellRows(code.begin() + 1, code.end() - 1);
  std::erase_if(code, is_blank);
  return code;
}

void add_diff(Draft& d, Rows diff_rows, Rows left) {
  const bool gap = left >= 3;
  if (gap) d.live.emplace_back();
  d.starts.push_back({"diff", d.body.size() + d.live.size()});
  add_title(d, "live diff", "(git-style: + added, - removed)");
  const std::string twice = d.opts.gutter + d.opts.gutter;
  add_rows(d, diff::diff_lines(d.slots, live_width(d), twice), diff_rows);
  if (left - (gap ? 1 : 0) >= 2) d.live.emplace_back();
}

// The code sample takes what the examples leave; the diff only what the code leaves, in blocks
// of three or five rows so that its removed and added lines come in pairs.
void add_code_and_diff(Draft& d, Rows spare) {
  if (spare - count(d.live) < 2) return;
  CellRows code = sample::sample_lines(d.slots);
  if (spare - count(d.live) - 1 < count(code)) code = reduced(std::move(code));
  if (code.empty()) return;

  const Rows shown = std::min(std::max<Rows>(spare - count(d.live) - 1, 1), count(code));
  const Rows rest = spare - count(d.live) - shown - 1;
  Rows diff_rows = std::clamp<Rows>(rest - 1, 0, 5);
  if (diff_rows % 2 == 0) --diff_rows;
  if (diff_rows >= 3) add_diff(d, diff_rows, rest - diff_rows);

  record_live(d, "sample");
  add_title(d, "live code", "(truecolor, no reload needed)");
  add_rows(d, code, shown, d.opts.gutter + d.opts.gutter);
  // The shown code rows count twice here (once inside the live rows): the closing blank row
  // only comes on screens with a whole code block's worth of rows to spare below the blocks.
  if (spare - (count(d.live) + shown) >= 2) d.live.emplace_back();
}

CellRows chosen_banner(const Draft& d, Rows free) {
  const BannerMode mode = d.opts.banner;
  if (mode == BannerMode::Off) return {};
  CellRows big = banner::banner_lines(d.slots, true, d.opts.width, std::nullopt);
  if (!big.empty() && (mode == BannerMode::Big || free >= count(big))) return big;
  if (mode != BannerMode::Auto) return {};
  CellRows mini = banner::mini_banner_lines(d.slots, true, d.opts.width);
  if (!mini.empty() && free >= count(mini)) return mini;
  return {};
}

std::size_t first_row_of(const Draft& d, std::string_view name) {
  const auto it =
      std::ranges::find_if(d.starts, [&](const Start& start) { return start.name == name; });
  if (it == d.starts.end())
    core::broken_invariant("tintra-render: no section " + std::string(name));
  return it->first;
}

// The banner replaces the wordmark: it and the rebuilt header take the place of the rows above
// the palette, never the palette's title, and push everything below down by the banner's rows.
void place_banner(Draft& d, Rows free) {
  CellRows head = chosen_banner(d, free);
  if (head.empty()) return;
  const std::size_t banner_rows = head.size();
  const std::size_t palette = first_row_of(d, "palette");

  std::size_t replaced = palette;
  if (d.top) {
    const std::size_t panel = std::min<std::size_t>(palette, 3);
    for (std::size_t i = 0; i < panel; ++i)
      head.push_back(beside_panel(d, {}, d.top->at(i)));
    head.resize(banner_rows + palette);
  } else {
    // Normally the header row and its blank row; the blank row may have been given up.
    replaced = std::min<std::size_t>(palette, 2);
    CellRow header = plain("  ");
    append(header, head_label(d, false));
    head.push_back(std::move(header));
    head.resize(banner_rows + replaced);
  }
  const auto at = d.body.begin() + static_cast<Rows>(replaced);
  d.body.erase(d.body.begin(), at);
  d.body.insert(d.body.begin(), std::make_move_iterator(head.begin()),
                std::make_move_iterator(head.end()));

  for (Start& start : d.starts)
    if (start.name != "header") start.first += banner_rows;
  for (Hit& hit : d.hits)
    hit.row += banner_rows;
}

std::vector<Section> sections(const std::vector<Start>& starts, std::size_t total) {
  std::vector<Section> out;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].first : total;
    out.push_back({starts[i].name, starts[i].first, end - starts[i].first});
  }
  return out;
}

// Cuts the body and live rows so that, with the hint rows below them, the screen fits its
// height; the hint rows always survive.
FrameOut assemble(Draft& d) {
  const std::size_t h = d.hint_rows.size();
  CellRows rows = std::move(d.body);
  rows.insert(rows.end(), std::make_move_iterator(d.live.begin()),
              std::make_move_iterator(d.live.end()));
  if (rows.size() + h > d.opts.height) rows.resize(d.opts.height > h ? d.opts.height - h : 0);
  const std::size_t upper = rows.size();

  // Blocks below the cut are gone; the foot's sections follow the hint rows to where they land.
  std::vector<Start> kept;
  for (Start& start : d.starts)
    if (start.first < upper) kept.push_back(std::move(start));
  if (d.opts.hints) kept.push_back({"hints", upper});
  if (d.has_status) kept.push_back({"status", upper + h - 1});

  rows.insert(rows.end(), std::make_move_iterator(d.hint_rows.begin()),
              std::make_move_iterator(d.hint_rows.end()));
  std::erase_if(d.hits, [&](const Hit& hit) { return hit.row >= upper; });
  for (CellRow& row : rows)
    row = floor::backdrop(row, d.slots, d.opts.width);

  FrameOut out;
  out.sections = sections(kept, rows.size());
  out.rows = std::move(rows);
  out.hits = std::move(d.hits);
  return out;
}

}  // namespace

FrameOut fit(Draft& d) {
  const Rows hints = count(d.hint_rows);
  Rows spare = static_cast<Rows>(d.opts.height) - (count(d.body) + hints);
  spare = give_up_rows(d, spare);
  add_examples(d, spare);
  add_code_and_diff(d, spare);
  place_banner(d, static_cast<Rows>(d.opts.height) - (count(d.body) + count(d.live) + hints));
  return assemble(d);
}

}  // namespace tintra::render::frame
