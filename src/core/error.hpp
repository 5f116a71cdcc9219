#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tintra::core {

// A broken internal invariant. `main` prints the message on standard error and exits with 101
// after every guard (raw mode, mouse reporting) has restored the terminal on the way out.
class InternalError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Throws `InternalError` with the message; used where no user input may arrive.
[[noreturn]] void broken_invariant(std::string message);

// The text in double quotes with debug escaping: \" \\ \t \r \n \0, characters that show
// nothing (controls, format characters, unassigned ...) as \u{hex}, bytes that are not UTF-8
// as \x{hex}.
std::string debug_quote(std::string_view text);

}  // namespace tintra::core
