#include "app/keys.hpp"

#include <gtest/gtest.h>

namespace tintra::app::keys {
namespace {

using term::Key;
using term::KeyCode;
using term::KeyEvent;
namespace mod = term::modifier;

KeyEvent ch(char32_t c, std::uint8_t mods = mod::NONE) {
  return KeyEvent{KeyCode::character(c), mods, term::KeyKind::Press};
}
KeyEvent named(Key k, std::uint8_t mods = mod::NONE) {
  return KeyEvent{KeyCode::named(k), mods, term::KeyKind::Press};
}

TEST(KeyTranslation, FollowsTheKeyTable) {
  struct Case {
    const char* what;
    KeyEvent event;
    std::string want;
  } cases[] = {
      {"letter", ch(U'a'), "a"},
      {"shifted letter", ch(U'A', mod::SHIFT), "A"},
      {"first printable", ch(U'!'), "!"},
      {"last printable", ch(U'~'), "~"},
      {"space", ch(U' '), "space"},
      {"delete character", ch(U'\x7f'), ""},
      {"control character", ch(U'\x01'), ""},
      {"outside ASCII", ch(U'é'), ""},
      {"enter", named(Key::Enter), "\r"},
      {"backspace", named(Key::Backspace), "backspace"},
      {"esc", named(Key::Esc), "esc"},
      {"left", named(Key::Left), "left"},
      {"right", named(Key::Right), "right"},
      {"up", named(Key::Up), "up"},
      {"down", named(Key::Down), "down"},
      {"home", named(Key::Home), "home"},
      {"end", named(Key::End), "end"},
      {"page up", named(Key::PageUp), "pageup"},
      {"page down", named(Key::PageDown), "pagedown"},
      {"shift arrow", named(Key::Up, mod::SHIFT), "up"},
      {"tab", named(Key::Tab), ""},
      {"back tab", named(Key::BackTab), ""},
      {"delete", named(Key::Delete), ""},
      {"insert", named(Key::Insert), ""},
      {"F1", {KeyCode::function(1), mod::NONE, term::KeyKind::Press}, ""},
      {"ctrl a", ch(U'a', mod::CTRL), "\x01"},
      {"ctrl A", ch(U'A', mod::CTRL), "\x01"},
      {"ctrl c", ch(U'c', mod::CTRL), "\x03"},
      {"ctrl d", ch(U'd', mod::CTRL), "\x04"},
      {"ctrl s", ch(U's', mod::CTRL), "\x13"},
      {"ctrl shift S", ch(U'S', mod::CTRL | mod::SHIFT), "\x13"},
      {"ctrl alt s", ch(U's', mod::CTRL | mod::ALT), "\x13"},
      {"ctrl x", ch(U'x', mod::CTRL), ""},
      {"ctrl arrow", named(Key::Up, mod::CTRL), ""},
      {"ctrl enter", named(Key::Enter, mod::CTRL), ""},
      {"alt a", ch(U'a', mod::ALT), ""},
      {"super a", ch(U'a', mod::SUPER), ""},
      {"hyper a", ch(U'a', mod::HYPER), ""},
      {"meta a", ch(U'a', mod::META), ""},
      {"alt enter", named(Key::Enter, mod::ALT), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(translate(c.event), c.want) << c.what;
}

TEST(KeyTranslation, KindDoesNotMatter) {
  EXPECT_EQ(translate({KeyCode::character(U'x'), mod::NONE, term::KeyKind::Repeat}), "x");
  EXPECT_EQ(translate({KeyCode::character(U'x'), mod::NONE, term::KeyKind::Release}), "x");
}

}  // namespace
}  // namespace tintra::app::keys
