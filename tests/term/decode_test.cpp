#include "term/decode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"

namespace tintra::term {
namespace {

namespace m = modifier;

Event press(KeyCode code, std::uint8_t mods = m::NONE, KeyKind kind = KeyKind::Press) {
  return KeyEvent{code, mods, kind};
}
Event ch(char32_t c, std::uint8_t mods = m::NONE) {
  return press(KeyCode::character(c), mods);
}
Event named(Key k, std::uint8_t mods = m::NONE) {
  return press(KeyCode::named(k), mods);
}
Event fn(std::uint8_t n, std::uint8_t mods = m::NONE) {
  return press(KeyCode::function(n), mods);
}
Event mouse(MouseKind kind, MouseButton button, std::uint16_t column, std::uint16_t row,
            std::uint8_t mods = m::NONE) {
  return MouseEvent{kind, button, column, row, mods};
}

std::vector<std::string> described(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events)
    out.push_back(describe(e));
  return out;
}

struct Case {
  std::string bytes;
  std::vector<Event> events;
};

TEST(TermDecode, TableOfCompleteInputs) {
  using enum Key;
  using MK = MouseKind;
  using MB = MouseButton;
  const std::vector<Case> cases = {
      {"a", {ch(U'a')}},
      {"A", {ch(U'A', m::SHIFT)}},
      {"~ ", {ch(U'~'), ch(U' ')}},
      {"é€😀", {ch(U'é'), ch(U'€'), ch(U'😀')}},
      {"\r", {named(Enter)}},
      {"\t", {named(Tab)}},
      {"\x7f\x08", {named(Backspace), named(Backspace)}},
      {"\x01\x03\x04\x13",
       {ch(U'a', m::CTRL), ch(U'c', m::CTRL), ch(U'd', m::CTRL), ch(U's', m::CTRL)}},
      {"\n", {ch(U'j', m::CTRL)}},
      {std::string("\0", 1), {ch(U' ', m::CTRL)}},
      {"\x1c\x1f", {ch(U'4', m::CTRL), ch(U'7', m::CTRL)}},
      {"\x1b", {named(Esc)}},
      {"\x1b\x1b", {named(Esc), named(Esc)}},
      {"\x1b"
       "a",
       {ch(U'a', m::ALT)}},
      {"\x1b"
       "A",
       {ch(U'A', m::ALT | m::SHIFT)}},
      {"\x1b\x01", {ch(U'a', m::ALT | m::CTRL)}},
      {"\x1b\x7f", {named(Backspace, m::ALT)}},
      {"\x1b"
       "é",
       {ch(U'é', m::ALT)}},
      {"\x1b[", {ch(U'[', m::ALT)}},
      {"\x1bO", {ch(U'O', m::ALT | m::SHIFT)}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {named(Up), named(Down), named(Right), named(Left)}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {named(Up), named(Down), named(Right), named(Left)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {named(Home), named(End), named(Home), named(End)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {named(Home), named(End), named(Home), named(End)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {named(Insert), named(Delete), named(PageUp), named(PageDown)}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {fn(1), fn(2), fn(3), fn(4)}},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[24~\x1b[34~",
       {fn(1), fn(5), fn(6), fn(10), fn(12), fn(20)}},
      {"\x1b[[A\x1b[[E", {fn(1), fn(5)}},
      {"\x1b[1;2P\x1bO5Q", {fn(1, m::SHIFT), fn(2, m::CTRL)}},
      {"\x1b[1;5A", {named(Up, m::CTRL)}},
      {"\x1b[1;3D\x1b[1;6C", {named(Left, m::ALT), named(Right, m::CTRL | m::SHIFT)}},
      {"\x1b[3;5~\x1b[5;2~", {named(Delete, m::CTRL), named(PageUp, m::SHIFT)}},
      {"\x1b[Z", {named(BackTab, m::SHIFT)}},
      {"\x1bOM", {named(Enter)}},
      {"\x1b[97;5u", {ch(U'a', m::CTRL)}},
      {"\x1b[115;6u", {ch(U's', m::CTRL | m::SHIFT)}},
      {"\x1b[13u\x1b[27u\x1b[127;3u", {named(Enter), named(Esc), named(Backspace, m::ALT)}},
      {"\x1b[97;1:2u", {press(KeyCode::character(U'a'), m::NONE, KeyKind::Repeat)}},
      {"\x1b[1;5:3A", {press(KeyCode::named(Up), m::CTRL, KeyKind::Release)}},
      {"\x1b[<0;5;3M", {mouse(MK::Down, MB::Left, 4, 2)}},
      {"\x1b[<0;5;3m", {mouse(MK::Up, MB::Left, 4, 2)}},
      {"\x1b[<1;1;1M\x1b[<2;80;24M",
       {mouse(MK::Down, MB::Middle, 0, 0), mouse(MK::Down, MB::Right, 79, 23)}},
      {"\x1b[<64;10;2M\x1b[<65;10;2M",
       {mouse(MK::ScrollUp, MB::None, 9, 1), mouse(MK::ScrollDown, MB::None, 9, 1)}},
      {"\x1b[<66;1;1M\x1b[<67;1;1M",
       {mouse(MK::ScrollLeft, MB::None, 0, 0), mouse(MK::ScrollRight, MB::None, 0, 0)}},
      {"\x1b[<32;7;8M\x1b[<35;7;8M",
       {mouse(MK::Drag, MB::Left, 6, 7), mouse(MK::Moved, MB::None, 6, 7)}},
      {"\x1b[<16;2;2M\x1b[<12;2;2M",
       {mouse(MK::Down, MB::Left, 1, 1, m::CTRL),
        mouse(MK::Down, MB::Left, 1, 1, m::SHIFT | m::ALT)}},
      {"\x1b[<128;3;4M\x1b[<129;3;4m",
       {mouse(MK::Down, MB::Other, 2, 3), mouse(MK::Up, MB::Other, 2, 3)}},
      {"\x1b[<0;300;200M", {mouse(MK::Down, MB::Left, 299, 199)}},
      {"\x1b[32;5;3M\x1b[35;5;3M",
       {mouse(MK::Down, MB::Left, 4, 2), mouse(MK::Up, MB::None, 4, 2)}},
      {"\x1b[M !#\x1b[M`!!",
       {mouse(MK::Down, MB::Left, 0, 2), mouse(MK::ScrollUp, MB::None, 0, 0)}},
      {"\x1b[I\x1b[O", {FocusEvent{true}, FocusEvent{false}}},
      {"\x1b[200~pasted \x1b[A text\r\n\x1b[201~x",
       {PasteEvent{"pasted \x1b[A text\r\n"}, ch(U'x')}},
      {"\x1b[200~\x1b[201~", {PasteEvent{""}}},
      // Unknown and broken input makes no events and does not swallow what follows.
      {"\x1b[99~z", {ch(U'z')}},
      {"\x1b[?1;2cz", {ch(U'z')}},
      {"\x1b[12\x01", {ch(U'a', m::CTRL)}},
      {"\x1bOzq", {ch(U'q')}},
      {"\xff"
       "b\xc3",
       {ch(U'b')}},
      {"\xed\xa0\x80"
       "c",
       {ch(U'c')}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(described(decode_all(c.bytes)), described(c.events)) << core::debug_quote(c.bytes);
}

TEST(TermDecode, UnfinishedInputWaitsWhileMoreIsPending) {
  for (const std::string bytes : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[<0;5", "\x1b[M a",
                                  "\xe2\x82", "\x1b\xe2", "\x1b[200~abc", "\x1b[200~abc\x1b[201"}) {
    const DecodeStep step = decode_step(bytes, true);
    EXPECT_EQ(step.used, 0u) << core::debug_quote(bytes);
    EXPECT_FALSE(step.event) << core::debug_quote(bytes);
  }
}

TEST(TermDecode, NothingPendingDecidesALoneEscAndAltIntroducers) {
  struct Lone {
    std::string bytes;
    std::size_t used;
    std::string event;  // described, or "" for none
  };
  const std::vector<Lone> cases = {
      {"\x1b", 1, describe(named(Key::Esc))},
      {"\x1b[", 2, describe(ch(U'[', m::ALT))},
      {"\x1bO", 2, describe(ch(U'O', m::ALT | m::SHIFT))},
      {"\xe2\x82", 2, ""},
      // A longer unfinished sequence or paste still waits for its end.
      {"\x1b[1;5", 0, ""},
      {"\x1b[200~abc", 0, ""},
  };
  for (const Lone& c : cases) {
    const DecodeStep step = decode_step(c.bytes, false);
    EXPECT_EQ(step.used, c.used) << core::debug_quote(c.bytes);
    EXPECT_EQ(step.event ? describe(*step.event) : "", c.event) << core::debug_quote(c.bytes);
  }
}

TEST(TermDecode, SplitSequencesDecodeOnceTheyAreWhole) {
  const std::vector<std::string> sequences = {"\x1b[1;5A", "\x1b[<0;12;34M",      "\x1bOP",
                                              "€",         "\x1b[200~a\x1b[201~", "\x1b[15~"};
  for (const std::string& whole : sequences) {
    const std::vector<Event> expected = decode_all(whole);
    ASSERT_EQ(expected.size(), 1u) << core::debug_quote(whole);
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
      const DecodeStep partial = decode_step(whole.substr(0, cut), true);
      EXPECT_EQ(partial.used, 0u) << core::debug_quote(whole) << " cut at " << cut;
      const DecodeStep full = decode_step(whole, true);
      EXPECT_EQ(full.used, whole.size());
      ASSERT_TRUE(full.event);
      EXPECT_EQ(*full.event, expected[0]);
    }
  }
}

TEST(TermDecode, DescribesEveryKindOfEvent) {
  EXPECT_EQ(describe(ch(U'a', m::CTRL)), "key Char \"a\" mods 4 press");
  EXPECT_EQ(describe(fn(5)), "key F5 mods 0 press");
  EXPECT_EQ(describe(press(KeyCode::named(Key::PageDown), m::NONE, KeyKind::Release)),
            "key PageDown mods 0 release");
  EXPECT_EQ(describe(mouse(MouseKind::ScrollDown, MouseButton::None, 3, 4, m::SHIFT)),
            "mouse ScrollDown None 3,4 mods 1");
  EXPECT_EQ(describe(ResizeEvent{100, 30}), "resize 100x30");
  EXPECT_EQ(describe(FocusEvent{true}), "focus gained");
  EXPECT_EQ(describe(FocusEvent{false}), "focus lost");
  EXPECT_EQ(describe(PasteEvent{"a\n"}), "paste \"a\\n\"");
}

}  // namespace
}  // namespace tintra::term
