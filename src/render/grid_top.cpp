#include <algorithm>
#include <array>

#include "core/text.hpp"
#include "render/banner.hpp"
#include "render/chrome.hpp"
#include "render/grid.hpp"
#include "render/hsv.hpp"
#include "render/layout.hpp"
#include "render/palette.hpp"

namespace tintra::render::grid {

namespace {

constexpr std::string_view SAMPLE = "AaBbCc 0123";
constexpr std::string_view SAMPLE_SPACED = "AaBbCc 0123 ";
constexpr std::size_t NAME_FIELD = 20;
constexpr std::size_t MIN_STRIP = 52;
constexpr std::size_t MIN_CHIPS = 7;

std::string_view selected_name(std::size_t sel) {
  return core::SLOT_NAMES[std::min(sel, core::SLOT_COUNT - 1)];
}

// The field, a plain space and the colour text: the tail that the "selected" line and the
// swatch line share.
void append_name_and_hex(CellRow& row, const core::Slots& slots, std::string_view name,
                         std::string_view hex) {
  append(row, painted(palette::ljust(name, NAME_FIELD), slot_hex(slots, "foreground"), ""));
  append(row, plain(" "));
  append(row, painted(hex, slot_hex(slots, "palette-8"), ""));
}

CellRow bold_name(const core::Slots& slots, std::string_view name) {
  return chrome::chrome_bold(painted(name, slot_hex(slots, "foreground"), ""));
}

// The name, then as much of the extra text as `width` characters hold: all of it, or an
// ellipsis and its end.
CellRow head_rule(const core::Slots& slots, std::string_view name, std::string_view extra,
                  std::size_t width) {
  CellRow row = bold_name(slots, name);
  if (extra.empty()) return row;
  const std::size_t name_chars = core::text::char_count(name);
  const std::u32string extra_chars = core::text::decode(extra);
  const std::string_view muted = slot_hex(slots, "palette-8");
  if (name_chars + extra_chars.size() + 2 <= width) {
    append(row, plain("  "));
    append(row, painted(extra, muted, ""));
  } else if (name_chars + 3 < width) {
    const std::size_t keep = std::min(width - name_chars - 3, extra_chars.size());
    append(row, plain("  "));
    append(row, painted("…" + core::text::encode(extra_chars.substr(extra_chars.size() - keep)),
                        muted, ""));
  }
  return row;
}

CellRow fitted_head(const core::Slots& slots, std::string_view name, std::string_view extra,
                    std::size_t width) {
  return pad_visible(layout::clip_row(head_rule(slots, name, extra, width), width), width);
}

// "  " and the sample text in the selected colour.
CellRow sample_row(std::string_view text, std::string_view colour) {
  CellRow row = plain("  ");
  append(row, painted(text, colour, ""));
  return row;
}

bool banner_fits(const CellRows& rows, std::size_t left) {
  if (left == 12) return rows.size() == 1;
  return rows.size() > 1 && layout::row_width(rows.front()) <= left;
}

CellRows older_panel(std::string_view name, std::string_view extra, const core::Slots& slots,
                     std::size_t sel, std::size_t width) {
  const std::string_view slot = selected_name(sel);
  const std::string_view colour = slot_hex(slots, slot);
  const std::string_view muted = slot_hex(slots, "palette-8");

  CellRow head = bold_name(slots, name);
  if (!extra.empty() && layout::visible(name) + 2 + layout::visible(extra) <= width) {
    append(head, plain("  "));
    append(head, painted(extra, muted, ""));
  }

  CellRow core_line = selected_core(slots, slot, colour, "");
  const std::size_t used = layout::row_width(core_line) + 3;
  const CellRow readout = hsv::hsv_readout(slots, colour, used <= width ? width - used : 0);
  if (!readout.empty()) {
    append(core_line, plain("   "));
    append(core_line, readout);
  }

  CellRow sample = sample_row(SAMPLE_SPACED, colour);
  const std::string numbers = hsv::hsv_text(colour);
  if (layout::row_width(sample) + 3 + layout::visible(numbers) <= width) {
    append(sample, plain("   "));
    append(sample, painted(numbers, muted, ""));
  }
  return {std::move(head), std::move(core_line), std::move(sample)};
}

}  // namespace

bool switch_off(std::optional<std::string_view> value) {
  return value == "0";
}

std::size_t widest_row(const CellRows& rows) {
  std::size_t widest = 0;
  for (const CellRow& row : rows)
    widest = std::max(widest, layout::row_width(row));
  return widest;
}

CellRow pad_visible(CellRow row, std::size_t width) {
  for (std::size_t used = layout::row_width(row); used < width; ++used)
    row.emplace_back(U' ', "", "");
  return row;
}

CellRow pad_left(CellRow row) {
  return pad_visible(std::move(row), 12);
}

CellRow selected_core(const core::Slots& slots, std::string_view name, std::string_view hex,
                      std::string_view prefix) {
  CellRow row = plain(prefix);
  append(row, chrome::chrome_bold(painted("selected", slot_hex(slots, "foreground"), "")));
  append(row, plain(" "));
  append_name_and_hex(row, slots, name, hex);
  return row;
}

CellRow selected_swatch(const core::Slots& slots, std::string_view name, std::string_view hex) {
  CellRow row = painted("  ", "", hex);
  append(row, plain(" "));
  append_name_and_hex(row, slots, name, hex);
  return row;
}

CellRows top_left_rows(const core::Slots& slots, std::size_t width) {
  if (CellRows big = banner::banner_lines(slots, true, width, std::nullopt); !big.empty())
    return big;
  if (CellRows mini = banner::mini_banner_lines(slots, true, width); !mini.empty()) return mini;
  CellRow row = plain("  ");
  append(row, chrome::wordmark(slots));
  return {std::move(row)};
}

EditorMeta top_editor_meta(std::string_view name, std::string_view extra, const core::Slots& slots,
                           std::size_t sel, std::optional<std::size_t> width, bool variant) {
  const std::string_view slot = selected_name(sel);
  const std::string_view colour = slot_hex(slots, slot);
  const CellRow sample = sample_row(SAMPLE, colour);
  const std::size_t w = width.value_or(std::max(
      layout::row_width(selected_core(slots, slot, colour, "")), layout::row_width(sample)));
  EditorMeta meta{{fitted_head(slots, name, extra, w)}, {selected_swatch(slots, slot, colour)}, w};
  if (variant) {
    meta.body.push_back(sample);
  } else {
    append(meta.body.front(), plain("   "));
    append(meta.body.front(), painted(SAMPLE, colour, ""));
  }
  return meta;
}

std::optional<TopLayout> top_layout(std::size_t width, std::string_view name,
                                    std::string_view extra, const core::Slots& slots,
                                    std::size_t sel, std::size_t pad,
                                    std::optional<std::string_view> top_switch) {
  if (switch_off(top_switch)) return std::nullopt;
  const std::size_t label =
      layout::visible(name) + (extra.empty() ? 0 : 2) + layout::visible(extra);
  const std::size_t name_width = std::max<std::size_t>(layout::visible(name), 1);
  const std::array<std::size_t, 2> body = {
      widest_row(top_editor_meta(name, extra, slots, sel, std::nullopt, false).body),
      widest_row(top_editor_meta(name, extra, slots, sel, std::nullopt, true).body)};
  if (width < MIN_STRIP) return std::nullopt;
  const std::size_t gap = 2 + 2 * pad;
  for (const bool variant : {false, true}) {
    const std::size_t b = body[variant ? 1 : 0];
    for (const std::size_t left : {52u, 25u, 12u}) {
      const std::size_t avail = width - left;
      if (gap + b + name_width > avail) continue;
      if (!banner_fits(top_left_rows(slots, left), left)) continue;
      const std::size_t meta = std::min(label, avail - gap - b);
      return TopLayout{left, meta, avail - meta, variant};
    }
  }
  return std::nullopt;
}

MetaRows top_meta_rows(std::string_view name, std::string_view extra, const core::Slots& slots,
                       std::size_t sel) {
  const std::string_view slot = selected_name(sel);
  const std::string_view colour = slot_hex(slots, slot);
  CellRow core_line = selected_core(slots, slot, colour, "");
  CellRow sample = sample_row(SAMPLE_SPACED, colour);
  append(sample, plain("   "));
  append(sample, painted(hsv::hsv_text(colour), slot_hex(slots, "palette-8"), ""));
  const std::size_t w = std::max(layout::row_width(core_line), layout::row_width(sample));
  return {{fitted_head(slots, name, extra, w), pad_visible(std::move(core_line), w),
           pad_visible(layout::clip_row(sample, w), w)},
          w};
}

std::optional<CellRows> top_right_panel_rows_split(std::string_view name, std::string_view extra,
                                                   const core::Slots& slots, std::size_t sel,
                                                   std::size_t width) {
  MetaRows meta = top_meta_rows(name, extra, slots, sel);
  if (width < meta.width + 12) return std::nullopt;
  const std::size_t chips = width - meta.width - 12;
  if (chips < MIN_CHIPS) return std::nullopt;
  const std::string_view colour = slot_hex(slots, selected_name(sel));
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const CellRow strip = hsv::hsv_axis(slots, colour, axis, chips);
    if (strip.empty()) return std::nullopt;
    append(meta.rows[axis], plain("  "));
    append(meta.rows[axis], strip);
  }
  return std::move(meta.rows);
}

CellRows top_right_panel_rows(std::string_view name, std::string_view extra,
                              const core::Slots& slots, std::size_t sel, std::size_t width,
                              std::optional<std::string_view> top_new_switch) {
  if (!switch_off(top_new_switch)) {
    if (auto rows = top_right_panel_rows_split(name, extra, slots, sel, width)) return *rows;
  }
  return older_panel(name, extra, slots, sel, width);
}

}  // namespace tintra::render::grid
