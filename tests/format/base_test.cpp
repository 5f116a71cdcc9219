#include "format/base.hpp"

#include <gtest/gtest.h>

#include "format/kitty.hpp"

namespace tintra::format::base {
namespace {

using Lines = std::vector<std::string_view>;

TEST(Base, SplitLines) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\r\nb\r", {"a\r", "b"}},
      {"\n", {""}},
      // A byte order mark that opens the text is part of no line; one further on is kept.
      {"\xEF\xBB\xBF", {""}},
      {"\xEF\xBB\xBF\n", {""}},
      {"\xEF\xBB\xBF"
       "a\r\nb",
       {"a", "b"}},
      {"a\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"\xEF\xBB", {"\xEF\xBB"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
    EXPECT_EQ(join(split_raw(c.text)), c.text) << c.text;
  }
}

TEST(Base, HexVal) {
  struct Case {
    std::string line;
    std::size_t at;
    std::optional<Span> span;
  } cases[] = {
      {"x #1d1f21 y", 2, Span{2, 9}},       {"1D1F21", 0, Span{0, 6}},
      {"#1d1f21,", 0, Span{0, 7}},          {"#1d1f21\"", 0, Span{0, 7}},
      {"#1d1f21a", 0, std::nullopt},        {"#1d1f21_x", 0, std::nullopt},
      {"#1d1f21\xC3\xA9", 0, std::nullopt},  // a letter outside ASCII
      {"#1d1f21\xD9\xA3", 0, std::nullopt},  // an Arabic-Indic digit
      {"#1d1f21\xFF", 0, Span{0, 7}},        // not UTF-8: no letter, no digit
      {"#1d1f2", 0, std::nullopt},          {"##1d1f21", 0, std::nullopt},
      {"#1d1f21", 8, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hex_val(c.line, c.at), c.span) << c.line;
}

TEST(Base, ColourTestAndNormalisation) {
  EXPECT_TRUE(format_is_hex(" #ABCDEF\t"));
  EXPECT_FALSE(format_is_hex("##abcdef"));
  EXPECT_EQ(format_normalize_hex(" FF0000 "), "#ff0000");
}

TEST(Base, SpliceLine) {
  struct Case {
    std::string line;
    std::size_t start, end;
    std::string expected;
  } cases[] = {
      {"color1 ff0000 x", 7, 13, "color1 #00ff00 x"},
      {"ab", 5, 9, "ab#00ff00"},                     // clamped to the end
      {"a\xC3\xA9z", 2, 2, "a#00ff00z"},             // widened over the whole character
      {"a\xC3\xA9z", 3, 1, "a\xC3\xA9#00ff00z"},     // end before start
      {"#ff0000\xFF\x80", 0, 7, "#00ff00\xFF\x80"},  // stray bytes are kept
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splice_line(c.line, c.start, c.end, "#00ff00"), c.expected) << c.line;
  }
}

// The flat operations, driven by kitty's matcher.
TEST(Base, ReadFlatLastWins) {
  const auto map =
      read_flat("color1 #111111\nforeground FF0000\ncolor1 #222222\n", kitty::match_line);
  EXPECT_EQ(map, (core::SlotMap{{"palette-1", "#222222"}, {"foreground", "#ff0000"}}));
  EXPECT_TRUE(read_flat("", kitty::match_line).empty());
}

TEST(Base, WriteFlatKeepsEveryOtherByte) {
  auto slots = core::Slots::grey();
  slots.set("palette-1", "#123456");
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      // Same value, same spelling: byte for byte, carriage returns and missing end included.
      {"a\r\ncolor1 #123456 \xFF\r\nb", "a\r\ncolor1 #123456 \xFF\r\nb"},
      // A changed value touches only its span.
      {"a\r\ncolor1 #ABCDEF \xFF\r\nb", "a\r\ncolor1 #123456 \xFF\r\nb"},
      {"color1 #123456\ncolor1 123456\n", "color1 #123456\ncolor1 #123456\n"},
      {"color1 #123456\ncolor1 #12345A", "color1 #123456\ncolor1 #123456"},
      {"color16 #ffffff\n", "color16 #ffffff\n"},  // no slot name: left alone
      // The byte order mark hides no line and stays.
      {"\xEF\xBB\xBF"
       "color1 #ABCDEF\n",
       "\xEF\xBB\xBF"
       "color1 #123456\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_flat(c.text, slots, kitty::match_line), c.expected) << c.text;
  }
}

TEST(Base, InsertAfterLast) {
  const std::vector<std::string> added = {"X1", "X2"};
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", "X1\nX2\n"},
      {"\n", "\nX1\nX2\n"},
      {"a\ncolor1 #111111\n# note\n", "a\ncolor1 #111111\nX1\nX2\n# note\n"},
      {"a\n# note\n", "a\n# note\nX1\nX2\n"},
      {"a\n# note", "a\n# note\nX1\nX2\n"},
      {"a\r\ncolor1 #111111\r\nb", "a\r\ncolor1 #111111\r\nX1\r\nX2\r\nb"},
      {"a\r\nb", "a\r\nb\r\nX1\r\nX2\r\n"},
      {"Background #112233\nz\n", "Background #112233\nX1\nX2\nz\n"},  // any key counts
      {"\xEF\xBB\xBF",
       "\xEF\xBB\xBF"
       "X1\nX2\n"},
      {"\xEF\xBB\xBF"
       "color1 #111111\nz",
       "\xEF\xBB\xBF"
       "color1 #111111\nX1\nX2\nz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(insert_after_last(c.text, kitty::match_line, added), c.expected) << c.text;
  }
  EXPECT_EQ(insert_after_last("a\r", kitty::match_line, {}), "a\r");
}

}  // namespace
}  // namespace tintra::format::base
