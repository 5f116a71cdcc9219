#include "app/session.hpp"

#include <gtest/gtest.h>
#include <termios.h>

#include "editor/fakes.hpp"
#include "shell_support.hpp"
#include "support/pty_screen.hpp"
#include "term/output.hpp"

namespace tintra::app::shell {
namespace {

using testing::make_shell;
using testing::refreshed;
namespace mod = term::modifier;

term::Event key(char32_t ch, term::KeyKind kind = term::KeyKind::Press) {
  return term::KeyEvent{term::KeyCode::character(ch), mod::NONE, kind};
}
term::Event mouse(term::MouseKind kind, term::MouseButton button, std::size_t column,
                  std::size_t row, std::uint8_t mods = mod::NONE) {
  return term::MouseEvent{kind, button, static_cast<std::uint16_t>(column),
                          static_cast<std::uint16_t>(row), mods};
}
term::Event wheel(bool down) {
  return mouse(down ? term::MouseKind::ScrollDown : term::MouseKind::ScrollUp,
               term::MouseButton::None, 0, 0);
}

static_assert(std::is_constructible_v<SessionRunner, decltype(&run)>,
              "the session runs as the default session runner");

// The shell's debug trace is off unless handed in.
class HandleEventTest : public ::testing::Test {};

TEST_F(HandleEventTest, ResizesRecordTheSize) {
  Shell shell = make_shell();
  EXPECT_FALSE(handle_event(shell, term::ResizeEvent{100, 30}));
  EXPECT_EQ(shell.width, 100u);
  EXPECT_EQ(shell.height, 30u);
}

TEST_F(HandleEventTest, PressesAndRepeatsAreRoutedReleasesAreNot) {
  Shell shell = make_shell();
  const core::Slots before = shell.editor.slots;
  EXPECT_FALSE(handle_event(shell, key(U'e', term::KeyKind::Release)));
  EXPECT_EQ(shell.editor.slots, before);
  EXPECT_FALSE(handle_event(shell, key(U'e', term::KeyKind::Repeat)));
  EXPECT_NE(shell.editor.slots, before);
  shell.editor.slots = before;
  EXPECT_FALSE(handle_event(shell, term::PasteEvent{"Q"}));
  EXPECT_FALSE(handle_event(shell, term::FocusEvent{true}));
  EXPECT_TRUE(handle_event(shell, key(U'Q')));
}

TEST_F(HandleEventTest, OnlyALeftPressClicks) {
  Shell shell = refreshed(60, 30);
  ASSERT_FALSE(shell.hits.empty());
  const auto target = std::ranges::find_if(
      shell.hits, [&](const render::frame::Hit& h) { return h.slot != shell.editor.selected; });
  ASSERT_NE(target, shell.hits.end());
  using K = term::MouseKind;
  using B = term::MouseButton;
  for (const term::Event& ignored : {mouse(K::Down, B::Right, target->x0, target->row),
                                     mouse(K::Down, B::Middle, target->x0, target->row),
                                     mouse(K::Up, B::Left, target->x0, target->row),
                                     mouse(K::Drag, B::Left, target->x0, target->row),
                                     mouse(K::Moved, B::None, target->x0, target->row)}) {
    EXPECT_FALSE(handle_event(shell, ignored));
    EXPECT_EQ(shell.editor.selected, 5u);
  }
  EXPECT_FALSE(handle_event(shell, mouse(K::Down, B::Left, target->x0, target->row, mod::CTRL)));
  EXPECT_EQ(shell.editor.selected, target->slot);
}

TEST_F(HandleEventTest, TheWheelMovesOnlyListCursors) {
  {
    Shell shell = make_shell();
    shell.editor.grid = {};
    EXPECT_FALSE(handle_event(shell, wheel(true)));
    EXPECT_EQ(shell.editor.selected, 5u);
  }
  {
    Shell shell = make_shell();
    shell.editor.no_theme_cursor = 0;
    handle_event(shell, wheel(true));
    EXPECT_EQ(shell.editor.no_theme_cursor, 1u);
    handle_event(shell, wheel(false));
    EXPECT_EQ(shell.editor.no_theme_cursor, 0u);
  }
  {
    Shell shell = make_shell();
    shell.editor.theme_list = std::vector<std::string>{"a", "b", "c"};
    handle_event(shell, wheel(true));
    EXPECT_EQ(shell.editor.theme_cursor, 1u);
    shell.editor.setup_cursor = 0;
    handle_event(shell, wheel(true));
    EXPECT_EQ(shell.editor.theme_cursor, 1u);
    EXPECT_EQ(shell.editor.setup_cursor, 0u);
    shell.editor.setup_cursor.reset();
    shell.editor.overrides = editor::state::OverridesState{"p", {"k"}};
    handle_event(shell, wheel(true));
    EXPECT_EQ(shell.editor.theme_cursor, 1u);
    EXPECT_EQ(shell.editor.overrides_cursor, 1u);
  }
  {
    Shell shell = make_shell();
    handle_event(shell, key(U'i'));
    ASSERT_TRUE(shell.import_open);
    const std::size_t at = shell.import.cursor_index;
    handle_event(shell, wheel(true));
    EXPECT_EQ(shell.import.cursor_index, at + 1);
  }
}

TEST_F(HandleEventTest, InertEventsLeaveTheShellAsItIs) {
  namespace K = term;
  using MK = term::MouseKind;
  using MB = term::MouseButton;
  Shell shell = refreshed(100, 30);
  struct Case {
    term::Event event;
    bool inert;
  } cases[] = {
      {mouse(MK::Moved, MB::None, 10, 5), true},
      {mouse(MK::Drag, MB::Left, 10, 5), true},
      {mouse(MK::Up, MB::Left, 10, 5), true},
      {mouse(MK::Down, MB::Right, 10, 5), true},
      {mouse(MK::ScrollLeft, MB::None, 10, 5), true},
      {key(U'e', K::KeyKind::Release), true},
      {term::FocusEvent{true}, true},
      {term::PasteEvent{"w"}, true},
      {term::ResizeEvent{100, 30}, true},
      {term::ResizeEvent{101, 30}, false},
      {key(U'e'), false},
      {key(U'e', K::KeyKind::Repeat), false},
      {mouse(MK::Down, MB::Left, 10, 5), false},
      {wheel(true), false},
      {wheel(false), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inert(shell, c.event), c.inert) << term::describe(c.event);
    if (!c.inert) continue;
    // What the loop skips must indeed change nothing the screen is built from.
    Shell copy = refreshed(100, 30);
    handle_event(copy, c.event);
    copy.refresh();
    EXPECT_EQ(copy.editor.slots, shell.editor.slots) << term::describe(c.event);
    EXPECT_EQ(copy.editor.selected, shell.editor.selected) << term::describe(c.event);
    EXPECT_EQ(copy.body_lines, shell.body_lines) << term::describe(c.event);
    EXPECT_EQ(copy.footer_lines, shell.footer_lines) << term::describe(c.event);
    EXPECT_EQ(copy.popup_lines, shell.popup_lines) << term::describe(c.event);
  }
}

// The end-to-end session: a shell built here runs in a pseudo-terminal in a forked child.
bool raw(const tintra::testing::PtyScreen& pty) {
  termios t{};
  EXPECT_EQ(::tcgetattr(pty.master_fd(), &t), 0);
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

// The key-hint bar of a shell laid out for the size, as the screen shows it.
std::string footer_at(std::size_t width, std::size_t height) {
  const Shell shell = refreshed(width, height);
  std::string text = cells::line_text(shell.footer_lines.at(0));
  return text.erase(text.find_last_not_of(' ') + 1);
}

TEST(FullScreenSession, KeysMoveTheSelectionAndQuitRestoresTheTerminal) {
  tintra::testing::PtyScreen pty(90, 30);
  pty.start_function([] {
    auto shell = std::make_unique<Shell>(make_shell());
    shell->refresh();
    auto done = run(std::move(shell));
    if (!done) return 100;
    return static_cast<int>((*done)->editor.selected);
  });
  // The first draw lays the screen out for the real size: the footer on the last row.
  const std::string footer = footer_at(90, 30);
  ASSERT_TRUE(pty.wait_until([&] { return pty.row_text(29) == footer; }));
  EXPECT_TRUE(pty.alternate_screen());
  EXPECT_NE(pty.mouse_mode(), 0);
  EXPECT_TRUE(raw(pty));
  EXPECT_NE(pty.screen_text().find("demo"), std::string::npos);
  // Two steps to the right, then a quit on the clean buffer; the last key comes in the same
  // batch as the quit and is still handled.
  pty.send("\x1b[C\x1b[C");
  pty.send("Q\x1b[C");
  ASSERT_TRUE(pty.wait_exit());
  Shell expected = refreshed(90, 30);
  for (int i = 0; i < 3; ++i)
    handle_event(expected, term::KeyEvent{term::KeyCode::named(term::Key::Right)});
  ASSERT_NE(expected.editor.selected, 5u);
  EXPECT_EQ(pty.exit_status(), static_cast<int>(expected.editor.selected));
  EXPECT_FALSE(pty.alternate_screen());
  EXPECT_EQ(pty.mouse_mode(), 0);
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_FALSE(raw(pty));
  const std::string& out = pty.output();
  EXPECT_LT(out.rfind(term::MOUSE_OFF), out.rfind(term::LEAVE_ALTERNATE_SCREEN));
}

TEST(FullScreenSession, AResizeLaysTheScreenOutAgain) {
  tintra::testing::PtyScreen pty(90, 30);
  pty.start_function([] {
    auto shell = std::make_unique<Shell>(make_shell());
    shell->refresh();
    auto done = run(std::move(shell));
    return done && (*done)->width == 70 && (*done)->height == 20 ? 0 : 1;
  });
  const std::string before = footer_at(90, 30);
  ASSERT_TRUE(pty.wait_until([&] { return pty.row_text(29) == before; }));
  pty.resize(70, 20);
  const std::string after = footer_at(70, 20);
  ASSERT_TRUE(pty.wait_until([&] { return pty.row_text(19) == after; })) << pty.screen_text();
  pty.send("\x03");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 0);
}

}  // namespace
}  // namespace tintra::app::shell
