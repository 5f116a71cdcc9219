#include "render/frame.hpp"

#include <fmt/format.h>

namespace tintra::render::frame {

std::vector<chrome::Hint> editor_hints(std::size_t undo_depth) {
  return {
      {"arrows", "move"},   {"w/e", "hue"},
      {"s/d", "sat"},       {"x/c", "val"},
      {"^S", "save"},       {"^A", "apply"},
      {"N", "save as new"}, {"u", fmt::format("undo({})", undo_depth)},
      {"r", "revert"},      {"t", "themes"},
      {"i", "import"},
  };
}

}  // namespace tintra::render::frame
