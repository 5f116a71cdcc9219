#include "render/layout.hpp"

#include <gtest/gtest.h>

#include "core/text.hpp"

namespace tintra::render::layout {
namespace {

TEST(Layout, CharWidthTable) {
  struct Case {
    char32_t ch;
    std::size_t width;
  } cases[] = {
      {U'\t', 1},   {0x1B, 1},   {0x85, 1},   {0x7F, 1},   {0xA0, 1},    {U'a', 1},    {0x4E00, 2},
      {0xFF21, 2},  {0x0301, 0}, {0x200B, 0}, {0x200D, 0}, {0x00AD, 0},  {0x1160, 0},  {0x11A8, 0},
      {0xD7B0, 0},  {0x115F, 2}, {0x0903, 1}, {0x093F, 1}, {0x20001, 2}, {0x2FFFD, 2}, {0x3FFFD, 2},
      {0x1F600, 2}, {0x2014, 1}, {0x20DD, 0}, {0xE000, 1}, {0xAC00, 2},  {0x3000, 2},  {0x0E31, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(char_width(c.ch), c.width) << std::hex << static_cast<unsigned>(c.ch);
  }
}

TEST(Layout, VisibleSkipsEscapeSequences) {
  EXPECT_EQ(visible("\x1b[1;31mabc\x1b[0m"), 3u);
  EXPECT_EQ(visible("\x1b"), 0u);
  EXPECT_EQ(visible("ab\x1b[3"), 2u);
  EXPECT_EQ(visible("a\xE4\xB8\x80"), 3u);
}

TEST(Layout, ClipKeepsTheCharacterThatReachesTheWidth) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string expected;
  } cases[] = {
      {"abc", 2, "ab"},
      {"abc", 0, ""},
      {"abc", 10, "abc"},
      {"a\xE4\xB8\x80"
       "b",
       2, "a\xE4\xB8\x80"},
      {"a\x1b[31mbc", 2, "ab"},
      {"ab\x1b[31m", 2, "ab"},
      {"ab\xCC\x81", 2, "ab"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clip(c.text, c.width), c.expected) << c.text;
}

TEST(Layout, ClipRowCopiesLeadingCells) {
  CellRow row = painted("abc", "#111111", "#222222");
  row[1].bold = true;
  const CellRow two = clip_row(row, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1], row[1]);
  EXPECT_TRUE(clip_row({}, 3).empty());
  EXPECT_TRUE(clip_row(row, 0).empty());
  EXPECT_EQ(clip_row(plain("a\xE4\xB8\x80"
                           "b"),
                     2)
                .size(),
            2u);
}

TEST(Layout, PackFillsLinesGreedily) {
  const std::vector<std::string> words = {"one", "two", "three"};
  struct Case {
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {20, {"one  two  three"}},
      {2, {"one", "two", "three"}},
      {8, {"one  two", "three"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pack(words, c.width, "  "), c.lines) << c.width;
  EXPECT_TRUE(pack({}, 10, " ").empty());
}

}  // namespace
}  // namespace tintra::render::layout
