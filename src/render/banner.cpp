#include "render/banner.hpp"

#include <algorithm>
#include <array>

#include "core/text.hpp"
#include "render/layout.hpp"

namespace tintra::render::banner {

namespace {

using Glyph = std::vector<std::u32string_view>;

constexpr std::size_t LETTERS = 6;
constexpr std::size_t BIG_ROWS = 6;
constexpr std::size_t MINI_ROWS = 3;

// The glyph tables keep one row per line so that the letters can be read in the source.
// clang-format off

// Solid letter faces, 5 rows of full blocks.
const std::array<Glyph, LETTERS>& faces() {
  static const Glyph t = {
      U"████████",
      U"   ██",
      U"   ██",
      U"   ██",
      U"   ██"};
  static const std::array<Glyph, LETTERS> font = {
      t,
      Glyph{
          U"██",
          U"██",
          U"██",
          U"██",
          U"██"},
      Glyph{
          U"███   ██",
          U"████  ██",
          U"██ ██ ██",
          U"██  ████",
          U"██   ███"},
      t,
      Glyph{
          U"██████",
          U"██   ██",
          U"██████",
          U"██   ██",
          U"██   ██"},
      Glyph{
          U" █████",
          U"██   ██",
          U"███████",
          U"██   ██",
          U"██   ██"},
  };
  return font;
}

// The faces again with their drop shadow: box-drawing lines trace the outline of each face
// moved half a cell right and down, so they stand only right of and below the blocks. The
// lines inside counters are drawn here but never reach the banner.
const std::array<Glyph, LETTERS>& shadows() {
  static const Glyph t = {
      U"████████╗",
      U"╚══██╔══╝",
      U"   ██║",
      U"   ██║",
      U"   ██║",
      U"   ╚═╝"};
  static const std::array<Glyph, LETTERS> font = {
      t,
      Glyph{
          U"██╗",
          U"██║",
          U"██║",
          U"██║",
          U"██║",
          U"╚═╝"},
      Glyph{
          U"███╗  ██╗",
          U"████╗ ██║",
          U"██╔██╗██║",
          U"██║╚████║",
          U"██║ ╚███║",
          U"╚═╝  ╚══╝"},
      t,
      Glyph{
          U"██████╗",
          U"██╔══██╗",
          U"██████╔╝",
          U"██╔══██╗",
          U"██║  ██║",
          U"╚═╝  ╚═╝"},
      Glyph{
          U" █████╗",
          U"██╔══██╗",
          U"███████║",
          U"██╔══██║",
          U"██║  ██║",
          U"╚═╝  ╚═╝"},
  };
  return font;
}

// Half-block letters, 3 rows by 3 columns; all stand five half-rows tall.
const std::array<Glyph, LETTERS>& minis() {
  static const Glyph t = {
      U"▀█▀",
      U" █ ",
      U" ▀ "};
  static const std::array<Glyph, LETTERS> font = {
      t,
      Glyph{
          U"▀█▀",
          U" █ ",
          U"▀▀▀"},
      Glyph{
          U"█▄ ",
          U"█ █",
          U"▀ ▀"},
      t,
      Glyph{
          U"█▀▄",
          U"█▀▄",
          U"▀ ▀"},
      Glyph{
          U"▄▀▄",
          U"█▀█",
          U"▀ ▀"},
  };
  return font;
}

// clang-format on

constexpr std::array<std::string_view, LETTERS> FACE_SLOTS = {
    "palette-9", "palette-10", "palette-11", "palette-12", "palette-13", "palette-14"};
constexpr std::array<std::string_view, LETTERS> SHADOW_SLOTS = {
    "palette-1", "palette-2", "palette-3", "palette-4", "palette-5", "palette-6"};

std::size_t glyph_width(const Glyph& glyph) {
  std::size_t width = 0;
  for (std::u32string_view row : glyph)
    width = std::max(width, row.size());
  return width;
}

bool is_shadow_char(char32_t ch) {
  return std::u32string_view(U"═║╔╗╚╝").find(ch) != std::u32string_view::npos;
}

Grid empty_grid(std::size_t rows, std::size_t cols) {
  return Grid(rows, std::vector<std::optional<Mark>>(cols));
}

// Marks the glyph's characters that pass `keep` with its top-left corner at column x.
template <typename Keep>
void stamp(Grid& grid, const Glyph& glyph, std::size_t x, const Mark& ink, Keep keep) {
  for (std::size_t r = 0; r < glyph.size() && r < grid.size(); ++r) {
    for (std::size_t k = 0; k < glyph[r].size(); ++k) {
      const std::size_t col = x + k;
      if (col >= grid[r].size() || !keep(glyph[r][k], r, col)) continue;
      grid[r][col] = Mark{ink.colour, ink.bold, glyph[r][k]};
    }
  }
}

// Empty cells joined to the border through empty cells; a letter's counters are not among them.
std::vector<std::vector<bool>> outside(const Grid& grid) {
  const std::size_t rows = grid.size();
  const std::size_t cols = rows == 0 ? 0 : grid[0].size();
  std::vector<std::vector<bool>> seen(rows, std::vector<bool>(cols, false));
  std::vector<std::pair<std::size_t, std::size_t>> todo;
  const auto visit = [&](std::size_t r, std::size_t c) {
    if (seen[r][c] || grid[r][c]) return;
    seen[r][c] = true;
    todo.emplace_back(r, c);
  };
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c)
      if (r == 0 || c == 0 || r + 1 == rows || c + 1 == cols) visit(r, c);
  }
  while (!todo.empty()) {
    const auto [r, c] = todo.back();
    todo.pop_back();
    if (r > 0) visit(r - 1, c);
    if (r + 1 < rows) visit(r + 1, c);
    if (c > 0) visit(r, c - 1);
    if (c + 1 < cols) visit(r, c + 1);
  }
  return seen;
}

}  // namespace

