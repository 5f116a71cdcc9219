#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "render/cell.hpp"
#include "support/pty_screen.hpp"
#include "term/buffer.hpp"
#include "term/device.hpp"
#include "term/draw.hpp"
#include "term/event_source.hpp"
#include "term/output.hpp"
#include "term/screen.hpp"
#include "term/session.hpp"

namespace tintra::term {
namespace {

using testing::PtyScreen;

// The first row: "ready" in colour, a bold "B" and a wide character.
void draw_head(Buffer& frame) {
  frame.put_row(0, 0, render::painted("ready", "#ff8000", "#102030"), frame.width());
  render::Cell bold(U'B', "", "");
  bold.bold = true;
  frame.set(6, 0, bold);
  frame.set(8, 0, render::Cell(U'界', "", ""));
}

// A tiny full-screen program on the layer, run in the pseudo-terminal's child: it shows the
// last event it decoded in the second row (and the size after a resize in the third) until "q".
int tiny_session() {
  auto session = Session::start(*Device::open(), STDOUT_FILENO);
  if (!session) return 2;
  auto events = EventSource::open((*session)->device().fd());
  if (!events) return 3;
  (void)(*session)->set_mouse(true);
  auto size = (*session)->device().size();
  if (!size) return 4;
  Screen screen(STDOUT_FILENO, colours_allowed());
  Buffer frame(size->columns, size->rows);
  draw_head(frame);
  if (!screen.draw(frame)) return 5;
  while (true) {
    auto event = (*events)->read();
    if (!event) return 6;
    if (const auto* key = std::get_if<KeyEvent>(&*event); key && key->code.ch == U'q') break;
    if (const auto* resize = std::get_if<ResizeEvent>(&*event)) {
      frame = Buffer(resize->columns, resize->rows);
      draw_head(frame);
      frame.put_row(0, 2, render::plain(describe(*event)), frame.width());
    }
    frame.put_row(0, 1, render::plain(std::string(frame.width(), ' ')), frame.width());
    frame.put_row(0, 1, render::plain(describe(*event)), frame.width());
    if (!screen.draw(frame)) return 7;
  }
  return 0;
}

TEST(TermEndToEnd, DrawsDecodesAndRestoresInARealTerminal) {
  PtyScreen pty(40, 10);
  pty.start_function(tiny_session);
  ASSERT_TRUE(pty.wait_for_text("ready"));
  EXPECT_TRUE(pty.alternate_screen());
  EXPECT_FALSE(pty.cursor_visible());
  EXPECT_NE(pty.mouse_mode(), 0);
  EXPECT_EQ(pty.row_text(0), "ready B 界");
  const testing::ScreenCell r = pty.cell(0, 0);
  EXPECT_EQ(r.fg, "#ff8000");
  EXPECT_EQ(r.bg, "#102030");
  EXPECT_FALSE(r.bold);
  EXPECT_TRUE(pty.cell(0, 6).bold);
  EXPECT_EQ(pty.cell(0, 6).fg, "");
  EXPECT_EQ(pty.cell(0, 8).text, "界");

  struct Step {
    std::string bytes;
    std::string shown;
  };
  const Step steps[] = {
      {"a", "key Char \"a\" mods 0 press"},
      {"\x1b[1;5A", "key Up mods 4 press"},
      {"\x1b", "key Esc mods 0 press"},
      {"\x13", "key Char \"s\" mods 4 press"},
      {"\x1b[<0;3;4M", "mouse Down Left 2,3 mods 0"},
      {"\x1b[<65;1;1M", "mouse ScrollDown None 0,0 mods 0"},
  };
  for (const Step& step : steps) {
    const std::size_t mark = pty.output().size();
    pty.send(step.bytes);
    ASSERT_TRUE(pty.wait_until([&] { return pty.row_text(1) == step.shown; })) << step.shown;
    // Only the changed cells were sent: no clearing, and the first row untouched.
    const std::string sent = pty.output().substr(mark);
    EXPECT_EQ(sent.find(CLEAR_SCREEN), std::string::npos) << step.shown;
    EXPECT_EQ(sent.find("ready"), std::string::npos) << step.shown;
    EXPECT_EQ(sent.find("\x1b[1;"), std::string::npos) << step.shown;
  }

  const std::size_t mark = pty.output().size();
  pty.resize(50, 12);
  ASSERT_TRUE(pty.wait_for_text("resize 50x12"));
  EXPECT_NE(pty.output().find(CLEAR_SCREEN, mark), std::string::npos);
  EXPECT_EQ(pty.row_text(0), "ready B 界");

  pty.send("q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_FALSE(pty.alternate_screen());
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_EQ(pty.mouse_mode(), 0);
}

TEST(TermEndToEnd, NoColorDrawsWithoutColoursButKeepsBold) {
  PtyScreen pty(40, 10);
  pty.set_env("NO_COLOR", "1");
  pty.start_function(tiny_session);
  ASSERT_TRUE(pty.wait_for_text("ready"));
  EXPECT_EQ(pty.cell(0, 0).fg, "");
  EXPECT_EQ(pty.cell(0, 0).bg, "");
  EXPECT_TRUE(pty.cell(0, 6).bold);
  EXPECT_EQ(pty.output().find("\x1b[38;2"), std::string::npos);
  pty.send("q");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
}

}  // namespace
}  // namespace tintra::term
