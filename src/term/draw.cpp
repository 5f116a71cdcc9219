#include "term/draw.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/text.hpp"
#include "render/layout.hpp"
#include "term/output.hpp"

namespace tintra::term {
namespace {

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
  render::Colour fg;
  render::Colour bg;
  bool bold;
  bool reverse = false;
  bool operator==(const Look&) const = default;
};

// A colour as the screen shows it: an unreadable one is the default.
render::Colour drawn(render::Colour colour) {
  return colour.is_rgb() ? colour : render::Colour();
}

Look look(const render::Cell& cell, bool colour) {
  if (!colour) return Look{shown(cell.ch), {}, {}, cell.bold, cell.standout};
  return Look{shown(cell.ch), drawn(cell.fg), drawn(cell.bg), cell.bold, false};
}

// Whether two cells look the same on the screen, without building their looks: most cells of a
// frame are unchanged, and this is asked of every one.
bool same_look(const render::Cell& a, const render::Cell& b, bool colour) {
  if (a.bold != b.bold) return false;
  if (!colour && a.standout != b.standout) return false;
  if (colour && (drawn(a.fg) != drawn(b.fg) || drawn(a.bg) != drawn(b.bg))) return false;
  return a.ch == b.ch || shown(a.ch) == shown(b.ch);
}

void append_number(std::string& out, unsigned value) {
  char digits[10];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0)
    out += digits[--n];
}

class Writer {
 public:
  // Appends to `out`.
  Writer(std::uint16_t width, bool colour, std::string& out)
      : width_(width), colour_(colour), out_(out) {}

  void put(std::uint16_t x, std::uint16_t y, const render::Cell& cell) {
    const Look want = look(cell, colour_);
    if (!cursor_ || cursor_->first != x || cursor_->second != y) {
      out_ += "\x1b[";
      append_number(out_, y + 1u);
      out_ += ';';
      append_number(out_, x + 1u);
      out_ += 'H';
    }
    if (want.bold != pen_.bold) out_ += want.bold ? "\x1b[1m" : "\x1b[22m";
    if (want.reverse != pen_.reverse) out_ += want.reverse ? "\x1b[7m" : "\x1b[27m";
    if (want.fg != pen_.fg) colour_sequence(want.fg, "38", "\x1b[39m");
    if (want.bg != pen_.bg) colour_sequence(want.bg, "48", "\x1b[49m");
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

  // Ends the draw in the default attributes.
  void finish() {
    if (pen_ != Look{U' ', {}, {}, false}) out_ += RESET_ATTRIBUTES;
  }

 private:
  void colour_sequence(render::Colour colour, std::string_view layer, std::string_view fallback) {
    if (colour.empty()) {
      out_ += fallback;
      return;
    }
    out_ += "\x1b[";
    out_ += layer;
    out_ += ";2;";
    append_number(out_, colour.red());
    out_ += ';';
    append_number(out_, colour.green());
    out_ += ';';
    append_number(out_, colour.blue());
    out_ += 'm';
  }

  std::uint16_t width_;
  bool colour_;
  std::string& out_;
  std::optional<std::pair<std::uint16_t, std::uint16_t>> cursor_;
  Look pen_{U' ', {}, {}, false};
};

}  // namespace

bool colours_allowed(const char* no_color) {
  return no_color == nullptr || *no_color == '\0';
}

bool colours_allowed() {
  return colours_allowed(std::getenv("NO_COLOR"));
}

void diff_into(std::string& out, const Buffer& previous, const Buffer& next, bool colour) {
  if (previous.width() != next.width() || previous.height() != next.height()) {
    redraw_into(out, next, colour);
    return;
  }
  Writer writer(next.width(), colour, out);
  for (std::uint16_t y = 0; y < next.height(); ++y) {
    bool covered = false;  // the right half of a wide character of the new screen
    bool forced = false;   // the right half of a wide character of the old screen that changed
    for (std::uint16_t x = 0; x < next.width(); ++x) {
      const render::Cell& now = next.at(x, y);
      const render::Cell& was = previous.at(x, y);
      const bool differs = !same_look(now, was, colour);
      if (!covered && (differs || forced)) writer.put(x, y, now);
      // Overwriting either half of a wide character blanks the other half on the terminal, so
      // the cell it reached into has to be sent again.
      forced = differs && columns_of(was.ch) == 2;
      covered = !covered && columns_of(now.ch) == 2;
    }
  }
  writer.finish();
}

void redraw_into(std::string& out, const Buffer& next, bool colour) {
  Writer writer(next.width(), colour, out);
  out += CLEAR_SCREEN;
  for (std::uint16_t y = 0; y < next.height(); ++y) {
    bool covered = false;
    for (std::uint16_t x = 0; x < next.width(); ++x) {
      const render::Cell& now = next.at(x, y);
      if (!covered) writer.put(x, y, now);
      covered = !covered && columns_of(now.ch) == 2;
    }
  }
  writer.finish();
}

std::string diff(const Buffer& previous, const Buffer& next, bool colour) {
  std::string out;
  diff_into(out, previous, next, colour);
  return out;
}

std::string redraw(const Buffer& next, bool colour) {
  std::string out;
  redraw_into(out, next, colour);
  return out;
}

}  // namespace tintra::term
