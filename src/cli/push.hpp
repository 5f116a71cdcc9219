#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "cli/args.hpp"

namespace tintra::cli {

// The push settings of one command, checked once before any command runs. `ghostty_native` and
// `ghostty_in_place` are never both set; with `config` present `targets` holds at most one word.
struct PushSpec {
  std::vector<std::string> targets;  // format words of `--to`, first appearance first, no repeat
  std::optional<std::string> format;
  std::optional<std::string> config;
  bool no_push = false;
  bool ghostty_native = false;
  bool ghostty_in_place = false;
  bool reload = true;
};

// The push settings of a command line, or the one message that says why they cannot be honoured.
std::expected<PushSpec, std::string> push_spec(const Cli& cli);

}  // namespace tintra::cli
