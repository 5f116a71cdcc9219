#include "core/text.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"

namespace tintra::core::text {
namespace {

TEST(Text, DecodeReplacesEachMaximalInvalidSubpart) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  } cases[] = {
      {"a\xC3\xA9z", U"a\u00e9z"},
      {"\xFF\xFF", U"\uFFFD\uFFFD"},
      {"\xE2\x82", U"\uFFFD"},  // truncated three-byte sequence: one subpart
      {"\xE2\x82x", U"\uFFFDx"},
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate: each byte its own subpart
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(char_count("terminal too small \xE2\x80\x94 need 40x12"), 31u);
  EXPECT_EQ(lossy("a\xFF"), "a\xEF\xBF\xBD");
  EXPECT_FALSE(is_valid_utf8("\xE2\x82"));
  EXPECT_TRUE(is_valid_utf8("\xE2\x82\xAC"));
}

TEST(Text, EncodeAndBoundaries) {
  EXPECT_EQ(encode(U'\u20ac'), "\xE2\x82\xAC");
  EXPECT_EQ(encode(U"a\U0001F600"), "a\xF0\x9F\x98\x80");
  const std::string s = "a\xE2\x82\xAC";
  EXPECT_TRUE(is_char_boundary(s, 1));
  EXPECT_FALSE(is_char_boundary(s, 2));
  EXPECT_EQ(floor_char_boundary(s, 3), 1u);
  EXPECT_EQ(ceil_char_boundary(s, 2), 4u);
  EXPECT_EQ(take_chars(s, 1), "a");
  EXPECT_EQ(take_chars(s, 5), s);
}

TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim("\xC2\xA0 \t#fff\xE3\x80\x80\n"), "#fff");
  EXPECT_EQ(trim("\xE2\x80\x8B"
                 "x"),
            "\xE2\x80\x8B"
            "x");  // zero-width space is not White_Space
  EXPECT_EQ(trim("  \xFF "), "\xFF");
  EXPECT_EQ(trim_end("x\xE2\x80\xA8"), "x");
  EXPECT_FALSE(is_scanner_space('\v'));
  EXPECT_TRUE(is_unicode_space(U'\v'));
}

TEST(Text, PropertiesAndLowerCase) {
  EXPECT_TRUE(is_alphanumeric(U'\u00e9'));
  EXPECT_TRUE(is_alphanumeric(U'\u0663'));  // Arabic-Indic digit three
  EXPECT_TRUE(is_numeric(U'\u00bd'));
  EXPECT_FALSE(is_alphanumeric(U'_'));
  EXPECT_EQ(to_lower("KiTTY \xC3\x89"), "kitty \xC3\xA9");
  EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");  // full mapping of dotted capital I
  EXPECT_TRUE(ascii_iequal("Night", "nIGHT"));
}

TEST(Text, MeansYesInAnyCaseWithoutTrimming) {
  for (const char* yes : {"y", "Y", "yes", "YeS"})
    EXPECT_TRUE(means_yes(yes)) << yes;
  for (const char* no : {"", "n", "ye", "yess", " y", "yes ", "no"})
    EXPECT_FALSE(means_yes(no)) << no;
}

TEST(Text, DebugQuote) {
  EXPECT_EQ(debug_quote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u{1}\"");
  EXPECT_EQ(debug_quote("\xC3\xA9\xFF"), "\"\xC3\xA9\\x{ff}\"");
  EXPECT_EQ(debug_quote("a\xE2\x80\x8B\xC2\xA0"), "\"a\\u{200b}\xC2\xA0\"");
}

TEST(Text, FixedRoundsExactHalvesToEven) {
  struct Case {
    double value;
    int decimals;
    std::size_t width;
    const char* expected;
  } cases[] = {
      {0.5, 0, 3, "  0"},     {1.5, 0, 3, "  2"},     {2.5, 0, 3, "  2"},
      {3.5, 0, 0, "4"},       {359.5, 0, 3, "360"},   {0.49999999999999994, 0, 1, "0"},
      {100.0, 0, 3, "100"},   {1234.0, 0, 3, "1234"}, {0.25, 1, 4, " 0.2"},
      {0.35, 1, 4, " 0.3"},   {0.15, 1, 0, "0.1"},    {359.95, 1, 5, "359.9"},
      {12.25, 1, 5, " 12.2"}, {12.75, 1, 5, " 12.8"}, {-0.4, 0, 3, " -0"},
      {7.0, -1, 0, "7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixed(c.value, c.decimals, c.width), c.expected)
        << c.value << " ." << c.decimals << " width " << c.width;
}

}  // namespace
}  // namespace tintra::core::text
