#include "library/hex.hpp"

#include <gtest/gtest.h>

namespace tintra::library {
namespace {

TEST(Hex, ColourRule) {
  struct Case {
    const char* text;
    bool is_colour;
  } cases[] = {
      {"#1D1f21", true},
      {"1d1f21", true},
      {" \t#1d1f21 ", true},
      {"\xC2\xA0"
       "1d1f21",
       true},
      {"##1d1f21", false},
      {"1d1f2", false},
      {"1d1f21a", false},
      {"#1d1f2g", false},
      {"", false},
      {"#", false},
      {"1d 1f21", false},
      {"\xEF\xBC\x91"
       "d1f21",
       false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_hex(c.text), c.is_colour) << c.text;
}

TEST(Hex, Normalize) {
  EXPECT_EQ(normalize_hex("  ##ABCDEF  "), "#abcdef");
  EXPECT_EQ(normalize_hex("1d1f21"), "#1d1f21");
  EXPECT_EQ(ThemeError{"no such theme"}.what(), "no such theme");
}

}  // namespace
}  // namespace tintra::library
