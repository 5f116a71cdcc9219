#pragma once

#include <cstddef>
#include <string_view>

// The session's trace for someone looking into its behaviour or speed: off unless TINTRA_DEBUG
// is set (to anything), and never able to disturb the session.
namespace tintra::app::debug {

// Writes "tintra.app: {message}" on standard error and, when TINTRA_DEBUG_LOG names a path,
// appends it there too; does nothing when TINTRA_DEBUG is absent.
void emit(std::string_view message);

// The statistics line of one screen refresh.
void redraw(std::size_t width, std::size_t height, std::size_t rows, std::size_t blocks,
            std::size_t selected, std::size_t widest);

// The timing line of one drawn batch of events, in milliseconds with three decimals.
void stages(double key_ms, double frame_ms, double draw_ms);

}  // namespace tintra::app::debug
