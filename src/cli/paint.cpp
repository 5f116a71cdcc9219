#include "cli/paint.hpp"

#include <fmt/format.h>
#include <algorithm>

#include "core/safe_text.hpp"
#include "core/slots.hpp"
#include "core/text.hpp"

namespace tintra::cli {
namespace {

std::string sgr_colour(int layer, render::Colour colour) {
  return fmt::format("\x1b[{};2;{};{};{}m", layer, colour.red(), colour.green(), colour.blue());
}

struct Style {
  render::Colour fg;
  render::Colour bg;
  bool bold;
  bool operator==(const Style&) const = default;
};

void flush_run(std::string& out, std::string& run, const Style& style) {
  if (run.empty()) return;
  std::string prefix;
  if (style.bold) prefix += "\x1b[1m";
  if (!style.fg.empty()) prefix += sgr_colour(38, style.fg);
  if (!style.bg.empty()) prefix += sgr_colour(48, style.bg);
  if (prefix.empty()) {
    out += run;
  } else {
    out += prefix;
    out += run;
    out += "\x1b[0m";
  }
  run.clear();
}

}  // namespace

std::array<unsigned char, 3> rgb(std::string_view colour) {
  const std::optional<core::Rgb> c = core::parse_rgb(core::text::trim(colour));
  if (!c) return {0, 0, 0};
  return {static_cast<unsigned char>(c->red), static_cast<unsigned char>(c->green),
          static_cast<unsigned char>(c->blue)};
}

std::string paint_ansi(const render::CellRow& row) {
  std::string out;
  std::string run;
  std::optional<Style> current;
  for (const render::Cell& cell : row) {
    const Style style{cell.fg, cell.bg, cell.bold};
    if (current != style) {
      if (current) flush_run(out, run, *current);
      current = style;
    }
    core::text::append_utf8(
        run, core::text::is_terminal_control(cell.ch) ? core::text::REPLACEMENT : cell.ch);
  }
  if (current) flush_run(out, run, *current);
  while (out.ends_with(' '))
    out.pop_back();
  return out;
}

std::string swatch(std::string_view label, std::string_view colour, std::size_t width) {
  const auto [br, bg, bb] = rgb(colour);
  // The contrast test reads the same channels, so an unreadable colour is a black chip with
  // white text rather than a stop.
  const double luminance = 0.2126 * br + 0.7152 * bg + 0.0722 * bb;
  const auto [fr, fg, fb] = rgb(luminance > 140.0 ? "#000000" : "#ffffff");
  std::string padded = core::text::terminal_safe(label);
  for (std::size_t n = core::text::char_count(label); n < width; ++n)
    padded += ' ';
  return fmt::format("\x1b[48;2;{};{};{}m\x1b[38;2;{};{};{}m{}\x1b[0m", br, bg, bb, fr, fg, fb,
                     padded);
}

std::string clip(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t counted = 0;
  bool in_escape = false;
  for (std::size_t i = 0; i < text.size();) {
    const core::text::Decoded d = core::text::decode_at(text, i);
    const std::string_view bytes = text.substr(i, d.len);
    i += d.len;
    if (in_escape) {
      out += bytes;
      if (d.valid && d.cp == U'm') in_escape = false;
    } else if (d.valid && d.cp == 0x1B) {
      out += bytes;
      in_escape = true;
    } else if (counted < width) {
      out += bytes;
      ++counted;
    }
  }
  return out;
}

}  // namespace tintra::cli
