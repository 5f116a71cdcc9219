#pragma once

#include <string>
#include <string_view>

namespace tintra::library {

// True when the text is a colour: trimmed of Unicode white space, six ASCII hex digits of
// either case with at most one "#" in front.
bool is_hex(std::string_view text);

// The canonical colour string "#rrggbb" of a text that passed `is_hex`; not validated.
std::string normalize_hex(std::string_view text);

// One message of the theme library; displayed as the message itself.
struct ThemeError {
  std::string message;
  const std::string& what() const { return message; }
};

}  // namespace tintra::library
