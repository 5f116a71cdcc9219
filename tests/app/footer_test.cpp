#include <gtest/gtest.h>

#include "app/footer.hpp"
#include "render/frame_support.hpp"

namespace tintra::app::footer {
namespace {

using render::frame::testing::distinct_theme;

std::vector<std::string> shape(const std::vector<FooterFold>& folds) {
  std::vector<std::string> out;
  for (const FooterFold& fold : folds) {
    std::string text;
    for (const Hint& hint : fold.hints)
      text += hint.key;
    if (fold.tail) text += "|" + *fold.tail;
    out.push_back(text);
  }
  return out;
}

TEST(FooterTest, FoldsHintsAndTail) {
  const std::vector<Hint> two = {{"a", "aaaa"}, {"b", "bbbb"}};
  const std::vector<Hint> long_short = {{"a", "aaaa"}, {"L", "a very long label"}, {"s", "ss"}};
  struct Case {
    const std::vector<Hint>* hints;
    std::string_view tail;
    std::size_t width;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {&two, "", 16, {"ab"}},
      {&two, "", 14, {"ab"}},
      {&two, "", 13, {"a", "b"}},
      {&two, "st", 18, {"ab|st"}},
      {&two, "st", 17, {"ab", "|st"}},
      {&two, "st", 13, {"a", "b|st"}},
      {&long_short, "", 20, {"as", "L"}},
      {&long_short, "", 2, {"a", "Ls"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shape(fold_footer(*c.hints, c.tail, c.width)), c.want) << c.width << c.tail;
  EXPECT_EQ(shape(fold_footer({}, "tail", 0)), std::vector<std::string>{"|tail"});
}

TEST(FooterTest, BarLineColoursAndFillsButNeverCuts) {
  const core::Slots slots = distinct_theme();
  const FooterFold fold{{{"^S", "save"}, {"u", "undo"}}, "saved"};
  const cells::Line line = bar_line(fold, 30, slots);
  EXPECT_EQ(cells::line_text(line), "^S save  u undo  saved        ");
  EXPECT_EQ(line.cells[0].fg, render::slot_hex(slots, "palette-11"));
  EXPECT_TRUE(line.cells[0].bold);
  EXPECT_EQ(line.cells[2].fg, render::slot_hex(slots, "palette-14"));
  EXPECT_FALSE(line.cells[3].bold);
  EXPECT_EQ(line.cells[7].fg, "");
  EXPECT_EQ(line.cells[17].fg, render::slot_hex(slots, "foreground"));
  EXPECT_TRUE(line.cells[17].bold);
  EXPECT_EQ(line.background, render::slot_hex(slots, "background"));
  EXPECT_EQ(cells::line_text(bar_line(fold, 3, slots)), "^S save  u undo  saved");
  EXPECT_EQ(cells::line_text(bar_line(FooterFold{{}, "t"}, 0, slots)), "  t");
  EXPECT_EQ(bar_lines(std::vector<Hint>{{"a", "aaaa"}, {"b", "bbbb"}}, "", 13, slots).size(), 2u);
}

TEST(FooterTest, SingleLineCutsAtTheWidth) {
  const core::Slots slots = distinct_theme();
  const std::vector<Hint> hints = {{"arrows", "move"}, {"w/e", "hue"}};
  struct Case {
    std::size_t width;
    std::string_view tail;
    std::string_view text;
  };
  const Case cases[] = {{3, "", "arr"},
                        {0, "", ""},
                        {24, "", "arrows move  w/e hue    "},
                        {26, "ok", "arrows move  w/e hue  ok  "},
                        // A tail takes the room of whole hints from the right.
                        {22, "ok", "arrows move  ok       "},
                        {24, "ok", "arrows move  w/e hue  ok"},
                        {15, "ok", "arrows move  ok"},
                        {14, "ok", "  ok          "},
                        {4, "ok", "  ok"},
                        {3, "ok", "ok "},
                        {2, "long", "lo"}};
  for (const Case& c : cases) {
    const cells::Line line = bar_line_single(hints, c.tail, c.width, slots);
    EXPECT_EQ(cells::line_text(line), c.text) << c.width;
    EXPECT_EQ(line.background, render::slot_hex(slots, "background"));
  }
  EXPECT_TRUE(bar_line_single(hints, "", 3, slots).cells[2].bold);
}

}  // namespace
}  // namespace tintra::app::footer
