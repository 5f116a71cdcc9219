#include <algorithm>

#include "app/filler.hpp"
#include "app/panel.hpp"
#include "app/sections.hpp"
#include "app/shell.hpp"
#include "app/sizes.hpp"
#include "render/floor.hpp"
#include "render/grid.hpp"

namespace tintra::app::shell {

namespace {

constexpr std::size_t MIN_INNER = 40;
constexpr std::size_t MIN_FRAME_HEIGHT = 12;
constexpr std::size_t FRAME_HEIGHT_SLACK = 5;
constexpr std::size_t TRIES = 3;

enum class Group { Top, Theme, Examples, Left };

const render::frame::Section* first_named(const std::vector<render::frame::Section>& sections,
                                          std::string_view name) {
  const auto it = std::ranges::find_if(
      sections, [&](const render::frame::Section& s) { return s.name == name; });
  return it == sections.end() ? nullptr : &*it;
}

// Whether the selected-slot block stands above the palette, so it joins the top rows.
bool selected_on_top(const std::vector<render::frame::Section>& sections) {
  const render::frame::Section* selected = first_named(sections, "selected");
  const render::frame::Section* palette = first_named(sections, "palette");
  return selected != nullptr && palette != nullptr && selected->first < palette->first;
}

Group group_of(std::string_view name, bool selected_top) {
  if (name == "header") return Group::Top;
  if (name == "selected") return selected_top ? Group::Top : Group::Theme;
  if (name == "palette" || name == "interface") return Group::Theme;
  if (is_live_section(name)) return Group::Examples;
  if (name == "hints" || name == "status") return Group::Left;
  return Group::Top;
}

// The frame rows a section covers, cut at the last row.
void append_rows(render::CellRows& out, const render::CellRows& rows, std::size_t first,
                 std::size_t end) {
  for (std::size_t r = first; r < std::min(end, rows.size()); ++r)
    out.push_back(rows[r]);
}

render::frame::Hit moved(const render::frame::Hit& hit, std::size_t row, std::size_t shift) {
  return render::frame::Hit{row, hit.x0 + shift, hit.x1 + shift, hit.slot};
}

// A stacked plan's frame rows parted between the panels: the rows above the THEME panel, the
// THEME panel's rows and swatch hits (on the screen), and the sections of the EXAMPLES panel.
struct StackedSplit {
  render::CellRows top_rows;
  render::CellRows theme_rows;
  std::vector<render::frame::Hit> theme_hits;
  std::vector<render::frame::Section> examples;
};
StackedSplit split_plan(const StackedPlan& plan) {
  const bool selected_top = selected_on_top(plan.frame_sections);
  StackedSplit split;
  std::size_t theme_offset = 0;
  for (const render::frame::Section& section : plan.frame_sections) {
    const Group group = group_of(section.name, selected_top);
    const std::size_t end = section.first + section.count;
    if (group == Group::Top) append_rows(split.top_rows, plan.frame_rows, section.first, end);
    if (group == Group::Examples) split.examples.push_back(section);
    if (group != Group::Theme) continue;
    append_rows(split.theme_rows, plan.frame_rows, section.first, end);
    for (const render::frame::Hit& hit : plan.frame_hits)
      if (hit.row >= section.first && hit.row < end)
        split.theme_hits.push_back(moved(
            hit, plan.top_height + 1 + theme_offset + (hit.row - section.first), plan.air + 1));
    theme_offset += section.count;
  }
  return split;
}

}  // namespace

std::optional<StackedPlan> Shell::lay_stacked(std::size_t width, std::size_t height,
                                              std::size_t air, const Switches& switches) const {
  const std::size_t overhead = 2 + 2 * air;
  if (width < overhead || width - overhead < MIN_INNER) return std::nullopt;
  const std::size_t inner = width - overhead;
  std::size_t h = std::max(minus(height, FRAME_HEIGHT_SLACK), MIN_FRAME_HEIGHT);
  for (std::size_t attempt = 0; attempt < TRIES && h >= MIN_FRAME_HEIGHT; ++attempt) {
    render::frame::FrameOut out =
        render::frame::frame(frame_request(editor, "", inner, h), editor.slots, switches.frame());
    std::size_t frame_top = 0;
    if (const auto* header = first_named(out.sections, "header")) frame_top += header->count;
    if (selected_on_top(out.sections)) frame_top += first_named(out.sections, "selected")->count;
    std::optional<TopCache> strip = build_top(width, air, switches);
    const std::size_t top_height = strip ? strip->rows : frame_top;
    const bool live = std::ranges::any_of(
        out.sections, [](const render::frame::Section& s) { return is_live_section(s.name); });
    const std::size_t extra = minus(top_height, frame_top) + (live ? 4 : 2);
    if (h + extra <= height)
      return StackedPlan{std::move(out.rows),
                         std::move(out.hits),
                         std::move(out.sections),
                         std::move(strip),
                         top_height,
                         frame_top,
                         air};
    h = minus(height, extra);
  }
  return std::nullopt;
}

void Shell::mount_stacked(StackedPlan plan, std::size_t width, std::size_t body,
                          const Switches& switches) {
  const core::Slots& colours = editor.slots;
  const std::size_t air = plan.air;
  const std::size_t inner = minus(width, 2 + 2 * air);
  StackedSplit split = split_plan(plan);
  // The EXAMPLES panel's first inside row: below the top part and the THEME panel, if any.
  const std::size_t live_top =
      plan.top_height + (split.theme_rows.empty() ? 0 : split.theme_rows.size() + 2) + 1;
  FoldedRows live =
      fold_sections(plan.frame_rows, split.examples,
                    panel::collapsible_enabled(switches.collapsible), collapsed, colours);
  pad_sample_rows(live, split.examples, colours, inner);

  for (render::CellRows* panel_rows : {&split.theme_rows, &live.rows})
    for (render::CellRow& row : *panel_rows)
      row = with_side_air(render::floor::backdrop(row, colours, inner), air, colours);
  for (render::CellRow& row : split.top_rows)
    row = render::floor::backdrop(row, colours, width);

  const std::size_t theme_height = split.theme_rows.empty() ? 0 : split.theme_rows.size() + 2;
  const std::size_t live_height = live.rows.empty() ? 0 : live.rows.size() + 2;
  if (body < plan.top_height + theme_height + live_height) {
    refresh_bare(this->width, body, switches);
    return;
  }

  follow_frame_grid(editor.grid, inner);
  hits = std::move(split.theme_hits);
  std::ranges::copy(shown_hits(plan.frame_hits, live, live_top, air + 1), std::back_inserter(hits));
  for (const FoldedHeader& header : live.headers)
    section_rows.push_back(SectionRow{cut16(live_top + header.row), cut16(air + 1),
                                      cut16(air + 1 + inner), header.name});
  stat_blocks = plan.frame_sections.size();
  stat_widest = render::grid::widest_row(plan.frame_rows);
  top = std::move(plan.top);
  const cells::Rect theme_area =
      cells::make_rect(0, plan.top_height, width, split.theme_rows.size() + 2);
  const cells::Rect live_area = cells::make_rect(
      0, std::size_t(theme_area.y) + (split.theme_rows.empty() ? 0 : theme_area.height), width,
      live.rows.size() + 2);
  stacked = StackedCache{cells::render_rows(split.top_rows, colours),
                         cells::render_rows(split.theme_rows, colours),
                         cells::render_rows(live.rows, colours),
                         air,
                         theme_area,
                         live_area};
  body_lines.clear();
  mode = Mode::Stacked;
}

}  // namespace tintra::app::shell
