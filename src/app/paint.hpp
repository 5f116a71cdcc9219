#pragma once

#include <string_view>

#include "app/cells.hpp"
#include "core/slots.hpp"
#include "term/buffer.hpp"

// Copying the screen model's lines and blocks into a frame of the terminal layer. Everything is
// cut at the rectangle's edges; nothing wraps.
namespace tintra::app::paint {

// Each line on its own row of the rectangle, from its top-left corner. A cell without its own
// background takes the line's; the columns past the line's last cell show the line's background
// (or keep what is there when the line has none). Rows past the last line are left alone.
void draw_lines(term::Buffer& frame, const cells::Rect& area, const cells::Lines& lines);

// Gives every cell of the rectangle the background colour (the default colour is the
// terminal's), keeping its character and foreground.
void fill(term::Buffer& frame, const cells::Rect& area, render::Colour background);

// The screen behind a popup: every cell of the rectangle dimmed toward the theme background
// (`dialog::dim_cell`); nothing changes when the theme's background or foreground is not a
// six-digit colour.
void dim(term::Buffer& frame, const cells::Rect& area, const core::Slots& colours);

// The bordered block over the whole rectangle, its inside blanked.
void draw_block(term::Buffer& frame, const cells::Rect& area, const cells::Block& block);

// The rectangle cut to the frame.
cells::Rect clip(const term::Buffer& frame, const cells::Rect& area);

}  // namespace tintra::app::paint
