#pragma once

#include <string>

#include "term/buffer.hpp"

namespace tintra::term {

// Whether the screen may be drawn in colour, given the value of NO_COLOR (null when unset):
// only an unset or empty NO_COLOR allows it.
bool colours_allowed(const char* no_color);
// The same for the process's own environment.
bool colours_allowed();

// The bytes that change a screen showing `previous` into `next`: for each run of changed cells a
// cursor move ("\x1b[{row};{col}H", from 1) unless the cursor is already there, the attribute
// changes (bold "\x1b[1m" / "\x1b[22m", 24-bit colours "\x1b[38;2;r;g;bm" / "\x1b[48;2;r;g;bm",
// default colours "\x1b[39m" / "\x1b[49m") and the characters; "\x1b[0m" at the end when the
// attributes are not the defaults by then. An unchanged screen gives nothing. Buffers of
// different sizes give the full redraw. Without colours no colour sequence is written and cells
// that differ only in colour count as unchanged. Each draw starts from, and leaves, the default
// attributes.
std::string diff(const Buffer& previous, const Buffer& next, bool colour);

// The whole screen: "\x1b[2J" and then every cell, as for a screen whose contents are unknown
// (after a resize, or when a line prompt has used the terminal in between).
std::string redraw(const Buffer& next, bool colour);

// `diff` and `redraw` appended to `out`, so that a caller can keep one string's storage from
// frame to frame.
void diff_into(std::string& out, const Buffer& previous, const Buffer& next, bool colour);
void redraw_into(std::string& out, const Buffer& next, bool colour);

}  // namespace tintra::term
