#include "cli/show.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <vector>

#include "cli/paint.hpp"
#include "core/text.hpp"
#include "render/banner.hpp"
#include "render/cell.hpp"
#include "render/chrome.hpp"

namespace tintra::cli {
namespace {

constexpr std::size_t MIN_WIDTH = 20;

// Below the minimum width every layout is the one of the minimum, so the caller's width and the
// raised one choose the same classes.

// How the sixteen palette chips are laid out at one width.
struct PaletteClass {
  std::size_t per_row;
  std::size_t chip_width;
  bool with_colour;  // the chip names its colour as well as its index
};

PaletteClass palette_class(std::size_t width) {
  if (width >= 106) return {8, 13, true};
  if (width >= 50) return {8, 6, false};
  if (width >= 26) return {4, 6, false};
  return {1, 13, true};
}

std::string_view chip_colour(const core::SlotMap& colours, std::string_view slot) {
  const auto it = colours.find(slot);
  return it == colours.end() ? core::GREY : std::string_view(it->second);
}

std::string trim_spaces_end(std::string text) {
  while (text.ends_with(' '))
    text.pop_back();
  return text;
}

core::Slots slots_of(const core::SlotMap& colours) {
  core::Slots slots = core::Slots::grey();
  for (std::string_view slot : core::SLOT_NAMES)
    if (const auto it = colours.find(slot); it != colours.end()) slots.set(slot, it->second);
  return slots;
}

std::vector<std::string> banner_and_title(std::string_view label, const std::string& path,
                                          const core::Slots& slots, std::size_t w) {
  render::CellRows banner = render::banner::banner_lines(slots, true, w, std::nullopt);
  if (banner.empty()) banner = render::banner::mini_banner_lines(slots, true, w);
  std::vector<std::string> lines;
  for (const render::CellRow& row : banner)
    lines.push_back(paint_ansi(row));

  render::CellRow title;
  if (banner.empty()) {
    title = render::chrome::wordmark(slots);
    render::append(title, render::plain("  "));
  }
  render::append(title, render::chrome::chrome_bold(
                            render::painted(label, render::slot_hex(slots, "foreground"), "")));
  if (!path.empty() && path.size() < w) {
    render::append(title, render::plain("  "));
    render::append(title, render::painted(path, render::slot_hex(slots, "palette-8"), ""));
  }
  lines.push_back(paint_ansi(title));
  return lines;
}

std::vector<std::string> palette_lines(const core::SlotMap& colours, std::size_t w) {
  const PaletteClass layout = palette_class(w);
  std::vector<std::string> lines;
  for (std::size_t first = 0; first < 16; first += layout.per_row) {
    std::string row = "  ";
    for (std::size_t index = first; index < first + layout.per_row; ++index) {
      const std::string_view colour = chip_colour(colours, core::SLOT_NAMES[index]);
      const std::string label = layout.with_colour ? fmt::format(" {:>2} {} ", index, colour)
                                                   : fmt::format(" {:>2}", index);
      row += swatch(label, colour, layout.chip_width);
    }
    lines.push_back(clip(trim_spaces_end(std::move(row)), w));
  }
  return lines;
}

std::vector<std::string> interface_lines(const core::SlotMap& colours, std::size_t w) {
  static constexpr std::string_view ORDER[] = {"background",           "foreground",
                                               "cursor-color",         "cursor-text",
                                               "selection-background", "selection-foreground"};
  const std::size_t column = std::clamp<std::size_t>(w - 13, 8, 21);
  const std::size_t per_row = w >= 2 * column + 26 ? 2 : 1;
  std::vector<std::string> lines;
  for (std::size_t first = 0; first < std::size(ORDER); first += per_row) {
    std::string row;
    for (std::size_t i = first; i < first + per_row; ++i) {
      const std::string_view colour = chip_colour(colours, ORDER[i]);
      const std::string label = fmt::format(" {:<{}} {} ", ORDER[i], column, colour);
      row += "  ";
      row += swatch(label, colour, core::text::char_count(label));
    }
    lines.push_back(clip(trim_spaces_end(std::move(row)), w));
  }
  return lines;
}

}  // namespace

std::string static_preview(std::string_view label, const std::filesystem::path& path,
                           const core::SlotMap& colours, std::size_t width) {
  const std::size_t w = std::max(width, MIN_WIDTH);
  const core::Slots slots = slots_of(colours);
  const std::string dim(render::slot_hex(slots, "palette-8"));

  std::vector<std::string> lines = banner_and_title(label, path.string(), slots, w);
  lines.emplace_back();
  for (std::string& line : palette_lines(colours, w))
    lines.push_back(std::move(line));
  lines.push_back(paint_ansi(render::painted("0-7 base   8-15 bright", dim, "")));
  lines.emplace_back();
  for (std::string& line : interface_lines(colours, w))
    lines.push_back(std::move(line));
  lines.emplace_back();
  render::CellRow hint = render::plain("  ");
  render::append(hint, render::painted("edit interactively:  tintra edit", dim, ""));
  lines.push_back(paint_ansi(hint));
  lines.emplace_back();

  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace tintra::cli
