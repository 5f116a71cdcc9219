#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text.hpp"
#include "render/floor.hpp"
#include "render/frame.hpp"
#include "render/frame_support.hpp"
#include "render/layout.hpp"

namespace tintra::render::frame {
namespace {

using testing::compose;
using testing::distinct_theme;
using testing::expect_hit_on_swatch;
using testing::hit_of;
using testing::request;
using testing::section;
using testing::text_of;

TEST(FrameCompose, TooSmallGivesTheNoticeAlone) {
  struct Case {
    std::size_t width;
    std::size_t height;
  } cases[] = {{39, 12}, {40, 11}, {0, 0}, {39, 60}};
  for (const auto& c : cases) {
    const FrameOut out = compose(request(c.width, c.height));
    EXPECT_EQ(out.rows, CellRows{floor::too_small_frame(c.width)}) << c.width << "x" << c.height;
    EXPECT_TRUE(out.hits.empty());
    EXPECT_TRUE(out.sections.empty());
  }
  EXPECT_GT(compose(request(40, 12)).rows.size(), 1u);
}

struct GeometryCase {
  std::string gutter;
  std::size_t width;
  std::size_t cols;
  std::size_t cell;
};

TEST(FrameCompose, PaletteHitsFollowTheWidth) {
  const GeometryCase cases[] = {
      {"", 104, 8, 13},
      {"", 103, 8, 6},
      {"", 48, 8, 6},
      {"", 47, 4, 6},
      {"  ", 106, 8, 13},
      {"  ", 105, 8, 6},
      {"  ", 49, 4, 6},
      {std::string(20, ' '), 43, 1, 13},
      {"\u65e5\u672c", 106, 8, 13},
      {"\u65e5\u672c", 105, 8, 6},
  };
  for (const auto& c : cases) {
    FrameOpts o = request(c.width, 80);
    o.gutter = c.gutter;
    const FrameOut out = compose(o);
    const std::size_t n = core::text::char_count(c.gutter);
    const std::string label = "'" + c.gutter + "' at " + std::to_string(c.width);
    const auto palette = section(out, "palette");
    ASSERT_TRUE(palette) << label;
    for (std::size_t s = 0; s < 16; ++s) {
      const auto hit = hit_of(out, s);
      ASSERT_TRUE(hit) << label << " slot " << s;
      const std::size_t x0 = n + (s % c.cols) * c.cell;
      EXPECT_EQ(*hit, (Hit{palette->first + 1 + s / c.cols, x0, x0 + c.cell - 1, s}))
          << label << " slot " << s;
      if (c.gutter.find_first_not_of(' ') == std::string::npos)
        expect_hit_on_swatch(out.rows, *hit, label);
    }
  }
}

TEST(FrameCompose, InterfaceHitsFollowTheWidth) {
  const GeometryCase cases[] = {
      {"", 66, 2, 32},
      {"", 65, 2, 13},
      {"", 40, 2, 13},
      {"  ", 68, 2, 32},
      {"  ", 67, 2, 13},
      {std::string(20, ' '), 40, 1, 13},
      {std::string(30, ' '), 42, 1, 4},
  };
  for (const auto& c : cases) {
    FrameOpts o = request(c.width, 80);
    o.gutter = c.gutter;
    const FrameOut out = compose(o);
    const std::size_t n = c.gutter.size();
    const std::string label = "'" + c.gutter + "' at " + std::to_string(c.width);
    const auto interface = section(out, "interface");
    ASSERT_TRUE(interface) << label;
    for (std::size_t j = 0; j < 6; ++j) {
      const auto hit = hit_of(out, 16 + j);
      ASSERT_TRUE(hit) << label << " slot " << 16 + j;
      const std::size_t x0 = n + (j % c.cols) * (c.cell + 2);
      EXPECT_EQ(*hit, (Hit{interface->first + 1 + j / c.cols, x0, x0 + c.cell - 1, 16 + j}))
          << label << " slot " << 16 + j;
      expect_hit_on_swatch(out.rows, *hit, label);
    }
  }
  // Foreground is the second swatch of the first row, selection-background the first of the
  // third.
  const FrameOut out = compose(request(66, 80));
  const std::size_t first = section(out, "interface")->first;
  EXPECT_EQ(*hit_of(out, 17), (Hit{first + 1, 34, 65, 17}));
  EXPECT_EQ(*hit_of(out, 20), (Hit{first + 3, 0, 31, 20}));
}

std::vector<std::string> names(const FrameOut& out) {
  std::vector<std::string> list;
  for (const Section& s : out.sections)
    list.push_back(s.name);
  return list;
}

TEST(FrameCompose, HeaderFormByWidthAndSwitch) {
  struct Case {
    std::size_t width;
    std::optional<std::string_view> top;
    bool top_panel;
  } cases[] = {
      {59, std::nullopt, false}, {60, std::nullopt, true}, {60, "0", false},
      {60, "00", true},          {60, "1", true},          {120, "", true},
  };
  const std::vector<std::string> panel = {"header",   "selected", "palette", "interface",
                                          "examples", "diff",     "sample"};
  const std::vector<std::string> one_row = {"header",   "palette", "interface", "selected",
                                            "examples", "diff",    "sample"};
  for (const auto& c : cases) {
    const FrameOut out = compose(request(c.width, 60), c.top);
    EXPECT_EQ(names(out), c.top_panel ? panel : one_row) << c.width;
    EXPECT_EQ(section(out, "header")->count, c.top_panel ? 1u : 2u) << c.width;
    EXPECT_EQ(text_of(out.rows[0]).starts_with("  tintra"), true) << c.width;
  }
}

TEST(FrameCompose, SubheadOnlyWhenItFits) {
  struct Case {
    std::size_t subhead_chars;
    bool shown;
  } cases[] = {{34, true}, {35, false}, {0, false}};
  for (const auto& c : cases) {
    FrameOpts o = request(50, 40);
    o.subhead = std::string(c.subhead_chars, 'x');
    const std::string row = text_of(compose(o).rows[0]);
    const std::string expected = c.shown ? "  tintra  demo  " + o.subhead : "  tintra  demo";
    EXPECT_EQ(row, expected) << c.subhead_chars;
  }
}

// The rows of the selected block in the one-row header form.
std::pair<std::string, std::string> selected_rows(const FrameOut& out) {
  const auto selected = section(out, "selected");
  return {text_of(out.rows[selected->first]), text_of(out.rows[selected->first + 1])};
}

TEST(FrameCompose, SelectedSlotMarksItsSwatch) {
  struct Case {
    std::size_t selected;
    std::optional<std::size_t> marked;
    std::string shown;
  } cases[] = {{3, 3, "palette-3"},
               {17, 17, "foreground"},
               {21, 21, "selection-foreground"},
               {25, std::nullopt, "selection-foreground"}};
  for (const auto& c : cases) {
    FrameOpts o = request(59, 60);
    o.selected = c.selected;
    const FrameOut out = compose(o);
    for (const Hit& hit : out.hits) {
      const Cell& cell = out.rows[hit.row][hit.x0];
      EXPECT_EQ(cell.bold, c.marked == hit.slot) << c.selected << " slot " << hit.slot;
    }
    EXPECT_TRUE(selected_rows(out).first.starts_with("selected " + c.shown)) << c.selected;
  }
}

TEST(FrameCompose, SelectedBlockAddsReadoutsWhenTheyFit) {
  // The "selected" line is 37 columns: the readout needs 48 more after three spaces; the HSV
  // text (31 characters) needs 34 after the 12-column sample.
  struct Case {
    std::size_t width;
    bool readout;
    bool hsv_text;
  } cases[] = {{88, true, true}, {87, false, true}, {46, false, true}, {45, false, false}};
  for (const auto& c : cases) {
    FrameOpts o = request(c.width, 60);
    o.selected = 1;
    const auto [core_row, sample] = selected_rows(compose(o, "0"));
    EXPECT_EQ(core_row.size() > 37, c.readout) << c.width;
    EXPECT_EQ(sample.find("   hue ") != std::string::npos, c.hsv_text) << c.width;
    EXPECT_TRUE(sample.starts_with("AaBbCc 0123")) << c.width;
  }
}

TEST(FrameCompose, LegendIgnoresTheGutter) {
  FrameOpts o = request(80, 60);
  o.gutter = "  ";
  const FrameOut out = compose(o);
  const auto palette = section(out, "palette");
  EXPECT_EQ(text_of(out.rows[palette->first]), "  Palette");
  EXPECT_EQ(text_of(out.rows[palette->first + 3]), "  0-7 base   8-15 bright");
  EXPECT_EQ(out.rows[palette->first + 3][0].fg, distinct_theme()[8]);
}

}  // namespace
}  // namespace tintra::render::frame
