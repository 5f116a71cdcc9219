#include "render/grid.hpp"

#include <gtest/gtest.h>

namespace tintra::render::grid {
namespace {

struct Move {
  std::size_t from;
  const char* key;
  std::size_t to;
};

void expect_moves(const GridDims& grid, std::initializer_list<Move> moves, const char* name) {
  for (const Move& m : moves)
    EXPECT_EQ(move_slot(m.from, m.key, grid), m.to) << name << ": " << m.key << " from " << m.from;
}

constexpr GridDims side{2, 2, true, true, false, true};

GridDims stacked(std::size_t palette_cols, std::size_t interface_cols) {
  GridDims grid;
  grid.palette_cols = palette_cols;
  grid.interface_cols = interface_cols;
  return grid;
}

TEST(Grid, DefaultIsTheStackedEightyColumnScreen) {
  EXPECT_EQ(GridDims{}, (GridDims{8, 2, false, false, false, true}));
}

TEST(Grid, FixedSideGrid) {
  expect_moves(side,
               {
                   {0, "up", 0},     {8, "up", 8},      {5, "up", 4},      {9, "up", 8},
                   {16, "up", 7},    {17, "up", 15},    {18, "up", 16},    {21, "up", 19},
                   {7, "down", 16},  {15, "down", 17},  {3, "down", 4},    {16, "down", 18},
                   {19, "down", 21}, {20, "down", 20},  {21, "down", 21},  {3, "left", 3},
                   {11, "left", 3},  {17, "left", 16},  {20, "left", 20},  {21, "left", 20},
                   {3, "right", 11}, {12, "right", 12}, {16, "right", 17}, {19, "right", 19},
                   {30, "up", 19},   {30, "left", 20},
               },
               "side");
}

TEST(Grid, RowMajorEightByTwo) {
  expect_moves(stacked(8, 2),
               {
                   {9, "down", 17},
                   {15, "down", 17},
                   {1, "down", 9},
                   {8, "down", 16},
                   {16, "up", 8},
                   {17, "up", 9},
                   {3, "up", 3},
                   {12, "up", 4},
                   {20, "down", 20},
                   {16, "down", 18},
                   {19, "up", 17},
                   {8, "left", 8},
                   {9, "left", 8},
                   {7, "right", 7},
                   {6, "right", 7},
                   {17, "right", 17},
                   {16, "right", 17},
                   {18, "left", 18},
               },
               "8x2");
}

TEST(Grid, RowMajorOneByOneWalksEverySlot) {
  const GridDims grid = stacked(1, 1);
  for (std::size_t s = 0; s < 21; ++s)
    EXPECT_EQ(move_slot(s, "down", grid), s + 1) << s;
  EXPECT_EQ(move_slot(21, "down", grid), 21u);
  EXPECT_EQ(move_slot(16, "up", grid), 15u);
  EXPECT_EQ(move_slot(0, "up", grid), 0u);
  for (std::size_t s = 0; s < 22; ++s) {
    EXPECT_EQ(move_slot(s, "left", grid), s) << s;
    EXPECT_EQ(move_slot(s, "right", grid), s) << s;
  }
}

TEST(Grid, RowMajorFourByTwo) {
  expect_moves(stacked(4, 2), {{19, "up", 17}, {17, "up", 13}, {16, "up", 12}, {14, "down", 17}},
               "4x2");
}

TEST(Grid, OtherKeysLeaveTheSelection) {
  for (const GridDims& grid : {side, stacked(8, 2)}) {
    for (const char* key : {"Up", "DOWN", "l", "", "home", "right "})
      EXPECT_EQ(move_slot(9, key, grid), 9u) << key;
    EXPECT_EQ(move_slot(40, "x", grid), 21u);
  }
}

TEST(Grid, OddColumnCountsStayInsideTheBlocks) {
  expect_moves(stacked(0, 0), {{0, "down", 1}, {15, "down", 16}, {16, "up", 15}, {3, "right", 3}},
               "zero reads as one");
  expect_moves(stacked(3, 4),
               {
                   {13, "down", 15},
                   {14, "down", 15},
                   {15, "right", 15},
                   {15, "down", 16},
                   {16, "up", 15},
                   {18, "up", 15},
                   {17, "down", 21},
                   {19, "down", 21},
                   {21, "right", 21},
                   {20, "up", 16},
                   {21, "up", 17},
               },
               "3x4");
  expect_moves(stacked(20, 9),
               {{15, "down", 21}, {3, "down", 19}, {21, "up", 5}, {15, "right", 15}}, "20x9");
  for (const GridDims& grid : {stacked(3, 4), stacked(5, 5), stacked(7, 9), stacked(20, 20)})
    for (std::size_t s = 0; s < 22; ++s)
      for (const char* key : {"up", "down", "left", "right"})
        EXPECT_LE(move_slot(s, key, grid), 21u) << grid.palette_cols << " " << s << " " << key;
}

}  // namespace
}  // namespace tintra::render::grid
