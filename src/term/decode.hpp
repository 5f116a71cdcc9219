#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "term/event.hpp"

namespace tintra::term {

// One step of decoding terminal input.
struct DecodeStep {
  // Bytes taken from the front; 0 when they only begin an event and more bytes must be read.
  std::size_t used = 0;
  // The event they make; nothing for bytes that make none (an unknown sequence, invalid UTF-8).
  std::optional<Event> event;
};

// Decodes the event at the front of `bytes` (not empty). `more_pending` says whether further
// input is already waiting: a lone ESC is the Esc key only when nothing follows it, and "\x1b["
// or "\x1bO" with nothing after them are Alt with "[" or "O". Other unfinished sequences, and a
// bracketed paste without its end, always wait for more bytes.
//
// Keys: printable UTF-8 characters (upper-case ASCII letters with Shift), Enter ("\r"), Tab,
// Backspace (0x7f and 0x08), control bytes as Ctrl with a letter ("\n" is Ctrl+j), Alt as an
// ESC before a key, the CSI and SS3 forms of the arrows, Home, End, Page Up and Down, Insert,
// Delete and F1 to F20 with modifier parameters ("\x1b[1;5A"), Back Tab, and the keyboard
// protocol's "\x1b[{code};{modifiers}:{kind}u". Mouse: the SGR form ("\x1b[<b;x;yM" and "m"),
// the urxvt and the X10 forms. Focus in and out ("\x1b[I", "\x1b[O") and bracketed paste
// ("\x1b[200~" ... "\x1b[201~").
DecodeStep decode_step(std::string_view bytes, bool more_pending);

// Every event of an input after which nothing is pending; an unfinished tail is dropped.
std::vector<Event> decode_all(std::string_view bytes);

}  // namespace tintra::term
