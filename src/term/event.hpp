#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tintra::term {

// Modifier keys held, as bits; the values follow the terminals' own modifier parameter minus
// one (shift 1, alt 2, ctrl 4, super 8, hyper 16, meta 32).
namespace modifier {
inline constexpr std::uint8_t NONE = 0;
inline constexpr std::uint8_t SHIFT = 1;
inline constexpr std::uint8_t ALT = 2;
inline constexpr std::uint8_t CTRL = 4;
inline constexpr std::uint8_t SUPER = 8;
inline constexpr std::uint8_t HYPER = 16;
inline constexpr std::uint8_t META = 32;
}  // namespace modifier

enum class Key : std::uint8_t {
  Char,  // a character, in `KeyCode.ch`
  Enter,
  Tab,
  BackTab,
  Backspace,
  Esc,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F,  // a function key, its number in `KeyCode.number`
};

struct KeyCode {
  Key key = Key::Char;
  char32_t ch = 0;
  std::uint8_t number = 0;

  static KeyCode character(char32_t c) { return {Key::Char, c, 0}; }
  static KeyCode function(std::uint8_t n) { return {Key::F, 0, n}; }
  static KeyCode named(Key k) { return {k, 0, 0}; }
  bool operator==(const KeyCode&) const = default;
};

// Terminals report presses only, unless they speak the keyboard protocol that also reports
// repeats and releases.
enum class KeyKind : std::uint8_t { Press, Repeat, Release };

struct KeyEvent {
  KeyCode code;
  std::uint8_t modifiers = modifier::NONE;
  KeyKind kind = KeyKind::Press;
  bool operator==(const KeyEvent&) const = default;
};

enum class MouseKind : std::uint8_t {
  Down,
  Up,
  Drag,   // moved with a button held
  Moved,  // moved with no button held
  ScrollUp,
  ScrollDown,
  ScrollLeft,
  ScrollRight,
};

enum class MouseButton : std::uint8_t { None, Left, Middle, Right, Other };

// Column and row count from 0 at the top-left corner.
struct MouseEvent {
  MouseKind kind = MouseKind::Moved;
  MouseButton button = MouseButton::None;
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  std::uint8_t modifiers = modifier::NONE;
  bool operator==(const MouseEvent&) const = default;
};

struct ResizeEvent {
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
  bool operator==(const ResizeEvent&) const = default;
};

struct FocusEvent {
  bool gained = false;
  bool operator==(const FocusEvent&) const = default;
};

// Text pasted while bracketed paste is on, as the terminal sent it.
struct PasteEvent {
  std::string text;
  bool operator==(const PasteEvent&) const = default;
};

using Event = std::variant<KeyEvent, MouseEvent, ResizeEvent, FocusEvent, PasteEvent>;

// A short readable form ("key Char 'a' mods 4 press", "mouse Down Left 3,4 mods 0", ...), for
// logs and test messages.
std::string describe(const Event& event);

}  // namespace tintra::term
