#include "app/sections.hpp"

#include <gtest/gtest.h>

#include "render/frame_support.hpp"

namespace tintra::app::shell {
namespace {

using render::frame::Section;
using render::frame::testing::distinct_theme;

// One row per character of `marks`, each a single cell holding it.
render::CellRows rows_of(std::u32string_view marks) {
  render::CellRows rows;
  for (const char32_t mark : marks)
    rows.push_back(render::CellRow{render::Cell(mark, "", "")});
  return rows;
}

// The first character of each row: a header row shows its arrow.
std::u32string firsts(const render::CellRows& rows) {
  std::u32string out;
  for (const render::CellRow& row : rows)
    out += row.empty() ? U'?' : row.front().ch;
  return out;
}

TEST(FoldSections, LiveSectionsOpenWithAHeaderAndCollapseToIt) {
  const render::CellRows rows = rows_of(U"abcdefghij");
  const std::vector<Section> sections = {
      {"palette", 0, 2}, {"examples", 2, 3}, {"diff", 5, 2}, {"sample", 7, 5}};
  struct Case {
    const char* name;
    bool collapsible;
    Collapsed collapsed;
    std::u32string shown;
    std::vector<FoldedHeader> headers;
  };
  const Case cases[] = {
      {"open", true, {}, U"ab▼de▼g▼ij", {{2, "examples"}, {5, "diff"}, {7, "sample"}}},
      {"one collapsed",
       true,
       {"diff"},
       U"ab▼de▶▼ij",
       {{2, "examples"}, {5, "diff"}, {6, "sample"}}},
      {"all collapsed",
       true,
       {"examples", "diff", "sample"},
       U"ab▶▶▶",
       {{2, "examples"}, {3, "diff"}, {4, "sample"}}},
      // Switched off, every row shows as it is and nothing collapses.
      {"not collapsible", false, {"diff"}, U"abcdefghij", {}},
  };
  for (const Case& c : cases) {
    const FoldedRows folded =
        fold_sections(rows, sections, c.collapsible, c.collapsed, distinct_theme());
    EXPECT_EQ(firsts(folded.rows), c.shown) << c.name;
    EXPECT_EQ(folded.headers, c.headers) << c.name;
    ASSERT_EQ(folded.shown.size(), rows.size()) << c.name;
    // Every shown input row stands where the map says.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (folded.shown[r]) {
        EXPECT_EQ(folded.rows[*folded.shown[r]], rows[r]) << c.name << r;
      }
    }
  }
}

TEST(TileSections, LiveSectionsStandWholeAndEveryOtherRowAlone) {
  // "sample" runs past the last row; a later section takes "diff"'s first row, so its rows
  // stand alone.
  const std::vector<Section> sections = {
      {"header", 0, 2}, {"examples", 2, 2}, {"diff", 4, 2}, {"status", 4, 1}, {"sample", 6, 9}};
  const std::vector<Section> expected = {{"", 0, 1}, {"", 1, 1}, {"examples", 2, 2},
                                         {"", 4, 1}, {"", 5, 1}, {"sample", 6, 2}};
  EXPECT_EQ(tile_sections(8, sections), expected);
}

TEST(ShownHits, FollowTheirRowsAndDropHiddenOnes) {
  const render::CellRows rows = rows_of(U"abcd");
  const FoldedRows folded =
      fold_sections(rows, std::vector<Section>{{"palette", 0, 1}, {"examples", 1, 3}}, true, {},
                    distinct_theme());
  const std::vector<render::frame::Hit> hits = {{0, 1, 2, 3}, {1, 0, 0, 4}, {3, 5, 6, 7}};
  const std::vector<render::frame::Hit> expected = {{10, 3, 4, 3}, {13, 7, 8, 7}};
  EXPECT_EQ(shown_hits(hits, folded, 10, 2), expected);
}

}  // namespace
}  // namespace tintra::app::shell
