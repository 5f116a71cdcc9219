#include "render/banner.hpp"

#include <gtest/gtest.h>

#include <set>

#include "render/layout.hpp"

namespace tintra::render::banner {
namespace {

constexpr std::u32string_view BOX = U"═║╔╗╚╝";

core::Slots theme() {
  core::Slots slots = core::Slots::grey();
  for (std::size_t i = 0; i < 16; ++i)
    slots[i] = core::rgb_to_hex(double(i) * 16, 32, 64);
  return slots;
}

std::string palette(std::size_t n) {
  return theme()[n];
}

bool is_face(const Cell& cell) {
  return cell.ch == U'█' && cell.bold;
}

bool is_shadow(const Cell& cell) {
  return BOX.find(cell.ch) != std::u32string_view::npos && !cell.bold;
}

bool at(const CellRows& rows, long r, long c, bool (*pred)(const Cell&)) {
  if (r < 0 || c < 0 || r >= long(rows.size()) || c >= long(rows[r].size())) return false;
  return pred(rows[r][c]);
}

TEST(Banner, FitThresholds) {
  const core::Slots slots = theme();
  const std::size_t w = banner_width();
  EXPECT_LE(w, 50u);
  EXPECT_TRUE(banner_lines(slots, true, w - 1, std::nullopt).empty());
  struct Case {
    bool fit;
    std::size_t width;
    std::size_t widest;
  } cases[] = {{true, w, w}, {true, 200, w}, {false, 3, w}, {false, 0, w}};
  for (const auto& c : cases) {
    const CellRows rows = banner_lines(slots, c.fit, c.width, std::nullopt);
    ASSERT_EQ(rows.size(), 6u) << c.width;
    std::size_t widest = 0;
    for (const CellRow& row : rows)
      widest = std::max(widest, layout::row_width(row));
    EXPECT_EQ(widest, c.widest) << c.width;
  }
  EXPECT_TRUE(mini_banner_lines(slots, true, MINI_WIDTH - 1).empty());
  EXPECT_EQ(mini_banner_lines(slots, true, MINI_WIDTH).size(), 3u);
  EXPECT_EQ(mini_banner_lines(slots, false, 1).size(), 3u);
  EXPECT_EQ(mini_banner_lines(slots, false, 1)[0].size(), MINI_WIDTH);
}

TEST(Banner, ShadowsStayOutsideTheFaces) {
  const CellRows rows = banner_lines(theme(), false, 0, std::nullopt);
  ASSERT_EQ(rows.size(), 6u);
  const long height = long(rows.size());
  const long width = long(banner_width());
  // Cells joined to the border without crossing a face: every shadow must be among them.
  std::vector<std::vector<bool>> open(height, std::vector<bool>(width, false));
  std::vector<std::pair<long, long>> todo;
  const auto visit = [&](long r, long c) {
    if (r < 0 || c < 0 || r >= height || c >= width || open[r][c]) return;
    if (at(rows, r, c, is_face)) return;
    open[r][c] = true;
    todo.emplace_back(r, c);
  };
  for (long r = 0; r < height; ++r)
    for (long c = 0; c < width; ++c)
      if (r == 0 || c == 0 || r == height - 1 || c == width - 1) visit(r, c);
  while (!todo.empty()) {
    const auto [r, c] = todo.back();
    todo.pop_back();
    visit(r - 1, c), visit(r + 1, c), visit(r, c - 1), visit(r, c + 1);
  }
  std::size_t counters = 0;
  for (long r = 0; r < height; ++r) {
    ASSERT_FALSE(rows[r].empty()) << r;
    EXPECT_NE(rows[r].back().ch, U' ') << "row " << r << " ends blank";
    for (long c = 0; c < long(rows[r].size()); ++c) {
      const Cell& cell = rows[r][c];
      const std::string where = std::to_string(r) + ":" + std::to_string(c);
      ASSERT_TRUE(is_face(cell) || is_shadow(cell) || cell == Cell(U' ', "", "")) << where;
      if (!open[r][c] && !is_face(cell)) {
        ++counters;
        EXPECT_EQ(cell.ch, U' ') << "shadow in a counter at " << where;
      }
      if (is_shadow(cell)) {
        const bool beside = at(rows, r, c - 1, is_face) || at(rows, r - 1, c, is_face) ||
                            at(rows, r - 1, c - 1, is_face);
        EXPECT_TRUE(beside) << "shadow away from the faces at " << where;
      }
      if (r == height - 1) {
        EXPECT_TRUE(is_shadow(cell) || cell.ch == U' ') << where;
      }
    }
  }
  EXPECT_GT(counters, 0u);  // r and a have counters
}

TEST(Banner, LetterColours) {
  const core::Slots slots = theme();
  struct Case {
    std::optional<std::string_view> override;
    std::vector<std::string> faces;
  } cases[] = {
      {std::nullopt, {palette(9), palette(10), palette(11), palette(12), palette(13), palette(14)}},
      {"palette-3", {palette(3)}},
      {"nope", {"#808080"}},
  };
  const std::set<std::string> shadow_colours = {palette(1), palette(2), palette(3),
                                                palette(4), palette(5), palette(6)};
  for (const auto& c : cases) {
    const CellRows rows = banner_lines(slots, true, 60, c.override);
    // Face colours of the top row from left to right, shadows skipped.
    std::vector<std::string> faces;
    std::set<std::string> shadows;
    for (const CellRow& row : rows) {
      for (const Cell& cell : row) {
        if (is_shadow(cell)) shadows.insert(cell.fg);
        if (is_face(cell)) {
          EXPECT_NE(std::find(c.faces.begin(), c.faces.end(), cell.fg), c.faces.end());
        }
      }
    }
    for (const Cell& cell : rows[0]) {
      if (is_face(cell) && (faces.empty() || faces.back() != cell.fg)) faces.push_back(cell.fg);
    }
    if (c.faces.size() == 6) {
      EXPECT_EQ(faces, c.faces);
    }
    EXPECT_EQ(shadows, shadow_colours) << c.faces[0];
  }
}

TEST(Banner, MiniLetters) {
  const core::Slots slots = theme();
  const CellRows rows = mini_banner_lines(slots, true, 40);
  ASSERT_EQ(rows.size(), 3u);
  std::set<std::size_t> letters;
  for (const CellRow& row : rows) {
    EXPECT_LE(row.size(), MINI_WIDTH);
    EXPECT_NE(row.back().ch, U' ');
    for (std::size_t c = 0; c < row.size(); ++c) {
      const Cell& cell = row[c];
      if (cell.ch == U' ') {
        EXPECT_EQ(cell.fg, "");
        continue;
      }
      EXPECT_NE(std::u32string_view(U"█▀▄").find(cell.ch), std::u32string_view::npos);
      EXPECT_TRUE(cell.bold);
      EXPECT_EQ(cell.bg, "");
      EXPECT_NE(c % 4, 3u) << "mark in the gap column " << c;
      EXPECT_EQ(cell.fg, palette(c / 4 + 1)) << c;
      letters.insert(c / 4);
    }
  }
  EXPECT_EQ(letters.size(), 6u);
}

TEST(Banner, PaintCellsKeepsEveryRow) {
  Grid grid(3, std::vector<std::optional<Mark>>(5));
  grid[0][1] = Mark{"#111111", true, U'x'};
  grid[2][4] = Mark{"#222222", false, U'y'};
  const CellRows rows = paint_cells(grid, false, 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(row_text(rows[0]), " x");
  EXPECT_TRUE(rows[0][1].bold);
  EXPECT_EQ(rows[0][1].fg, "#111111");
  EXPECT_TRUE(rows[1].empty());
  EXPECT_EQ(rows[2].size(), 5u);
  const CellRows cut = paint_cells(grid, true, 3);
  EXPECT_EQ(cut[2].size(), 3u);
  EXPECT_EQ(cut[0].size(), 2u);
}

}  // namespace
}  // namespace tintra::render::banner
