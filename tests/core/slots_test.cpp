#include "core/slots.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "core/error.hpp"

namespace tintra::core {
namespace {

TEST(Slots, IndexOfNamesAndRefusals) {
  EXPECT_EQ(index_of("palette-0"), 0u);
  EXPECT_EQ(index_of("palette-15"), 15u);
  EXPECT_EQ(index_of("background"), 16u);
  EXPECT_EQ(index_of("selection-foreground"), 21u);
  for (const char* bad : {"Palette-1", "palette-01", "palette-16", "", "cursor"}) {
    EXPECT_THROW(index_of(bad), InternalError) << bad;
  }
  try {
    index_of("Palette-1");
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "tintra-core: unknown slot \"Palette-1\"");
  }
}

TEST(Slots, GreySetAndCopyAreIndependent) {
  Slots a = Slots::grey();
  for (const auto& v : a)
    EXPECT_EQ(v, GREY);
  Slots b = a.clone();
  b.set("cursor-text", "#123456");
  EXPECT_EQ(b[19], "#123456");
  EXPECT_EQ(a[19], "#808080");
  EXPECT_THROW(b.set("nope", "#000000"), InternalError);
}

TEST(Slots, HexToRgbAcceptsHashesAndCase) {
  for (const char* text : {"#ff8000", "ff8000", "##FF8000", "#ff8000ff"}) {
    EXPECT_EQ(hex_to_rgb(text), (Rgb{255, 128, 0})) << text;
  }
  for (const char* bad : {"#ff80", "#gg0000", "", "#"}) {
    EXPECT_THROW(hex_to_rgb(bad), InternalError) << bad;
  }
}

// The one colour-text parser: any leading "#", then exactly six digits; white space is the
// caller's to trim.
TEST(Slots, ParseRgbTakesExactlySixDigits) {
  struct Case {
    const char* text;
    std::optional<Rgb> rgb;
  } cases[] = {
      {"#ff8000", Rgb{255, 128, 0}}, {"##FF8000", Rgb{255, 128, 0}}, {"Ff8000", Rgb{255, 128, 0}},
      {"#ff8000ff", std::nullopt},   {"#ff80", std::nullopt},        {" #ff8000", std::nullopt},
      {"#ff8000 ", std::nullopt},    {"#gg0000", std::nullopt},      {"", std::nullopt},
      {"###", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_rgb(c.text), c.rgb) << c.text;
}

TEST(Slots, RgbToHexRoundsHalfToEvenAndClamps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double r, g, b;
    const char* hex;
  } cases[] = {
      {0.5, 1.5, 2.5, "#000202"},      {-3, 300, 127.5, "#00ff80"}, {nan, 254.5, 0.49, "#00fe00"},
      {254.50001, 12.7, 0, "#ff0d00"}, {255, 255, 255, "#ffffff"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rgb_to_hex(c.r, c.g, c.b), c.hex);
}

TEST(Slots, RoundTripLowerCases) {
  for (const char* hex : {"#1D1F21", "#abcdef", "#000000", "#FFFFFF"}) {
    const Rgb rgb = hex_to_rgb(hex);
    std::string lower = hex;
    for (char& c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(rgb_to_hex(rgb.red, rgb.green, rgb.blue), lower);
  }
}

TEST(Slots, SlotMapIteratesInByteOrder) {
  SlotMap map;
  for (auto name : SLOT_NAMES)
    map.emplace(name, GREY);
  std::vector<std::string> keys;
  for (const auto& [k, v] : map)
    keys.push_back(k);
  const auto pos = [&](const char* k) {
    return std::find(keys.begin(), keys.end(), k) - keys.begin();
  };
  EXPECT_EQ(keys.front(), "background");
  EXPECT_LT(pos("palette-10"), pos("palette-2"));
  EXPECT_EQ(keys.back(), "selection-foreground");
}

}  // namespace
}  // namespace tintra::core
