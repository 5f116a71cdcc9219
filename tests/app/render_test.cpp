#include <gtest/gtest.h>

#include "app/paint.hpp"
#include "core/text.hpp"
#include "render/layout.hpp"
#include "shell_support.hpp"
#include "support/fake_env.hpp"
#include "term/buffer.hpp"

namespace tintra::app::shell {
namespace {

using testing::distinct_theme;
using testing::make_shell;

// The characters of a buffer row from column x on, `count` columns, the covered halves of wide
// characters skipped.
std::string text_at(const term::Buffer& frame, std::uint16_t x, std::uint16_t y,
                    std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && x + i < frame.width();) {
    const render::Cell& cell = frame.at(static_cast<std::uint16_t>(x + i), y);
    core::text::append_utf8(out, cell.ch);
    i += std::max<std::size_t>(render::layout::char_width(cell.ch), 1);
  }
  return out;
}

std::string rstrip(std::string text) {
  return text.erase(text.find_last_not_of(' ') + 1);
}

// The characters a line shows in `width` columns, trailing blanks removed.
std::string shown(const cells::Line& line, std::size_t width) {
  return rstrip(render::row_text(render::layout::clip_row(line.cells, width)));
}

cells::Line line_of(std::string_view text, std::string_view fg, std::string_view bg,
                    std::string_view line_bg) {
  cells::Line line{{}, std::string(line_bg)};
  for (const char32_t ch : core::text::decode(text))
    line.cells.emplace_back(ch, fg, bg);
  return line;
}

TEST(Paint, LinesAreCutAndPaddedWithTheirBackground) {
  term::Buffer frame(10, 4);
  const cells::Lines lines = {line_of("abc", "#111111", "", "#222222"),
                              line_of("wider界", "", "#333333", ""),
                              line_of("0123456789", "", "", "#444444")};
  paint::draw_lines(frame, {2, 0, 6, 3}, lines);
  // A cell without a background takes the line's; the rest of the row shows it too.
  EXPECT_EQ(frame.at(2, 0), render::Cell(U'a', "#111111", "#222222"));
  EXPECT_EQ(frame.at(7, 0), render::Cell(U' ', "", "#222222"));
  EXPECT_EQ(frame.at(8, 0), render::Cell());  // outside the rectangle
  EXPECT_EQ(frame.at(1, 0), render::Cell());
  // A wide character that would pass the edge is left out; a line without a background leaves
  // the columns after it alone.
  EXPECT_EQ(text_at(frame, 2, 1, 6), "wider ");
  EXPECT_EQ(frame.at(7, 1), render::Cell());
  EXPECT_EQ(text_at(frame, 2, 2, 6), "012345");
  EXPECT_EQ(frame.at(8, 2), render::Cell());
  for (std::uint16_t x = 0; x < 10; ++x)
    EXPECT_EQ(frame.at(x, 3), render::Cell()) << x;
}

TEST(Paint, BlocksAreCutAtTheFrameEdge) {
  term::Buffer frame(6, 3);
  const cells::Block block{"#010101", "#020202", "#030303", {}};
  paint::draw_block(frame, {2, 1, 10, 10}, block);
  EXPECT_EQ(text_at(frame, 0, 0, 6), "      ");
  EXPECT_EQ(text_at(frame, 0, 1, 6), "  ╭───");
  EXPECT_EQ(text_at(frame, 0, 2, 6), "  │   ");
  EXPECT_EQ(frame.at(3, 2), render::Cell(U' ', "", "#030303"));
  term::Buffer whole(6, 3);
  paint::draw_block(whole, {0, 0, 6, 3}, block);
  EXPECT_EQ(text_at(whole, 0, 2, 6), "╰────╯");
}

TEST(Paint, FillRecoloursBackgroundsOnly) {
  term::Buffer frame(4, 1);
  frame.set(0, 0, render::Cell(U'界', "#111111", ""));
  frame.set(2, 0, render::Cell(U'x', "#111111", "#999999"));
  paint::fill(frame, {0, 0, 3, 5}, "#222222");
  EXPECT_EQ(frame.at(0, 0), render::Cell(U'界', "#111111", "#222222"));
  EXPECT_EQ(frame.at(2, 0), render::Cell(U'x', "#111111", "#222222"));
  EXPECT_EQ(frame.at(3, 0), render::Cell());
}

// A shell starts with no screen switch set and its debug trace off, whatever the process
// environment holds.
class RenderTest : public ::testing::Test {};

// The frame shows what the model holds: the body lines or the panels, and the footer below.
void expect_model_drawn(const Shell& shell, const term::Buffer& frame) {
  const std::string background = std::string(render::slot_hex(distinct_theme(), "background"));
  const std::size_t footer = shell.footer_lines.size();
  const std::size_t body = frame.height() - footer;
  if (footer > 0) {
    EXPECT_EQ(rstrip(text_at(frame, 0, static_cast<std::uint16_t>(body), frame.width())),
              shown(shell.footer_lines[0], frame.width()));
  }
  const auto expect_panel = [&](const cells::Rect& area, std::string_view title) {
    EXPECT_EQ(text_at(frame, area.x, area.y, title.size() + 4), "╭─ " + std::string(title) + " ");
    EXPECT_EQ(frame.at(area.x, area.y + area.height - 1).ch, U'╰');
  };
  switch (shell.mode) {
    case Mode::Bare:
      for (std::size_t y = 0; y < body; ++y)
        EXPECT_EQ(rstrip(text_at(frame, 0, static_cast<std::uint16_t>(y), frame.width())),
                  shown(shell.body_lines[y], frame.width()))
            << y;
      break;
    case Mode::Stacked:
      ASSERT_TRUE(shell.stacked);
      expect_panel(shell.stacked->theme_area, "THEME");
      if (!shell.stacked->examples_lines.empty())
        expect_panel(shell.stacked->examples_area, "EXAMPLES");
      break;
    case Mode::Side:
      ASSERT_TRUE(shell.side);
      expect_panel(shell.side->theme_area, "THEME");
      expect_panel(shell.side->live_area, "EXAMPLES");
      // Right of and below the laid-out area the theme background shows.
      EXPECT_EQ(frame.at(frame.width() - 1, 0).bg, background);
      break;
  }
  if (shell.top) expect_panel(top_areas(*shell.top).right, "EDITOR");
}

TEST_F(RenderTest, ANewSizeIsRecordedAndLaidOutBeforeDrawing) {
  struct Case {
    std::uint16_t columns;
    std::uint16_t rows;
    std::optional<Mode> mode;  // when a size pins it down
  } cases[] = {{39, 50, Mode::Bare},   {40, 11, Mode::Bare},    {40, 12, std::nullopt},
               {60, 20, std::nullopt}, {100, 30, std::nullopt}, {200, 60, std::nullopt}};
  std::set<Mode> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows);
    Shell shell = make_shell();
    shell.refresh();
    term::Buffer frame(c.columns, c.rows);
    shell.render(frame);
    EXPECT_EQ(shell.width, c.columns);
    EXPECT_EQ(shell.height, c.rows);
    if (c.mode) {
      EXPECT_EQ(shell.mode, *c.mode);
    }
    EXPECT_EQ(shell.footer_lines.size(), c.columns >= 40 && c.rows >= 13 ? 1u : 0u);
    expect_model_drawn(shell, frame);
    seen.insert(shell.mode);
  }
  EXPECT_GT(seen.size(), 1u) << "some size is laid out in panels";
}