std::size_t banner_width() {
  std::size_t position = 0;
  std::size_t width = 0;
  for (std::size_t i = 0; i < LETTERS; ++i) {
    width = std::max(width, position + glyph_width(shadows()[i]));
    position += glyph_width(faces()[i]) + 1;
  }
  return width;
}

CellRows banner_lines(const core::Slots& slots, bool fit, std::size_t width,
                      std::optional<std::string_view> colour) {
  const std::size_t cols = banner_width();
  if (fit && width < cols) return {};
  Grid grid = empty_grid(BIG_ROWS, cols);
  std::array<std::size_t, LETTERS> starts{};
  std::size_t x = 0;
  for (std::size_t i = 0; i < LETTERS; ++i) {
    const Mark ink{std::string(slot_hex(slots, colour.value_or(FACE_SLOTS[i]))), true};
    stamp(grid, faces()[i], x, ink,
          [](char32_t ch, std::size_t, std::size_t) { return ch != U' '; });
    starts[i] = x;
    x += glyph_width(faces()[i]) + 1;
  }
  const auto open = outside(grid);
  for (std::size_t i = 0; i < LETTERS; ++i) {
    const Mark ink{std::string(slot_hex(slots, SHADOW_SLOTS[i])), false};
    stamp(grid, shadows()[i], starts[i], ink, [&](char32_t ch, std::size_t r, std::size_t c) {
      return is_shadow_char(ch) && open[r][c];
    });
  }
  return paint_cells(grid, fit, width);
}

CellRows mini_banner_lines(const core::Slots& slots, bool fit, std::size_t width) {
  if (fit && width < MINI_WIDTH) return {};
  Grid grid = empty_grid(MINI_ROWS, MINI_WIDTH);
  std::size_t x = 0;
  for (std::size_t i = 0; i < LETTERS; ++i) {
    const Mark ink{std::string(slot_hex(slots, SHADOW_SLOTS[i])), true};
    stamp(grid, minis()[i], x, ink,
          [](char32_t ch, std::size_t, std::size_t) { return ch != U' '; });
    x += glyph_width(minis()[i]) + 1;
  }
  return paint_cells(grid, fit, width);
}

CellRows paint_cells(const Grid& grid, bool fit, std::size_t width) {
  CellRows rows;
  for (const auto& grid_row : grid) {
    CellRow row;
    for (const std::optional<Mark>& mark : grid_row) {
      if (!mark) {
        row.emplace_back(U' ', "", "");
        continue;
      }
      Cell cell(mark->ch, mark->colour, "");
      cell.bold = mark->bold;
      row.push_back(std::move(cell));
    }
    while (!row.empty() && row.back().ch == U' ' && row.back().fg.empty())
      row.pop_back();
    rows.push_back(fit ? layout::clip_row(row, width) : std::move(row));
  }
  return rows;
}

}  // namespace tintra::render::banner
