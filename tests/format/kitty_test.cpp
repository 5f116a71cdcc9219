#include "format/kitty.hpp"

#include <gtest/gtest.h>

#include "format/line_cases.hpp"

namespace tintra::format::kitty {
namespace {

TEST(Kitty, MatchLine) {
  const testing::LineCase cases[] = {
      {"color1 #FF0000", "palette-1", "#ff0000"},
      {"COLOR1=#ff0000", "palette-1", "#ff0000"},
      {"  color1   ff0000", "palette-1", "#ff0000"},
      {"color1 = #ff0000 # red", "palette-1", "#ff0000"},
      {"color1 #ff00001", std::nullopt, ""},
      {"color1 == #ff0000", std::nullopt, ""},
      {"color #ff0000", std::nullopt, ""},
      {"color16 #123456", "palette-16", "#123456"},
      {"color07 #123456", "palette-07", "#123456"},
      {"Background #112233", "Background", "#112233"},
      {"background\t#112233", "background", "#112233"},
      {"cursor #000000", "cursor-color", "#000000"},
      {"CURSOR #000000", "CURSOR", "#000000"},
      {"cursor#ff0000", "cursor-color", "#ff0000"},
      {"selection_background #010203", "selection-background", "#010203"},
      {"selection_foreground none", std::nullopt, ""},
      {"cursor_text_color #000000", std::nullopt, ""},
      {"background_opacity 0.9", std::nullopt, ""},
      {"# color1 #ff0000", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  testing::expect_line_cases(match_line, read_text, cases);
}

TEST(Kitty, WriteText) {
  auto slots = core::Slots::grey();
  slots.set("palette-1", "#abcdef");
  slots.set("cursor-color", "#010101");
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"  color1   ff0000 # red\n", "  color1   #abcdef # red\n"},
      {"cursor #000000\ncursor_text_color #000000\n",
       "cursor #010101\ncursor_text_color #000000\n"},
      {"color16 #123456\nBackground #112233\n", "color16 #123456\nBackground #112233\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(write_text(c.text, slots), c.expected) << c.text;
}

// kitty takes a leading byte order mark for the first character of the first line, which is then
// no option (its loader ignores the line as invalid); the lines after it are read as ever.
TEST(Kitty, AByteOrderMarkSpoilsTheFirstLineOnly) {
  const std::string text =
      "\xEF\xBB\xBF"
      "color1 #111111\ncolor2 #222222\n";
  EXPECT_EQ(read_text(text), (core::SlotMap{{"palette-2", "#222222"}}));
  auto slots = core::Slots::grey();
  slots.set("palette-1", "#abcdef");
  slots.set("palette-2", "#fedcba");
  EXPECT_EQ(write_text(text, slots),
            "\xEF\xBB\xBF"
            "color1 #111111\ncolor2 #fedcba\n");
  EXPECT_EQ(insert_text(text, {{"palette-1", "#abcdef"}}), text + "color1 #abcdef\n");
}

TEST(Kitty, InsertText) {
  const base::Missing missing = {{"palette-3", "#333333"},
                                 {"cursor-color", "#444444"},
                                 {"cursor-text", "#555555"},
                                 {"selection-background", "#666666"}};
  EXPECT_EQ(insert_text("font_size 12\ncolor1 #111111\nmap ctrl+a noop\n", missing),
            "font_size 12\ncolor1 #111111\ncolor3 #333333\ncursor #444444\n"
            "selection_background #666666\nmap ctrl+a noop\n");
  EXPECT_EQ(insert_text("font_size 12", missing),
            "font_size 12\ncolor3 #333333\ncursor #444444\nselection_background #666666\n");
  // cursor-text has no kitty key: it stays missing.
  const auto text = insert_text("", {{"cursor-text", "#555555"}});
  EXPECT_EQ(text, "");
  EXPECT_FALSE(read_text(text).contains("cursor-text"));
}

}  // namespace
}  // namespace tintra::format::kitty
