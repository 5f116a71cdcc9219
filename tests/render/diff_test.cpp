#include "render/diff.hpp"

#include <gtest/gtest.h>

namespace tintra::render::diff {
namespace {

core::Slots theme() {
  core::Slots slots = core::Slots::grey();
  slots.set("palette-1", "#aa0000");
  slots.set("palette-2", "#00aa00");
  slots.set("palette-6", "#00aaaa");
  slots.set("palette-8", "#555555");
  return slots;
}

TEST(Diff, ExactTextsAndColours) {
  const CellRows rows = diff_lines(theme(), std::nullopt, "");
  struct Case {
    std::string text;
    std::string colour;
  } cases[] = {
      {"@@ -6,2 +6,2 @@ pub fn main() !void {", "#555555"},
      {"-var count: u32 = 42;   // your palette", "#aa0000"},
      {"+var count: u32 = 0x2A;  // your palette", "#00aa00"},
      {"-std.debug.print(\"{d} colours\\n\", .{count});", "#aa0000"},
      {"+std.debug.print(\"{d} slots\\n\", .{count});", "#00aa00"},
  };
  ASSERT_EQ(rows.size(), 5u);
  const std::size_t widths[] = {37, 39, 40, 44, 42};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(row_text(rows[i]), cases[i].text) << i;
    EXPECT_EQ(rows[i].size(), widths[i]) << i;
    for (std::size_t k = 0; k < rows[i].size(); ++k) {
      const bool marker = i == 0 && k < 2;
      EXPECT_EQ(rows[i][k].fg, marker ? "#00aaaa" : cases[i].colour) << i << ":" << k;
      EXPECT_EQ(rows[i][k].bg, "");
      EXPECT_FALSE(rows[i][k].bold);
    }
  }
}

TEST(Diff, GutterAndWidth) {
  const CellRows guttered = diff_lines(theme(), std::nullopt, "  ");
  for (const CellRow& row : guttered) {
    EXPECT_EQ(row[0], Cell(U' ', "", ""));
    EXPECT_EQ(row[1], Cell(U' ', "", ""));
  }
  const CellRows cut = diff_lines(theme(), 10, "");
  EXPECT_EQ(row_text(cut[0]), "@@ -6,2 +6");
  for (const CellRow& row : cut)
    EXPECT_EQ(row.size(), 10u);
  const CellRows none = diff_lines(theme(), 0, "  ");
  ASSERT_EQ(none.size(), 5u);
  for (const CellRow& row : none)
    EXPECT_TRUE(row.empty());
}

}  // namespace
}  // namespace tintra::render::diff
