#include "render/hsv.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "render/layout.hpp"

namespace tintra::render::hsv {
namespace {

core::Slots theme() {
  core::Slots slots = core::Slots::grey();
  slots.set("palette-8", "#555555");
  slots.set("foreground", "#eeeeee");
  return slots;
}

// Position of the marker in a chip strip, or the strip size when there is none.
std::size_t marker_at(const CellRow& chips) {
  for (std::size_t k = 0; k < chips.size(); ++k)
    if (chips[k].ch == U'\u258F') return k;
  return chips.size();
}

CellRow tail(const CellRow& row, std::size_t n) {
  return CellRow(row.end() - static_cast<std::ptrdiff_t>(n), row.end());
}

TEST(Hsv, RgbToHsv) {
  struct Case {
    const char* colour;
    Hsv expected;
  } cases[] = {
      {"#ff0000", {0.0, 1.0, 1.0}},           {"#00ff00", {1.0 / 3.0, 1.0, 1.0}},
      {"#0000ff", {2.0 / 3.0, 1.0, 1.0}},     {"#ff00ff", {5.0 / 6.0, 1.0, 1.0}},
      {"#808080", {0.0, 0.0, 128.0 / 255.0}}, {"#000000", {0.0, 0.0, 0.0}},
      {"#ffffff", {0.0, 0.0, 1.0}},
  };
  for (const auto& c : cases) {
    const Hsv got = rgb_to_hsv(c.colour);
    EXPECT_NEAR(got.hue, c.expected.hue, 1e-12) << c.colour;
    EXPECT_NEAR(got.sat, c.expected.sat, 1e-12) << c.colour;
    EXPECT_NEAR(got.val, c.expected.val, 1e-12) << c.colour;
  }
}

TEST(Hsv, HsvToRgbSectorsAndWrap) {
  struct Case {
    double h, s, v;
    core::Rgb expected;
  } cases[] = {
      {0.0, 1.0, 1.0, {1, 0, 0}},           {1.0 / 3.0, 1.0, 1.0, {0, 1, 0}},
      {2.0 / 3.0, 1.0, 1.0, {0, 0, 1}},     {0.5, 1.0, 1.0, {0, 1, 1}},
      {1.0, 1.0, 1.0, {1, 0, 0}},           {0.25, 0.0, 0.4, {0.4, 0.4, 0.4}},
      {5.0 / 6.0, 1.0, 0.5, {0.5, 0, 0.5}},
  };
  for (const auto& c : cases) {
    const core::Rgb got = hsv_to_rgb(c.h, c.s, c.v);
    EXPECT_NEAR(got.red, c.expected.red, 1e-12) << c.h << " " << c.s << " " << c.v;
    EXPECT_NEAR(got.green, c.expected.green, 1e-12) << c.h << " " << c.s << " " << c.v;
    EXPECT_NEAR(got.blue, c.expected.blue, 1e-12) << c.h << " " << c.s << " " << c.v;
  }
}

TEST(Hsv, AxisTextsRoundHalvesToEven) {
  struct Case {
    double h, s, v;
    const char* hue;
    const char* sat;
    const char* val;
  } cases[] = {
      {0.0, 1.0, 1.0, "  0\u00B0", "100%", "100%"},
      {0.5 / 360.0, 0.005, 0.015, "  0\u00B0", "  0%", "  2%"},
      {2.5 / 360.0, 0.025, 0.125, "  2\u00B0", "  2%", " 12%"},
      {0.1875, 0.375, 0.995, " 68\u00B0", " 38%", "100%"},
      {0.99, 0.004, 0.006, "356\u00B0", "  0%", "  1%"},
      {0.9999, 0.0, 0.0, "360\u00B0", "  0%", "  0%"},
  };
  for (const auto& c : cases) {
    const auto records = axes(c.h, c.s, c.v);
    EXPECT_EQ(records[0], (Axis{"hue", c.hue, c.h})) << c.h;
    EXPECT_EQ(records[1], (Axis{"sat", c.sat, c.s})) << c.s;
    EXPECT_EQ(records[2], (Axis{"val", c.val, c.v})) << c.v;
    for (const Axis& a : records)
      EXPECT_EQ(layout::visible(a.value_text), 4u) << a.value_text;
  }
}

TEST(Hsv, HsvTextHasOneDecimalWithHalvesToEven) {
  struct Case {
    const char* colour;
    const char* text;
  } cases[] = {
      {"#ff0000", "hue   0.0  sat 100.0%  val 100.0%"},
      {"#000000", "hue   0.0  sat  0.0%  val  0.0%"},
      {"#808080", "hue   0.0  sat  0.0%  val 50.2%"},
      // 236.25 and 213.75 degrees are exact halves of the last digit.
      {"#000880", "hue 236.2  sat 100.0%  val 50.2%"},
      {"#003880", "hue 213.8  sat 100.0%  val 50.2%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hsv_text(c.colour), c.text) << c.colour;
}

TEST(Hsv, ChipMarksTheNearestPosition) {
  const ChipColour light = [](double) { return std::string("#ffffff"); };
  const ChipColour dark = [](double) { return std::string("#000000"); };
  struct Case {
    const char* name;
    std::size_t count;
    double value;
    std::size_t marker;
  } cases[] = {
      {"half rounds up", 2, 0.5, 1}, {"first", 5, 0.0, 0}, {"last", 5, 1.0, 4},
      {"middle", 3, 0.5, 1},         {"above", 5, 2.0, 4}, {"below", 5, -1.0, 0},
      {"nan", 5, std::nan(""), 0},
  };
  for (const auto& c : cases) {
    const CellRow row = chip(c.count, c.value, light);
    ASSERT_EQ(row.size(), c.count) << c.name;
    EXPECT_EQ(marker_at(row), c.marker) << c.name;
    EXPECT_EQ(row[c.marker].fg, "#000000") << c.name;
    for (const Cell& cell : row) {
      EXPECT_EQ(cell.bg, "#ffffff") << c.name;
      EXPECT_FALSE(cell.bold) << c.name;
      if (cell.ch == U' ') {
        EXPECT_EQ(cell.fg, "") << c.name;
      }
    }
  }
  EXPECT_EQ(chip(3, 0.5, dark)[1].fg, "#ffffff");
  EXPECT_TRUE(chip(1, 0.5, light).empty());
  EXPECT_TRUE(chip(0, 0.5, light).empty());
}

TEST(Hsv, ChipPositionsRunFromZeroToOne) {
  std::vector<double> seen;
  chip(5, 0.0, [&](double x) {
    seen.push_back(x);
    return std::string("#000000");
  });
  EXPECT_EQ(seen, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
}

TEST(Hsv, GreyStripsAndMarkers) {
  const core::Slots slots = theme();
  const CellRow hue = hsv_axis(slots, "#808080", 0, 9);
  const CellRow sat = hsv_axis(slots, "#808080", 1, 9);
  for (const Cell& c : tail(hue, 9))
    EXPECT_EQ(c.bg, "#808080");
  EXPECT_EQ(tail(sat, 9).front().bg, "#808080");
  EXPECT_EQ(tail(sat, 9).back().bg, "#800000");
  EXPECT_EQ(marker_at(tail(hue, 9)), 0u);
  EXPECT_EQ(marker_at(tail(sat, 9)), 0u);
  EXPECT_EQ(marker_at(tail(hsv_axis(slots, "#000000", 2, 9), 9)), 0u);
}

TEST(Hsv, RedStripsAndMarkers) {
  const core::Slots slots = theme();
  const CellRow hue = hsv_axis(slots, "#ff0000", 0, 15);
  EXPECT_EQ(row_text(hue).substr(0, 11), "hue   0\u00B0  ");
  EXPECT_EQ(tail(hue, 15).front().bg, "#ff0000");
  EXPECT_EQ(tail(hue, 15).back().bg, "#ff0000");
  EXPECT_EQ(marker_at(tail(hue, 15)), 0u);
  EXPECT_EQ(marker_at(tail(hsv_axis(slots, "#ff0000", 1, 9), 9)), 8u);
  EXPECT_EQ(marker_at(tail(hsv_axis(slots, "#ff0000", 2, 9), 9)), 8u);
  // hue 0.99: 0.99 * 14 + 0.5 = 14.36
  const CellRow late = hsv_axis(slots, "#ff000f", 0, 15);
  EXPECT_EQ(row_text(late).substr(0, 9), "hue 356\u00B0");
  EXPECT_EQ(marker_at(tail(late, 15)), 14u);
}

TEST(Hsv, AxisRowShape) {
  const core::Slots slots = theme();
  EXPECT_TRUE(hsv_axis(slots, "#123456", 0, 0).empty());
  EXPECT_TRUE(hsv_axis(slots, "#123456", 0, 1).empty());
  const CellRow val = hsv_axis(slots, "#123456", 7, 7);
  EXPECT_EQ(layout::row_width(val), 17u);
  EXPECT_EQ(row_text(val).substr(0, 3), "val");
  EXPECT_EQ(val[0].fg, "#eeeeee");
  EXPECT_EQ(val[4].fg, "#eeeeee");
  EXPECT_EQ(val[8].fg, "");  // the first of the two plain spaces
}

TEST(Hsv, ReadoutWidthClasses) {
  const core::Slots slots = theme();
  struct Case {
    std::size_t width;
    std::size_t expected;
  } cases[] = {{0, 0}, {47, 0}, {48, 48}, {55, 48}, {56, 56}, {63, 56}, {64, 64}, {200, 64}};
  for (const auto& c : cases)
    EXPECT_EQ(layout::row_width(hsv_readout(slots, "#3366cc", c.width)), c.expected) << c.width;
}

TEST(Hsv, ReadoutRowIsLabelValueAndChips) {
  const core::Slots slots = theme();
  const CellRow row = hsv_readout(slots, "#ff0000", 48);
  const std::string text = row_text(row);
  EXPECT_EQ(text.substr(0, 10), "hue   0\u00B0 ");
  EXPECT_NE(text.find("  sat 100% "), std::string::npos);
  EXPECT_NE(text.find("  val 100% "), std::string::npos);
  EXPECT_EQ(row[0].fg, "#555555");
  EXPECT_EQ(row[3].fg, "");
  EXPECT_EQ(row[4].fg, "#555555");
  EXPECT_EQ(marker_at(CellRow(row.begin() + 9, row.begin() + 16)), 0u);
}

}  // namespace
}  // namespace tintra::render::hsv
