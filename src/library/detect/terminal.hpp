#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/env.hpp"

// Which terminal the program runs in, judged from environment variables alone.
namespace tintra::library::detect {

// The single terminal to edit directly, and whether its own signs were seen.
struct Detected {
  std::string name;     // one of "ghostty", "kitty", "alacritty"
  bool probed = false;  // false when the name is only the fallback
};

// Terminal names, most likely first: those whose marker variables are set, then those that
// `TERM_PROGRAM` names, then every known name; without duplicates. "wezterm" may appear although
// it is never known, so that a WezTerm session does not count as any supported terminal.
std::vector<std::string> detect_order_in(std::span<const std::string_view> known,
                                         const EnvLookup& env);

// The first format word of the detection order, with `probed` for it.
Detected detected(const EnvLookup& env);

// True when `TERM_PROGRAM` or the terminal's own marker variables point at it.
bool probed(std::string_view name, const EnvLookup& env);

}  // namespace tintra::library::detect
