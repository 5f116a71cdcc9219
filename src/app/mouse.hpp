#pragma once

#include <cstddef>

#include "app/shell.hpp"

// Left clicks against the screen model of the last refresh: the open popup or import dialog,
// the top strip's buttons, the section headers and the swatches. A click that stands for a key
// is routed as that key, so both always do the same thing. Columns and rows count from 0 at the
// screen's top-left corner.
namespace tintra::app::mouse {

// Acts on a click; true when the action asked to end the session.
bool click_at(shell::Shell& shell, std::size_t column, std::size_t row);

// A click inside the import dialog's list: a theme row moves the cursor there and toggles it,
// a group header expands or collapses its group.
void click_import(shell::Shell& shell, std::size_t column, std::size_t row);

}  // namespace tintra::app::mouse
