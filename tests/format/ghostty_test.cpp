#include "format/ghostty.hpp"

#include <gtest/gtest.h>

#include "format/line_cases.hpp"

namespace tintra::format::ghostty {
namespace {

TEST(Ghostty, MatchLine) {
  const testing::LineCase cases[] = {
      {"palette = 5=#FF0000", "palette-5", "#ff0000"},
      {"PALETTE=5=ff0000", "palette-5", "#ff0000"},
      {"  palette = 5 = #ff0000 # red", "palette-5", "#ff0000"},
      {"palette = 5 #ff0000", std::nullopt, ""},
      {"palette = =#ff0000", std::nullopt, ""},
      {"palette = 16=#ff0000", "palette-16", "#ff0000"},
      {"palette = 05=#ff0000", "palette-05", "#ff0000"},
      {"background #000000", std::nullopt, ""},
      {"background = #000000", "background", "#000000"},
      {"cursor-text = #000000", "cursor-text", "#000000"},
      {"selection-foreground=#0a0b0c", "selection-foreground", "#0a0b0c"},
      {"Foreground = #ffffff", "Foreground", "#ffffff"},
      {"background-opacity = 0.9", std::nullopt, ""},
      {"background-image = x", std::nullopt, ""},
      {"background = #0000001", std::nullopt, ""},
      {"# background = #000000", std::nullopt, ""},
      // Ghostty takes the quotes off a value that is wholly quoted, and only such a value.
      {"background = \"#2B2D3A\"", "background", "#2b2d3a"},
      {"foreground=\"e1e3e4\"  ", "foreground", "#e1e3e4"},
      {"cursor-color = \" #aabbcc \"", "cursor-color", "#aabbcc"},
      {"palette = \"5=#FF0000\"", "palette-5", "#ff0000"},
      {"palette = \" 5 = #ff0000\"", "palette-5", "#ff0000"},
      {"palette = 5=\"#ff0000\"", std::nullopt, ""},
      {"background = \"#2b2d3a", std::nullopt, ""},
      {"background = \"#2b2d3a\" # dark", std::nullopt, ""},
      {"background = \"#2b2d3a\"x", std::nullopt, ""},
      {"background = '#2b2d3a'", std::nullopt, ""},
  };
  testing::expect_line_cases(match_line, read_text, cases);
}

// What speaks for Ghostty when a file's format is guessed: from the first TOML table header on,
// only values without quotes.
TEST(Ghostty, ReadUnlikeToml) {
  EXPECT_EQ(read_unlike_toml("background = \"#000000\"\n  [colors.primary]\nforeground = "
                             "\"#ffffff\"\npalette = \"1=#ff0000\"\ncursor-color = #FF0000\n"),
            (core::SlotMap{{"background", "#000000"}, {"cursor-color", "#ff0000"}}));
  EXPECT_EQ(read_unlike_toml("[colors.primary]\nbackground = \"#000000\"\n"), core::SlotMap{});
}

TEST(Ghostty, WriteText) {
  auto slots = core::Slots::grey();
  slots.set("palette-5", "#abcdef");
  slots.set("foreground", "#fefefe");
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"PALETTE=5=ff0000\n", "PALETTE=5=#abcdef\n"},
      {"palette = 16=#ff0000\nForeground = #ffffff\n",
       "palette = 16=#ff0000\nForeground = #ffffff\n"},
      {"font-size = 12\r\nforeground = #FFFFFF\r\n", "font-size = 12\r\nforeground = #fefefe\r\n"},
      {"foreground = \"#E1E3E4\"\npalette = \"5=ff0000\"\n",
       "foreground = \"#fefefe\"\npalette = \"5=#abcdef\"\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(write_text(c.text, slots), c.expected) << c.text;
}

TEST(Ghostty, InsertText) {
  base::Missing all;
  std::string expected;
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i) {
    all.emplace_back(std::string(core::SLOT_NAMES[i]), "#0000" + std::to_string(10 + i));
    if (i < 16) {
      expected += "palette = " + std::to_string(i) + "=#0000" + std::to_string(10 + i) + "\n";
    } else {
      expected += std::string(core::SLOT_NAMES[i]) + " = #0000" + std::to_string(10 + i) + "\n";
    }
  }
  EXPECT_EQ(insert_text("", all), expected);
  EXPECT_EQ(insert_text("theme = x\nbackground = #000000\nfont-size = 12\n",
                        {{"palette-3", "#aabbcc"}, {"cursor-text", "#000000"}}),
            "theme = x\nbackground = #000000\npalette = 3=#aabbcc\ncursor-text = #000000\n"
            "font-size = 12\n");
}

}  // namespace
}  // namespace tintra::format::ghostty
