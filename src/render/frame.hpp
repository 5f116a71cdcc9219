#pragma once

#include <cstddef>
#include <vector>

#include "render/chrome.hpp"

// The editor's whole screen.
namespace tintra::render::frame {

// The editor's eleven key hints in display order, the undo hint showing `undo_depth`.
std::vector<chrome::Hint> editor_hints(std::size_t undo_depth);

}  // namespace tintra::render::frame
