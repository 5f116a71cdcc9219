#pragma once

#include <cstddef>
#include <map>
#include <string>

#include <fmt/format.h>

namespace tintra::testing {

// A kitty chain of many files: kitty.conf names them all at once (`globinclude b*.conf`), and each
// sets one of the first `LONG_CHAIN_SLOTS` palette slots and includes the next, so that every
// reading of one of them runs to the chain's last file. The colours the terminal ends with are
// those of the last `LONG_CHAIN_SLOTS` files.
inline constexpr std::size_t LONG_CHAIN_SLOTS = 8;

// The name of the file at `at` in the chain.
inline std::string long_chain_name(std::size_t at) {
  return fmt::format("b{}.conf", at);
}

// The colour the file at `at` sets, in slot palette-(at % LONG_CHAIN_SLOTS).
inline std::string long_chain_colour(std::size_t at) {
  return fmt::format("#{:06x}", 0x102030 + at);
}

// The chain's files, `length` long, with their text; each name under `dir` ("" or ending in "/").
inline std::map<std::string, std::string> long_kitty_chain(std::size_t length,
                                                           const std::string& dir = "") {
  std::map<std::string, std::string> files{{dir + "kitty.conf", "globinclude b*.conf\n"}};
  for (std::size_t at = 0; at < length; ++at) {
    std::string text = fmt::format("color{} {}\n", at % LONG_CHAIN_SLOTS, long_chain_colour(at));
    if (at + 1 < length) text += fmt::format("include {}\n", long_chain_name(at + 1));
    files.emplace(dir + long_chain_name(at), std::move(text));
  }
  return files;
}

}  // namespace tintra::testing
