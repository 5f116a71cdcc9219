#include "library/hex.hpp"

#include "core/slots.hpp"

namespace tintra::library {

bool is_hex(std::string_view text) {
  return core::is_colour_text(text);
}

std::string normalize_hex(std::string_view text) {
  return core::normalize_colour_text(text);
}

}  // namespace tintra::library
