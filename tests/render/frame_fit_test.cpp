#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/banner.hpp"
#include "render/frame.hpp"
#include "render/frame_support.hpp"
#include "render/layout.hpp"

namespace tintra::render::frame {
namespace {

using testing::compose;
using testing::distinct_theme;
using testing::hit_of;
using testing::request;
using testing::section;
using testing::text_of;

// At 40 columns the one-row header form has 17 body rows, five of which (the legend and four
// blank rows) can be given up.
constexpr std::size_t NARROW = 40;
constexpr std::size_t NARROW_BODY = 17;
constexpr std::size_t NARROW_EXPENDABLE = 5;

// The height that leaves `spare` rows after the fixed blocks have given up what they must.
std::size_t narrow_height(std::size_t spare) {
  return spare < 9 ? NARROW_BODY - NARROW_EXPENDABLE + spare : NARROW_BODY + spare;
}

std::size_t rows_of(const FrameOut& out, std::string_view name) {
  const auto s = section(out, name);
  return s ? s->count : 0;
}

TEST(FrameFit, LiveRowsBySpareCount) {
  // Section sizes include a block's title and the blank rows below it.
  struct Expected {
    std::size_t examples;
    std::size_t diff;
    std::size_t sample;
    std::size_t free;
    bool whole_sample;
  };
  const auto expected = [](std::size_t s) -> Expected {
    if (s <= 1) return {0, 0, 0, s, false};
    if (s <= 5) return {0, 0, s, 0, false};
    if (s <= 8) return {s - 4, 0, 4, 0, false};
    if (s <= 12) return {4, 0, s - 4, 0, false};
    if (s <= 14) return {4, 0, 8, s - 12, false};
    if (s <= 18) return {4, 0, 11, s - 15, true};
    if (s <= 22) return {4, s - 15, 11, 0, true};
    if (s <= 34) return {5, 7, 11, s - 23, true};
    return {5, 7, 12, s - 24, true};
  };
  for (std::size_t s = 0; s <= 40; ++s) {
    const std::size_t height = narrow_height(s);
    const FrameOut out = compose(request(NARROW, height));
    const Expected e = expected(s);
    EXPECT_EQ(rows_of(out, "examples"), e.examples) << "S=" << s;
    EXPECT_EQ(rows_of(out, "diff"), e.diff) << "S=" << s;
    EXPECT_EQ(rows_of(out, "sample"), e.sample) << "S=" << s;
    EXPECT_EQ(out.rows.size(), height - e.free) << "S=" << s;
    if (const auto sample = section(out, "sample")) {
      EXPECT_EQ(text_of(out.rows[sample->first]), "live code (truecolor, no reload needed)");
      const std::string first_code = text_of(out.rows[sample->first + 1]);
      EXPECT_EQ(first_code.starts_with("// live preview"), e.whole_sample) << "S=" << s;
    }
  }
}

TEST(FrameFit, DiffBlockShowsPairsOfLines) {
  // S = 19 gives the hunk header with one removed and one added line; S = 21 all four.
  struct Case {
    std::size_t spare;
    std::vector<std::string> rows;
  } cases[] = {
      {19,
       {"live diff (git-style: + added, - removed", "@@ -6,2 +6,2 @@ pub fn main() !void {",
        "-var count: u32 = 42;   // your palette", "+var count: u32 = 0x2A;  // your palette"}},
      {21,
       {"live diff (git-style: + added, - removed", "@@ -6,2 +6,2 @@ pub fn main() !void {",
        "-var count: u32 = 42;   // your palette", "+var count: u32 = 0x2A;  // your palette",
        "-std.debug.print(\"{d} colours\\n\", .{coun",
        "+std.debug.print(\"{d} slots\\n\", .{count}"}},
  };
  for (const auto& c : cases) {
    const FrameOut out = compose(request(NARROW, narrow_height(c.spare)));
    const auto diff = section(out, "diff");
    ASSERT_TRUE(diff) << c.spare;
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < diff->count; ++i)
      rows.push_back(text_of(out.rows[diff->first + i]));
    EXPECT_EQ(rows, c.rows) << c.spare;
  }
}

TEST(FrameFit, GivingUpRowsMovesHitsAndSections) {
  const FrameOut roomy = compose(request(NARROW, 60));
  struct Case {
    std::size_t height;
    std::size_t interface_shift;  // rows given up above the interface block
    std::size_t selected_shift;   // rows given up above the selected block
  } cases[] = {
      {NARROW_BODY + 9, 0, 0},  // nine spare rows: nothing goes
      {NARROW_BODY + 8, 1, 1},  // the legend
      {NARROW_BODY + 6, 1, 2},  // the legend, the selected block's and the interface's blank rows
  };
  for (const auto& c : cases) {
    const FrameOut out = compose(request(NARROW, c.height));
    EXPECT_EQ(section(out, "palette")->first, section(roomy, "palette")->first);
    EXPECT_EQ(section(out, "interface")->first,
              section(roomy, "interface")->first - c.interface_shift)
        << c.height;
    EXPECT_EQ(section(out, "selected")->first, section(roomy, "selected")->first - c.selected_shift)
        << c.height;
    for (std::size_t slot = 0; slot < 22; ++slot) {
      const std::size_t shift = slot < 16 ? 0 : c.interface_shift;
      EXPECT_EQ(hit_of(out, slot)->row, hit_of(roomy, slot)->row - shift) << c.height;
    }
    const std::size_t legend = section(out, "palette")->first + 5;
    EXPECT_EQ(text_of(out.rows[legend]) == "  0-7 base   8-15 bright", c.interface_shift == 0);
  }
}

TEST(FrameFit, OverflowCutsTheFootAndKeepsTheHints) {
  // The fixed blocks and hint rows overflow 12 rows even with every legend and blank row gone.
  FrameOpts o = request(NARROW, 12);
  o.hints = true;
  o.status = "saved";
  const FrameOut out = compose(o);
  ASSERT_EQ(out.rows.size(), 12u);
  const auto hints = section(out, "hints");
  ASSERT_TRUE(hints);
  EXPECT_EQ(hints->first + hints->count, 11u);
  EXPECT_EQ(text_of(out.rows[hints->first]).substr(0, 13), "  arrows move");
  EXPECT_EQ(out.sections.back(), (Section{"status", 11, 1}));
  EXPECT_EQ(text_of(out.rows[11]), "  saved");
  for (const Hit& hit : out.hits)
    EXPECT_LT(hit.row, hints->first) << hit.slot;
  EXPECT_FALSE(section(out, "selected"));
  EXPECT_FALSE(section(out, "sample"));
}

// Width 80 uses the top panel: 14 body rows.
constexpr std::size_t WIDE = 80;
constexpr std::size_t WIDE_BODY = 14;

TEST(FrameFit, AutoBannerTakesFreeRows) {
  struct Case {
    std::size_t spare;
    std::size_t banner_rows;
  } cases[] = {{29, 6}, {28, 3}, {18, 3}, {17, 0}, {9, 0}};
  const core::Slots slots = distinct_theme();
  for (const auto& c : cases) {
    FrameOpts o = request(WIDE, WIDE_BODY + c.spare);
    const FrameOut plain_screen = compose(o);
    o.banner = BannerMode::Auto;
    const FrameOut out = compose(o);
    EXPECT_EQ(out.rows.size(), plain_screen.rows.size() + c.banner_rows) << c.spare;
    EXPECT_EQ(hit_of(out, 0)->row, hit_of(plain_screen, 0)->row + c.banner_rows) << c.spare;
    EXPECT_EQ(section(out, "header")->count, 1 + c.banner_rows) << c.spare;
    EXPECT_EQ(section(out, "palette")->first,
              section(plain_screen, "palette")->first + c.banner_rows);
    const CellRows banner = c.banner_rows == 6
                                ? banner::banner_lines(slots, true, WIDE, std::nullopt)
                            : c.banner_rows == 3 ? banner::mini_banner_lines(slots, true, WIDE)
                                                 : CellRows{};
    for (std::size_t i = 0; i < banner.size(); ++i)
      EXPECT_EQ(text_of(out.rows[i]), text_of(banner[i])) << c.spare;
    EXPECT_EQ(text_of(out.rows[banner.size()]).starts_with("  tintra"), banner.empty()) << c.spare;
  }
}

TEST(FrameFit, BigBannerAboveAGivenUpHeaderKeepsThePaletteTitle) {
  struct Case {
    std::size_t width;
    std::size_t palette_row;  // the six banner rows, then the rebuilt header or top panel rows
  } cases[] = {{59, 7}, {WIDE, 9}};
  for (const auto& c : cases) {
    FrameOpts o = request(c.width, 12);
    o.banner = BannerMode::Big;
    const FrameOut out = compose(o);
    ASSERT_EQ(out.rows.size(), 12u) << c.width;
    EXPECT_EQ(text_of(out.rows[c.palette_row]), "Palette") << c.width;
    EXPECT_EQ(section(out, "header"), (Section{"header", 0, 7})) << c.width;
    EXPECT_EQ(section(out, "palette")->first, c.palette_row) << c.width;
    EXPECT_EQ(hit_of(out, 0)->row, c.palette_row + 1) << c.width;
    EXPECT_EQ(text_of(out.rows[6]).find("demo") != std::string::npos, true) << c.width;
  }
}

TEST(FrameFit, HeaderBelowTheBannerHasRoomForALongerSubhead) {
  struct Case {
    std::size_t subhead_chars;
    bool shown;
  } cases[] = {{51, true}, {52, false}};
  for (const auto& c : cases) {
    FrameOpts o = request(59, 60);
    o.banner = BannerMode::Big;
    o.subhead = std::string(c.subhead_chars, 'x');
    const FrameOut out = compose(o);
    EXPECT_EQ(text_of(out.rows[6]), c.shown ? "  demo  " + o.subhead : "  demo") << c.subhead_chars;
    EXPECT_EQ(text_of(out.rows[7]), "") << c.subhead_chars;
    EXPECT_EQ(text_of(out.rows[8]), "Palette") << c.subhead_chars;
  }
}

TEST(FrameFit, BannerOffOrWithoutRoom) {
  for (const BannerMode mode : {BannerMode::Off, BannerMode::Auto}) {
    FrameOpts o = request(WIDE, WIDE_BODY + 17);
    o.banner = mode;
    EXPECT_TRUE(text_of(compose(o).rows[0]).starts_with("  tintra"));
  }
  // Below the big banner's width Big draws nothing and never falls back to the small one.
  FrameOpts o = request(45, 60);
  o.banner = BannerMode::Big;
  EXPECT_TRUE(text_of(compose(o).rows[0]).starts_with("  tintra"));
}

// Sections tile the rows from the top in order; hits lie on swatch rows.
void expect_well_formed(const FrameOut& out, const FrameOpts& o, const std::string& label) {
  ASSERT_LE(out.rows.size(), o.height) << label;
  for (const CellRow& row : out.rows) {
    ASSERT_EQ(layout::row_width(row), o.width) << label;
    for (const Cell& cell : row)
      ASSERT_FALSE(cell.bg.empty()) << label;
  }
  std::size_t next = 0;
  for (const Section& s : out.sections) {
    ASSERT_EQ(s.first, next) << label << " " << s.name;
    next += s.count;
  }
  ASSERT_EQ(next, out.rows.size()) << label;
  for (const Hit& hit : out.hits) {
    ASSERT_LT(hit.row, out.rows.size()) << label;
    ASSERT_LE(hit.x0, hit.x1) << label;
  }
}

TEST(FrameFit, EveryScreenFillsItsWidthWithinItsHeight) {
  for (std::size_t width = 40; width <= 130; width += 9)
    for (std::size_t height = 12; height <= 60; height += 8)
      for (const BannerMode mode : {BannerMode::Off, BannerMode::Big, BannerMode::Auto})
        for (const bool hints : {false, true}) {
          FrameOpts o = request(width, height);
          o.banner = mode;
          o.hints = hints;
          o.status = hints ? "status" : "";
          o.gutter = width % 2 == 0 ? "  " : "";
          const bool one_row = height % 16 == 4;
          const std::string label = std::to_string(width) + "x" + std::to_string(height) +
                                    " mode " + std::to_string(int(mode)) + (hints ? " hints" : "") +
                                    (one_row ? " one-row" : "");
          expect_well_formed(compose(o, one_row ? "0" : "1"), o, label);
        }
}

}  // namespace
}  // namespace tintra::render::frame
