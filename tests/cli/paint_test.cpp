#include "cli/paint.hpp"

#include <gtest/gtest.h>

namespace tintra::cli {
namespace {

render::Cell cell(char32_t ch, std::string fg = "", std::string bg = "", bool bold = false) {
  render::Cell c(ch, fg, bg);
  c.bold = bold;
  return c;
}

TEST(Paint, Rgb) {
  struct Case {
    const char* text;
    std::array<unsigned char, 3> expected;
  } cases[] = {
      {"#1D1F21", {29, 31, 33}}, {" 1d1f21 ", {29, 31, 33}}, {"##1d1f21", {29, 31, 33}},
      {"#1d1f2", {0, 0, 0}},     {"#1d1f2g", {0, 0, 0}},     {"#1d1f211", {0, 0, 0}},
      {"", {0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rgb(c.text), c.expected) << c.text;
}

TEST(Paint, AnsiRowsByteForByte) {
  struct Case {
    const char* what;
    render::CellRow row;
    std::string expected;
  } cases[] = {
      {"empty row", {}, ""},
      {"plain text loses trailing spaces",
       {cell('a'), cell(' '), cell('b'), cell(' '), cell(' ')},
       "a b"},
      {"bold foreground", {cell('x', "#ff0000", "", true)}, "\x1b[1m\x1b[38;2;255;0;0mx\x1b[0m"},
      {"one run for one style",
       {cell('a', "#010203", "#0a0b0c"), cell('b', "#010203", "#0a0b0c")},
       "\x1b[38;2;1;2;3m\x1b[48;2;10;11;12mab\x1b[0m"},
      {"bold alone splits runs",
       {cell('a', "#ffffff"), cell('b', "#ffffff", "", true)},
       "\x1b[38;2;255;255;255ma\x1b[0m\x1b[1m\x1b[38;2;255;255;255mb\x1b[0m"},
      {"styled trailing spaces stay, plain ones go",
       {cell(' ', "", "#000000"), cell(' '), cell(' ')},
       "\x1b[48;2;0;0;0m \x1b[0m"},
      {"unreadable colour is black", {cell('z', "red")}, "\x1b[38;2;0;0;0mz\x1b[0m"},
      {"wide characters pass", {cell(U'\u6f22'), cell(U'\u2014')}, "\xE6\xBC\xA2\xE2\x80\x94"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(paint_ansi(c.row), c.expected) << c.what;
}

TEST(Paint, ControlCharactersNeverReachTheTerminal) {
  const std::string fffd = "\xEF\xBF\xBD";
  render::CellRow row;
  for (char32_t ch : {U'\x1b', U'[', U'\x07', U'\x7f', U'\x85', U'\x9b', U'\x9f', U'\xa0', U'\t'})
    row.push_back(cell(ch));
  EXPECT_EQ(paint_ansi(row), fffd + "[" + fffd + fffd + fffd + fffd + fffd + "\xC2\xA0" + fffd);
}

TEST(Paint, SwatchContrastAndPadding) {
  EXPECT_EQ(swatch("hi", "#ffffff", 4), "\x1b[48;2;255;255;255m\x1b[38;2;0;0;0mhi  \x1b[0m");
  EXPECT_EQ(swatch("hi", "#000000", 1), "\x1b[48;2;0;0;0m\x1b[38;2;255;255;255mhi\x1b[0m");
  // Luminance 128 is not above 140.
  EXPECT_EQ(swatch(" 8", "#808080", 2), "\x1b[48;2;128;128;128m\x1b[38;2;255;255;255m 8\x1b[0m");
  // Characters, not bytes, are padded.
  EXPECT_EQ(swatch("\u00e9", "#000000", 3),
            "\x1b[48;2;0;0;0m\x1b[38;2;255;255;255m\u00e9  \x1b[0m");
  // An unreadable colour is a black chip, never a stop; the label's control characters are not
  // written.
  EXPECT_EQ(swatch("a\x1b", "#80", 3), "\x1b[48;2;0;0;0m\x1b[38;2;255;255;255ma\uFFFD \x1b[0m");
  EXPECT_EQ(swatch("x", " #FFFFFF ", 1), "\x1b[48;2;255;255;255m\x1b[38;2;0;0;0mx\x1b[0m");
}

TEST(Paint, ClipKeepsEveryEscapeSequence) {
  const std::string painted = swatch("abcdef", "#000000", 6) + "gh\x1b[0m";
  EXPECT_EQ(clip(painted, 2), "\x1b[48;2;0;0;0m\x1b[38;2;255;255;255mab\x1b[0m\x1b[0m");
  EXPECT_EQ(clip(std::string(30, 'x'), 20), std::string(20, 'x'));
  EXPECT_EQ(clip("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
  EXPECT_EQ(clip("ab\x1b[3", 1), "a\x1b[3");
  EXPECT_EQ(clip("abc", 0), "");
}

}  // namespace
}  // namespace tintra::cli
