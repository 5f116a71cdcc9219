#include "app/keys.hpp"

namespace tintra::app::keys {

namespace {

// The control character of Ctrl with a, c, d or s in either case; empty for any other key.
std::string control_name(const term::KeyCode& code) {
  if (code.key != term::Key::Char) return "";
  char32_t letter = code.ch;
  if (letter >= U'A' && letter <= U'Z') letter += U'a' - U'A';
  switch (letter) {
    case U'a':
      return "\x01";
    case U'c':
      return "\x03";
    case U'd':
      return "\x04";
    case U's':
      return "\x13";
    default:
      return "";
  }
}

}  // namespace

std::string translate(const term::KeyEvent& event) {
  namespace mod = term::modifier;
  const term::KeyCode& code = event.code;
  if ((event.modifiers & mod::CTRL) != 0) return control_name(code);
  if ((event.modifiers & (mod::ALT | mod::SUPER | mod::HYPER | mod::META)) != 0) return "";
  switch (code.key) {
    case term::Key::Char:
      if (code.ch == U' ') return "space";
      if (code.ch >= U'!' && code.ch <= U'~') return std::string(1, static_cast<char>(code.ch));
      return "";
    case term::Key::Enter:
      return "\r";
    case term::Key::Backspace:
      return "backspace";
    case term::Key::Esc:
      return "esc";
    case term::Key::Left:
      return "left";
    case term::Key::Right:
      return "right";
    case term::Key::Up:
      return "up";
    case term::Key::Down:
      return "down";
    case term::Key::Home:
      return "home";
    case term::Key::End:
      return "end";
    case term::Key::PageUp:
      return "pageup";
    case term::Key::PageDown:
      return "pagedown";
    default:
      return "";
  }
}

}  // namespace tintra::app::keys
