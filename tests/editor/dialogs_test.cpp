#include "editor/dialogs.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/fakes.hpp"
#include "render/layout.hpp"

namespace tintra::editor::dialogs {
namespace {

const core::Slots COLOURS = fakes::theme();
const std::string FG = COLOURS[17];
const std::string DIM = COLOURS[8];

std::vector<std::string> texts(const Lines& lines) {
  std::vector<std::string> out;
  for (const render::CellRow& row : lines.rows)
    out.push_back(render::row_text(row));
  return out;
}

std::vector<std::string> names(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back("t" + std::to_string(i));
  return out;
}

TEST(Dialogs, NoThemeMenu) {
  const Lines lines = no_theme_lines(1, 60, 40, "", COLOURS, "kitty", false);
  EXPECT_EQ(texts(lines),
            (std::vector<std::string>{"  tintra  no theme detected", "",
                                      "  no theme detected for kitty - pick one to start", "",
                                      "    Create new theme  (c)", "  > Import themes  (i)", ""}));
  EXPECT_EQ(lines.targets, (std::vector<RowTarget>{{4, 2, 59, 0}, {5, 2, 59, 1}}));
  const render::CellRow& selected = lines.rows[5];
  EXPECT_EQ(selected[2], render::chrome::chrome_bold({render::Cell(U'>', FG, "")})[0]);
  EXPECT_TRUE(selected.back().bold);
  EXPECT_FALSE(lines.rows[4].back().bold);
  EXPECT_EQ(lines.rows[2].back().fg, DIM);
  EXPECT_EQ(texts(no_theme_lines(0, 60, 40, "", COLOURS, "", false))[2],
            "  no theme detected - pick one to start");
}

TEST(Dialogs, BundledPickerMarksTheLastEntryForACursorBeyondIt) {
  const Lines lines =
      no_theme_bundled_lines({"plain-light", "plain-dark"}, 9, 60, 40, "", COLOURS, false);
  EXPECT_EQ(texts(lines)[4], "    plain-light");
  EXPECT_EQ(texts(lines)[5], "  > plain-dark");
  EXPECT_EQ(lines.targets.back(), (RowTarget{5, 2, 59, 1}));
  const Lines none = no_theme_bundled_lines({}, 0, 60, 40, "", COLOURS, false);
  EXPECT_EQ(texts(none)[4], "  no bundled themes");
  EXPECT_TRUE(none.targets.empty());
}

TEST(Dialogs, SetupMenuAndNameEntry) {
  EXPECT_EQ(texts(setup_lines(0, 60, 40, "", COLOURS, std::nullopt, false))[4],
            "  > Import themes  (i)");
  const Lines typing = setup_lines(1, 60, 40, "", COLOURS, "ember", false);
  EXPECT_EQ(texts(typing), (std::vector<std::string>{"  tintra  welcome", "",
                                                     "  name the new theme - Enter saves it", "",
                                                     "  > ember_", ""}));
  EXPECT_TRUE(typing.targets.empty());
}

TEST(Dialogs, OverridesListTheKeysOrSayNone) {
  const Lines lines =
      overrides_lines("/cfg", {"background", "palette-1"}, 1, 60, 40, "", COLOURS, false);
  EXPECT_EQ(texts(lines)[2], "  2 colour(s) in /cfg shadow the exported theme");
  EXPECT_EQ(texts(lines)[3], "  background, palette-1");
  EXPECT_EQ(texts(lines)[6], "  > no, keep overrides  (n)");
  EXPECT_EQ(lines.targets, (std::vector<RowTarget>{{5, 2, 59, 0}, {6, 2, 59, 1}}));
  EXPECT_EQ(texts(overrides_lines("/cfg", {}, 0, 60, 40, "", COLOURS, false))[3], "  no colours");
}

TEST(Dialogs, ThemeListWindow) {
  struct Case {
    std::size_t count;
    std::size_t cursor;
    std::size_t height;
    std::size_t first;
    std::size_t shown;
    std::string range;
  };
  const Case cases[] = {
      {30, 20, 20, 5, 16, "  6-21 of 30"},      {30, 0, 20, 0, 16, "  1-16 of 30"},
      {30, 99, 20, 14, 16, "  15-30 of 30"},    {3, 1, 20, 0, 3, ""},
      {5, 4, 3, 4, 1, "cut off by the height"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " names, cursor " << c.cursor);
    const Lines lines = theme_lines(names(c.count), c.cursor, "", 60, c.height, "", COLOURS, false);
    ASSERT_EQ(lines.targets.size(), c.shown);
    EXPECT_EQ(lines.targets.front().item, c.first);
    EXPECT_EQ(lines.targets.front().row, 2u);
    const std::vector<std::string> all = texts(lines);
    if (2 + c.shown < all.size()) {
      EXPECT_EQ(all[2 + c.shown], c.range);
    }
  }
}

TEST(Dialogs, ThemeRowsMarkCursorAndCurrent) {
  const Lines lines = theme_lines({"ash", "fjord", "dusk"}, 1, "fjord", 60, 40, "", COLOURS, false);
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"  tintra  themes", "", "   ash", "  >* fjord",
                                                    "   dusk", ""}));
  EXPECT_EQ(lines.rows[3][3].fg, DIM);
  EXPECT_EQ(texts(theme_lines({}, 0, "", 60, 40, "", COLOURS, false))[2],
            "  no themes yet - N makes one from this buffer");
}

TEST(Dialogs, CutToWidthAndHeightWithTargetsKeepingTheirRows) {
  const Lines lines = no_theme_lines(0, 10, 5, "", COLOURS, "", false);
  ASSERT_EQ(lines.rows.size(), 5u);
  for (const render::CellRow& row : lines.rows)
    EXPECT_LE(render::layout::row_width(row), 10u);
  EXPECT_EQ(render::row_text(lines.rows[0]), "  tintra  ");
  EXPECT_EQ(lines.targets, (std::vector<RowTarget>{{4, 2, 9, 0}, {5, 2, 9, 1}}));
  EXPECT_EQ(no_theme_lines(0, 0, 40, "", COLOURS, "", false).targets[0].last, 0u);
}

TEST(Dialogs, FooterEndsWithTheStatus) {
  const Lines lines = setup_lines(0, 80, 40, "busy", COLOURS, std::nullopt, true);
  const std::vector<std::string> all = texts(lines);
  EXPECT_EQ(all[all.size() - 2], "  arrows move  Enter choose  i import  n new  Esc quit");
  EXPECT_EQ(all.back(), "  busy");
  EXPECT_EQ(footer_rows({}, 80, "", COLOURS), render::CellRows{});
}

}  // namespace
}  // namespace tintra::editor::dialogs
