#include <gtest/gtest.h>

#include "render/grid.hpp"
#include "render/layout.hpp"

namespace tintra::render::grid {
namespace {

core::Slots theme() {
  core::Slots slots = core::Slots::grey();
  slots.set("foreground", "#eeeeee");
  slots.set("palette-8", "#666666");
  slots.set("background", "#336699");
  return slots;
}

TEST(TopStrip, LayoutCandidatesAtBoundaryWidths) {
  // Name "demo", no extra, pad 1: the gap is 4, the one-row body 45 and the two-row body 31
  // columns wide.
  struct Case {
    std::size_t width;
    std::optional<TopLayout> layout;
  } cases[] = {
      {200, TopLayout{52, 4, 144, false}},
      {120, TopLayout{52, 4, 64, false}},
      {105, TopLayout{52, 4, 49, false}},
      {104, TopLayout{25, 4, 75, false}},
      {78, TopLayout{25, 4, 49, false}},
      {77, TopLayout{12, 4, 61, false}},
      {65, TopLayout{12, 4, 49, false}},
      {64, TopLayout{25, 4, 35, true}},
      {63, TopLayout{12, 4, 47, true}},
      {52, TopLayout{12, 4, 36, true}},
      {51, std::nullopt},
      {0, std::nullopt},
  };
  const core::Slots slots = theme();
  for (const auto& c : cases)
    EXPECT_EQ(top_layout(c.width, "demo", "", slots, 3, 1, std::nullopt), c.layout) << c.width;
}

TEST(TopStrip, LayoutSwitch) {
  const core::Slots slots = theme();
  struct Case {
    std::optional<std::string_view> value;
    bool shown;
  } cases[] = {{"0", false}, {"00", true}, {"", true}, {" 0", true}, {std::nullopt, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(top_layout(200, "demo", "", slots, 0, 1, c.value).has_value(), c.shown)
        << c.value.value_or("(unset)");
  }
}

TEST(TopStrip, LongExtraStopsTheLabelColumn) {
  const core::Slots slots = theme();
  const std::string extra = "/home/someone/.config/tintra/themes/" + std::string(24, 'x') + ".toml";
  const auto layout = top_layout(120, "demo", extra, slots, 0, 1, std::nullopt);
  ASSERT_TRUE(layout);
  EXPECT_EQ(*layout, (TopLayout{52, 19, 49, false}));
  const EditorMeta meta = top_editor_meta("demo", extra, slots, 0, layout->meta, false);
  ASSERT_EQ(meta.head.size(), 1u);
  EXPECT_EQ(row_text(meta.head[0]), "demo  \xE2\x80\xA6" + extra.substr(extra.size() - 12));
  EXPECT_TRUE(meta.head[0][0].bold);
  EXPECT_EQ(meta.head[0][4], Cell(U' ', "", ""));
  EXPECT_EQ(meta.head[0][6].fg, "#666666");
  EXPECT_FALSE(meta.head[0][6].bold);
}

TEST(TopStrip, HeadRuleCountsCharacters) {
  const core::Slots slots = theme();
  struct Case {
    std::string name;
    std::string extra;
    std::size_t width;
    std::string head;  // after cutting to the width in columns and padding
  } cases[] = {
      {"demo", "", 10, "demo      "},
      {"demo", "abcd", 10, "demo  abcd"},
      {"demo", "abcde", 10,
       "demo  \xE2\x80\xA6"
       "cde"},
      {"demo", "abcde", 7, "demo   "},
      {"demo", "abcde", 8,
       "demo  \xE2\x80\xA6"
       "e"},
      // Three wide characters count three: the ellipsis keeps six characters of the extra,
      // and the cut by columns then drops what passes the twelfth column.
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "abcdefghij", 12,
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E  \xE2\x80\xA6"
       "efg"},
      {"ab", "\xE6\x97\xA5\xE6\x9C\xAC", 6, "ab  \xE6\x97\xA5"},
  };
  for (const auto& c : cases) {
    const EditorMeta meta = top_editor_meta(c.name, c.extra, slots, 0, c.width, true);
    EXPECT_EQ(meta.width, c.width);
    EXPECT_EQ(row_text(meta.head[0]), c.head) << c.name << " / " << c.extra << " / " << c.width;
  }
}

TEST(TopStrip, SelectedLines) {
  const core::Slots slots = theme();
  struct Case {
    std::string name;
    std::size_t padding;
  } cases[] = {{"selection-background", 0}, {"background", 10}, {"palette-3", 11}};
  for (const auto& c : cases) {
    const CellRow core_line = selected_core(slots, c.name, "#123456", "");
    EXPECT_EQ(row_text(core_line), "selected " + c.name + std::string(c.padding, ' ') + " #123456");
    EXPECT_EQ(core_line.size(), 37u) << c.name;
    for (std::size_t i = 0; i < core_line.size(); ++i)
      EXPECT_EQ(core_line[i].bold, i < 8) << c.name << " " << i;
    EXPECT_EQ(core_line.back().fg, "#666666");
    EXPECT_EQ(core_line[9].fg, "#eeeeee");
  }
  const CellRow swatch = selected_swatch(slots, "palette-3", "#123456");
  EXPECT_EQ(swatch.size(), 31u);
  EXPECT_EQ(swatch[0], Cell(U' ', "", "#123456"));
  EXPECT_EQ(swatch[2], Cell(U' ', "", ""));
  EXPECT_EQ(row_text(selected_core(slots, "x", "#000000", "> ")).substr(0, 10), "> selected");
}

TEST(TopStrip, EditorMetaRows) {
  core::Slots slots = theme();
  slots.set("selection-foreground", "#abcdef");
  const EditorMeta one = top_editor_meta("demo", "", slots, 99, std::nullopt, false);
  EXPECT_EQ(one.width, 37u);
  EXPECT_EQ(layout::row_width(one.head[0]), 37u);
  ASSERT_EQ(one.body.size(), 1u);
  EXPECT_EQ(row_text(one.body[0]), "   selection-foreground #abcdef   AaBbCc 0123");
  EXPECT_EQ(one.body[0].back().fg, "#abcdef");
  const EditorMeta two = top_editor_meta("demo", "", slots, 21, std::nullopt, true);
  ASSERT_EQ(two.body.size(), 2u);
  EXPECT_EQ(row_text(two.body[1]), "  AaBbCc 0123");
  EXPECT_EQ(widest_row(two.body), 31u);
}

TEST(TopStrip, MetaRowsCarryTheHsvNumbers) {
  core::Slots slots = theme();
  slots.set("palette-1", "#336699");
  slots.set("palette-2", "#ff0000");
  struct Case {
    std::size_t sel;
    std::string numbers;
    std::size_t width;
  } cases[] = {
      {1, "hue 210.0  sat 66.7%  val 60.0%", 48},
      {2, "hue   0.0  sat 100.0%  val 100.0%", 50},
  };
  for (const auto& c : cases) {
    const MetaRows meta = top_meta_rows("demo", "", slots, c.sel);
    EXPECT_EQ(meta.width, c.width);
    ASSERT_EQ(meta.rows.size(), 3u);
    for (const CellRow& row : meta.rows)
      EXPECT_EQ(layout::row_width(row), c.width) << c.sel;
    EXPECT_EQ(row_text(meta.rows[2]), "  AaBbCc 0123    " + c.numbers);
  }
}

TEST(TopStrip, RightPanelFormsAndSwitch) {
  const core::Slots slots = theme();
  // The split form needs 48 + 12 + 7 columns.
  struct Case {
    std::size_t width;
    std::optional<std::string_view> value;
    bool split;
  } cases[] = {{67, std::nullopt, true},
               {100, "1", true},
               {66, std::nullopt, false},
               {100, "0", false},
               {30, "0", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(top_right_panel_rows_split("demo", "", slots, 0, c.width).has_value(), c.width >= 67);
    const CellRows rows = top_right_panel_rows("demo", "", slots, 0, c.width, c.value);
    ASSERT_EQ(rows.size(), 3u);
    const std::size_t expected = c.split ? c.width : 4;
    EXPECT_EQ(layout::row_width(rows[0]), expected) << c.width;
  }
  // The older panel: the readout joins the core line only where it fits.
  EXPECT_EQ(layout::row_width(top_right_panel_rows("demo", "x", slots, 0, 88, "0")[1]), 88u);
  EXPECT_EQ(layout::row_width(top_right_panel_rows("demo", "x", slots, 0, 87, "0")[1]), 37u);
  EXPECT_EQ(row_text(top_right_panel_rows("demo", "xy", slots, 0, 8, "0")[0]), "demo  xy");
  EXPECT_EQ(row_text(top_right_panel_rows("demo", "xy", slots, 0, 7, "0")[0]), "demo");
  EXPECT_EQ(layout::row_width(top_right_panel_rows("demo", "", slots, 0, 48, "0")[2]), 48u);
  EXPECT_EQ(layout::row_width(top_right_panel_rows("demo", "", slots, 0, 47, "0")[2]), 14u);
}

TEST(TopStrip, BannerColumnAndPadding) {
  const core::Slots slots = theme();
  EXPECT_EQ(top_left_rows(slots, 52).size(), 6u);
  EXPECT_EQ(top_left_rows(slots, 25).size(), 3u);
  const CellRows wordmark = top_left_rows(slots, 12);
  ASSERT_EQ(wordmark.size(), 1u);
  EXPECT_EQ(row_text(wordmark[0]), "  tintra");

  EXPECT_EQ(widest_row({}), 0u);
  EXPECT_EQ(widest_row({plain("ab"), plain("\xE6\x97\xA5\xE6\x97\xA5"), plain("")}), 4u);
  EXPECT_EQ(pad_left({}), CellRow(12, Cell(U' ', "", "")));
  EXPECT_EQ(pad_visible(plain("abc"), 2), plain("abc"));
  EXPECT_EQ(layout::row_width(pad_visible(plain("\xE6\x97\xA5"), 5)), 5u);
}

}  // namespace
}  // namespace tintra::render::grid
