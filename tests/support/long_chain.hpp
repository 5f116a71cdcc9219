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

// How a kitty fan names its files, f0001.conf and on, each of which sets `FAN_SLOT` to a colour of
// its own: with `globinclude f*.conf`, which reads them in sorted order.
enum class Fan {
  // kitty.conf holds as many such lines as there are files, which name nothing themselves.
  LINES,
  // kitty.conf names them once, and so does each of them before its colour line. Each file's
  // colour is read last in its own reading, so the last file of the set wins.
  EACH_GLOB_FIRST,
  // The same with each file's colour line before its globinclude. The last file's reading goes on
  // through every other, each inside the one before, the first file innermost: the first wins.
  EACH_COLOUR_FIRST,
};

inline constexpr const char* FAN_SLOT = "palette-1";

// The name of the file at `at` of a fan, counted from 1.
inline std::string fan_name(std::size_t at) {
  return fmt::format("f{:04}.conf", at);
}

// The colour the file at `at` sets.
inline std::string fan_colour(std::size_t at) {
  return fmt::format("#{:06x}", at);
}

// The file whose colour the terminal ends with in a fan of `count` files.
inline std::size_t fan_winner(Fan shape, std::size_t count) {
  return shape == Fan::EACH_COLOUR_FIRST ? 1 : count;
}

// A fan of `count` files with kitty.conf, each name under `dir` ("" or ending in "/").
inline std::map<std::string, std::string> kitty_fan(Fan shape, std::size_t count,
                                                    const std::string& dir = "") {
  const std::string names_all = "globinclude f*.conf\n";
  std::string root;
  for (std::size_t line = 0; line < (shape == Fan::LINES ? count : 1); ++line)
    root += names_all;
  std::map<std::string, std::string> files{{dir + "kitty.conf", std::move(root)}};
  for (std::size_t at = 1; at <= count; ++at) {
    const std::string colour = fmt::format("color1 {}\n", fan_colour(at));
    std::string text = colour;
    if (shape == Fan::EACH_GLOB_FIRST) text = names_all + colour;
    if (shape == Fan::EACH_COLOUR_FIRST) text = colour + names_all;
    files.emplace(dir + fan_name(at), std::move(text));
  }
  return files;
}

}  // namespace tintra::testing
