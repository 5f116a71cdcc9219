// The bytes a session sends for a fixed run of keys, pinned by their length and a hash, so that
// work on the drawing path (cells, the diff, buffer reuse) cannot change a byte on the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "shell_support.hpp"
#include "term/buffer.hpp"
#include "term/screen.hpp"

namespace tintra::app::shell {
namespace {

using testing::make_shell;

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

term::Event named(term::Key key) {
  return term::KeyEvent{term::KeyCode::named(key)};
}
term::Event typed(char32_t ch) {
  return term::KeyEvent{term::KeyCode::character(ch)};
}

// Nudges in every channel and step size, moves, an undo, a click, pointer motion, the import
// dialog opened, scrolled and closed, and the themes overlay opened and closed.
std::vector<term::Event> keys() {
  using term::Key;
  return {typed(U'w'),
          typed(U'w'),
          typed(U'e'),
          named(Key::Right),
          typed(U's'),
          typed(U'd'),
          typed(U'x'),
          typed(U'c'),
          named(Key::Down),
          typed(U'H'),
          typed(U'L'),
          typed(U'u'),
          term::MouseEvent{term::MouseKind::Moved, term::MouseButton::None, 12, 7},
          term::MouseEvent{term::MouseKind::Down, term::MouseButton::Left, 30, 12},
          typed(U'i'),
          term::MouseEvent{term::MouseKind::ScrollDown, term::MouseButton::None, 0, 0},
          named(Key::Down),
          named(Key::Esc),
          typed(U't'),
          named(Key::Down),
          named(Key::Esc),
          named(Key::Left)};
}

struct Case {
  std::uint16_t width;
  std::uint16_t height;
  bool colour;
  std::size_t size;
  std::uint64_t hash;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.width << "x" << c.height << (c.colour ? " colour" : " no colour");
}

// The shell's debug trace is off unless handed in, so nothing but the frames is sent.
class FrameBytes : public ::testing::TestWithParam<Case> {};

TEST_P(FrameBytes, AreTheOnesRecordedForTheKeys) {
  const Case c = GetParam();
  Shell shell = make_shell();
  shell.set_size(c.width, c.height);
  const Switches switches;
  shell.refresh(switches);
  term::Screen screen(-1, c.colour);
  std::string sent;
  term::Buffer first(c.width, c.height);
  shell.render(first);
  sent += screen.frame(first);
  for (const term::Event& event : keys()) {
    handle_event(shell, event);
    shell.refresh(switches);
    term::Buffer next(c.width, c.height);
    shell.render(next);
    sent += screen.frame(next);
  }
  EXPECT_EQ(sent.size(), c.size);
  EXPECT_EQ(fnv1a(sent), c.hash);
}

// Recorded from the drawing path as it was before cells held colours as numbers; at 80x24 since
// the footer gives its hints' room to the status line (the keys leave a status there).
INSTANTIATE_TEST_SUITE_P(Sizes, FrameBytes,
                         ::testing::Values(Case{80, 24, true, 50121, 10614142278902797506ull},
                                           Case{160, 50, true, 129678, 8569078165680908384ull},
                                           Case{240, 70, true, 160759, 8216517633442834398ull},
                                           Case{160, 50, false, 19309, 2539341598303191670ull}));

}  // namespace
}  // namespace tintra::app::shell
