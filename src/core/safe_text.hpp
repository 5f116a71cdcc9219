#pragma once

#include <string>
#include <string_view>

// Text that came from a file, a path or the environment may hold bytes that a terminal reads as
// commands. Everything such text passes through on its way to the user's screen goes through here.
namespace tintra::core::text {

// True for the characters a terminal may act on: U+0000-001F, U+007F and U+0080-009F.
bool is_terminal_control(char32_t cp);

// The text with every such character, and every byte sequence that is not UTF-8, as U+FFFD.
std::string terminal_safe(std::string_view text);

}  // namespace tintra::core::text
