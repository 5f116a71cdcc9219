#pragma once

#include <string>

#include "term/event.hpp"

// The bridge from the terminal's key events to the editor's key names.
namespace tintra::app::keys {

// The key name of a key event: printable ASCII as itself, "space", "\r" for Enter, "backspace",
// the arrows, "home", "end", "pageup", "pagedown", "esc", and "\x01", "\x03", "\x04", "\x13"
// for Ctrl with a, c, d, s in either case. Every other key, every other Ctrl combination and
// every key with Alt, Super, Hyper or Meta gives the empty name. Shift alone changes nothing:
// the terminal already sent the shifted character.
std::string translate(const term::KeyEvent& event);

}  // namespace tintra::app::keys
