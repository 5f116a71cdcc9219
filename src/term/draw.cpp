#include "term/draw.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>

#include <fmt/core.h>

#include "core/slots.hpp"
#include "core/text.hpp"
#include "render/layout.hpp"
#include "term/output.hpp"

namespace tintra::term {
namespace {

// "#rrggbb" as "r;g;b" in decimal; anything else is the terminal's default colour.
std::optional<std::string> rgb_parameters(std::string_view colour) {
  if (colour.size() != 7 || colour[0] != '#') return std::nullopt;
  const std::optional<core::Rgb> rgb = core::parse_rgb(colour);
  if (!rgb) return std::nullopt;
  return fmt::format("{};{};{}", static_cast<int>(rgb->red), static_cast<int>(rgb->green),
                     static_cast<int>(rgb->blue));
}

// A cell's character as it goes out: control characters would move the cursor or start a
// sequence, and a character without width would not move it, so both are sent as a space.
char32_t shown(char32_t ch) {
  if (ch < 0x20 || (ch >= 0x7f && ch < 0xa0)) return U' ';
  if (render::layout::char_width(ch) == 0) return U' ';
  return ch;
}

std::size_t columns_of(char32_t ch) {
  return render::layout::char_width(shown(ch));
}

// What a cell looks like on the screen; colours that are not drawn do not count, and reverse
// video stands in for them only on a screen without colours.
struct Look {
  char32_t ch;
  std::string fg;
  std::string bg;
  bool bold;
  bool reverse = false;
  bool operator==(const Look&) const = default;
};

Look look(const render::Cell& cell, bool colour) {
  const auto keep = [colour](const std::string& c) {
    return colour && rgb_parameters(c) ? c : std::string();
  };
  return Look{shown(cell.ch), keep(cell.fg), keep(cell.bg), cell.bold, !colour && cell.standout};
}

class Writer {
 public:
  Writer(std::uint16_t width, bool colour) : width_(width), colour_(colour) {}

  void put(std::uint16_t x, std::uint16_t y, const render::Cell& cell) {
    const Look want = look(cell, colour_);
    if (!cursor_ || cursor_->first != x || cursor_->second != y)
      out_ += fmt::format("\x1b[{};{}H", y + 1, x + 1);
    if (want.bold != pen_.bold) out_ += want.bold ? "\x1b[1m" : "\x1b[22m";
    if (want.reverse != pen_.reverse) out_ += want.reverse ? "\x1b[7m" : "\x1b[27m";
    if (want.fg != pen_.fg) out_ += colour_sequence(want.fg, "38", "\x1b[39m");
    if (want.bg != pen_.bg) out_ += colour_sequence(want.bg, "48", "\x1b[49m");
    pen_.bold = want.bold;
    pen_.reverse = want.reverse;
    pen_.fg = want.fg;
    pen_.bg = want.bg;
    core::text::append_utf8(out_, want.ch);
    const std::size_t next = x + columns_of(want.ch);
    // In the last column the terminal holds the cursor back until the next character, which
    // then wraps; the next cell always gets its own move.
    if (next >= width_) {
      cursor_.reset();
    } else {
      cursor_ = {static_cast<std::uint16_t>(next), y};
    }
  }

  std::string finish() && {
    if (pen_ != Look{U' ', "", "", false}) out_ += RESET_ATTRIBUTES;
    return std::move(out_);
  }

  std::string& out() { return out_; }

 private:
  static std::string colour_sequence(const std::string& colour, std::string_view layer,
                                     std::string_view fallback) {
    if (colour.empty()) return std::string(fallback);
    return fmt::format("\x1b[{};2;{}m", layer, *rgb_parameters(colour));
  }

  std::uint16_t width_;
  bool colour_;
  std::string out_;
  std::optional<std::pair<std::uint16_t, std::uint16_t>> cursor_;
  Look pen_{U' ', "", "", false};
};

}  // namespace

bool colours_allowed(const char* no_color) {
  return no_color == nullptr || *no_color == '\0';
}

bool colours_allowed() {
  return colours_allowed(std::getenv("NO_COLOR"));
}

std::string diff(const Buffer& previous, const Buffer& next, bool colour) {
  if (previous.width() != next.width() || previous.height() != next.height())
    return redraw(next, colour);
  Writer writer(next.width(), colour);
  for (std::uint16_t y = 0; y < next.height(); ++y) {
    bool covered = false;  // the right half of a wide character of the new screen
    bool forced = false;   // the right half of a wide character of the old screen that changed
    for (std::uint16_t x = 0; x < next.width(); ++x) {
      const render::Cell& now = next.at(x, y);
      const render::Cell& was = previous.at(x, y);
      const bool differs = look(now, colour) != look(was, colour);
      if (!covered && (differs || forced)) writer.put(x, y, now);
      // Overwriting either half of a wide character blanks the other half on the terminal, so
      // the cell it reached into has to be sent again.
      forced = differs && columns_of(was.ch) == 2;
      covered = !covered && columns_of(now.ch) == 2;
    }
  }
  return std::move(writer).finish();
}

std::string redraw(const Buffer& next, bool colour) {
  Writer writer(next.width(), colour);
  writer.out() += CLEAR_SCREEN;
  for (std::uint16_t y = 0; y < next.height(); ++y) {
    bool covered = false;
    for (std::uint16_t x = 0; x < next.width(); ++x) {
      const render::Cell& now = next.at(x, y);
      if (!covered) writer.put(x, y, now);
      covered = !covered && columns_of(now.ch) == 2;
    }
  }
  return std::move(writer).finish();
}

}  // namespace tintra::term