TEST_F(RenderTest, TooSmallShowsTheMessageOverEveryRow) {
  Shell shell = make_shell();
  term::Buffer frame(39, 5);
  shell.render(frame);
  EXPECT_NE(text_at(frame, 0, 0, 39).find("too small"), std::string::npos);
  EXPECT_EQ(text_at(frame, 0, 4, 39), std::string(39, ' '));
}

TEST_F(RenderTest, BareLayoutWhenPanelsAreOff) {
  Shell shell = make_shell();
  shell.screen_switches = Switches::from(tintra::testing::fake_env({{"TINTRA_PANELS", "0"}}));
  term::Buffer frame(120, 40);
  shell.render(frame);
  EXPECT_EQ(shell.mode, Mode::Bare);
  expect_model_drawn(shell, frame);
}

TEST_F(RenderTest, TheSameSizeDrawsTheModelAsItIs) {
  Shell shell = make_shell();
  shell.set_size(70, 20);
  shell.refresh();
  shell.footer_lines = {cells::Line{render::plain("model"), ""}};
  term::Buffer frame(70, 20);
  shell.render(frame);
  EXPECT_EQ(text_at(frame, 0, 19, 7), "model  ");
}

TEST_F(RenderTest, APopupLiesInItsFrameOverTheDimmedScreen) {
  Shell shell = make_shell();
  shell.editor.theme_list = std::vector<std::string>{"alpha", "beta"};
  shell.set_size(80, 24);
  shell.refresh();
  ASSERT_TRUE(shell.popup);
  ASSERT_FALSE(shell.popup->bare);
  term::Buffer frame(80, 24);
  shell.render(frame);

  Shell plain = make_shell();
  plain.set_size(80, 24);
  plain.refresh();
  term::Buffer under(80, 24);
  plain.render(under);

  const PopupLayout& popup = *shell.popup;
  const auto x = static_cast<std::uint16_t>(popup.x);
  const auto y = static_cast<std::uint16_t>(popup.y);
  const std::size_t n = shell.popup_lines.size();
  EXPECT_EQ(frame.at(x, y).ch, U'╭');
  EXPECT_EQ(frame
                .at(static_cast<std::uint16_t>(x + popup.width + 1),
                    static_cast<std::uint16_t>(y + n + 1))
                .ch,
            U'╯');
  EXPECT_EQ(rstrip(text_at(frame, x + 1, y + 1, popup.width)),
            shown(shell.popup_lines[0], popup.width));
  // The footer too is dimmed: the same characters, their colours faded toward the background.
  EXPECT_EQ(text_at(frame, 0, 23, 80), text_at(under, 0, 23, 80));
  std::size_t faded = 0;
  for (std::uint16_t column = 0; column < 80; ++column)
    faded += frame.at(column, 23).fg != under.at(column, 23).fg ? 1 : 0;
  EXPECT_GT(faded, 0u);
}

TEST_F(RenderTest, ABarePopupStartsAtTheTopLeftCorner) {
  Shell shell = make_shell();
  shell.set_size(50, 20);
  shell.refresh();
  shell.popup = PopupLayout{};
  shell.popup->bare = true;
  shell.popup->x = 7;
  shell.popup->y = 3;
  shell.popup_lines = {cells::Line{render::plain("too small"), ""}};
  term::Buffer frame(50, 20);
  shell.render(frame);
  EXPECT_EQ(text_at(frame, 0, 0, 9), "too small");
}

}  // namespace
}  // namespace tintra::app::shell
