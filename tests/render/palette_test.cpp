#include "render/palette.hpp"

#include <string>

#include <gtest/gtest.h>

#include "render/layout.hpp"

namespace tintra::render::palette {
namespace {

// Palette slots alternate dark and light; interface slots are dark except selection-background.
core::Slots theme() {
  core::Slots slots = core::Slots::grey();
  for (std::size_t i = 0; i < 16; ++i)
    slots[i] = i % 2 == 0 ? "#102030" : "#f0e0d0";
  slots.set("background", "#101010");
  slots.set("foreground", "#202020");
  slots.set("cursor-color", "#303030");
  slots.set("cursor-text", "#404040");
  slots.set("selection-background", "#fafafa");
  slots.set("selection-foreground", "#505050");
  return slots;
}

// Every cell on the one background, in its contrast colour, all bold or none.
void expect_swatch(const CellRow& row, std::string_view bg, bool bold, const std::string& name) {
  for (const Cell& c : row) {
    EXPECT_EQ(c.bg, bg) << name;
    EXPECT_EQ(c.fg, contrast(bg)) << name;
    EXPECT_EQ(c.bold, bold) << name;
  }
}

TEST(Palette, NamedAbbr) {
  struct Case {
    const char* name;
    const char* abbr;
  } cases[] = {{"background", "BG"},           {"foreground", "FG"},
               {"cursor-color", "CC"},         {"cursor-text", "CT"},
               {"selection-background", "SB"}, {"selection-foreground", "SF"},
               {"palette-3", "palette-3"},     {"Background", "Background"}};
  for (const auto& c : cases)
    EXPECT_EQ(named_abbr(c.name), c.abbr) << c.name;
}

TEST(Palette, LjustCountsCharacters) {
  EXPECT_EQ(ljust("ab", 4), "ab  ");
  EXPECT_EQ(ljust("abcdef", 4), "abcdef");
  EXPECT_EQ(ljust("\u00E9\u2014", 3), "\u00E9\u2014 ");
  EXPECT_EQ(ljust("", 0), "");
}

TEST(Palette, SwatchTexts) {
  const core::Slots slots = theme();
  struct Case {
    const char* name;
    std::size_t number;
    std::size_t selected;
    bool with_colour;
    std::optional<std::size_t> width;
    const char* text;
  } cases[] = {
      {"selected with colour", 3, 3, true, {}, " > 3 #f0e0d0 "},
      {"unselected without colour", 12, 3, false, {}, "  12  "},
      {"selected without colour", 12, 12, false, {}, " >12  "},
      {"given width", 0, 3, false, 8, "   0    "},
      {"narrow width keeps the text", 10, 3, true, 5, "  10 #102030 "},
      {"interface selection", 5, 17, true, {}, "   5 #f0e0d0 "},
      {"above the last slot", 15, 40, false, {}, "  15  "},
  };
  for (const auto& c : cases) {
    const CellRow row = swatch_cell(slots, c.number, true, c.selected, c.with_colour, c.width);
    EXPECT_EQ(row_text(row), c.text) << c.name;
    expect_swatch(row, slots[c.number], c.number == c.selected, c.name);
  }
}

TEST(Palette, NamedCellTexts) {
  const core::Slots slots = theme();
  struct Case {
    const char* name;
    const char* slot;
    std::size_t selected;
    bool short_label;
    bool with_colour;
    const char* text;
  } cases[] = {
      {"full with colour", "selection-background", 20, false, true,
       " >selection-background  #fafafa "},
      {"full without colour", "background", 3, false, false, "  background                    "},
      {"short with colour", "cursor-text", 19, true, true, " >CT #404040 "},
      {"short without colour", "foreground", 16, true, false, "  FG"},
      {"above the last slot selects the last", "selection-foreground", 99, true, false, " >SF"},
  };
  for (const auto& c : cases) {
    const CellRow row = named_cell(slots, c.slot, true, c.selected, c.short_label, c.with_colour);
    EXPECT_EQ(row_text(row), c.text) << c.name;
    const bool on = c.text[1] == '>';
    expect_swatch(row, slot_hex(slots, c.slot), on, c.name);
  }
  const CellRow other = named_cell(slots, "palette-99", true, 21, true, true);
  EXPECT_EQ(row_text(other), "  palette-99 #808080 ");
  expect_swatch(other, "#808080", false, "not a slot");
}

TEST(Palette, FocusOffSelectsNothing) {
  const core::Slots slots = theme();
  for (std::size_t sel = 0; sel < 22; ++sel) {
    for (const CellRow& row : palette_rows(slots, 8, false, sel, true))
      for (const Cell& c : row)
        EXPECT_FALSE(c.bold) << sel;
    for (const CellRow& row : interface_rows(slots, 2, false, sel, false, true))
      for (const Cell& c : row)
        EXPECT_FALSE(c.bold) << sel;
  }
}

TEST(Palette, PaletteRowsByColumns) {
  const core::Slots slots = theme();
  struct Case {
    std::size_t columns;
    std::size_t rows;
    std::size_t last_row_width;
  } cases[] = {{8, 2, 104}, {4, 4, 52}, {1, 16, 13}, {3, 6, 13}, {0, 16, 13}, {20, 1, 208}};
  for (const auto& c : cases) {
    const CellRows rows = palette_rows(slots, c.columns, true, 0, true);
    ASSERT_EQ(rows.size(), c.rows) << c.columns;
    EXPECT_EQ(layout::row_width(rows.back()), c.last_row_width) << c.columns;
  }
  const CellRows three = palette_rows(slots, 3, true, 0, false);
  EXPECT_EQ(row_text(three.back()), "  15  ");
  EXPECT_EQ(row_text(three[1]), "   3     4     5  ");
}

TEST(Palette, InterfaceRowsByColumns) {
  const core::Slots slots = theme();
  const CellRows two = interface_rows(slots, 2, true, 0, true, false);
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(row_text(two[0]), "  BG    FG");
  EXPECT_EQ(row_text(two[1]), "  CC    CT");
  EXPECT_EQ(row_text(two[2]), "  SB    SF");
  EXPECT_EQ(two[0][4].bg, "");  // the gap is plain
  const CellRows four = interface_rows(slots, 4, true, 0, true, false);
  ASSERT_EQ(four.size(), 2u);
  EXPECT_EQ(row_text(four[1]), "  SB    SF");
  EXPECT_EQ(interface_rows(slots, 0, true, 0, true, false).size(), 6u);
}

TEST(Palette, CompactBlock) {
  const core::Slots slots = theme();
  const CellRows pairs = interface_pair_rows(slots, true, 18);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(row_text(pairs[0]), "  FG   >CC    SB");
  EXPECT_EQ(row_text(pairs[1]), "  BG    CT    SF");
  const CellRows block = palette_interface_rows(slots, true, 18, "  ");
  ASSERT_EQ(block.size(), 2u);
  for (const CellRow& row : block)
    EXPECT_EQ(layout::row_width(row), 66u);
  EXPECT_EQ(row_text(block[1]).substr(0, 12), "   8     9  ");
  EXPECT_EQ(row_text(block[1]).substr(48), "    BG    CT    SF");
  EXPECT_EQ(block[0][48].bg, "");
  EXPECT_EQ(block[0][50].bg, "#202020");
}

}  // namespace
}  // namespace tintra::render::palette
