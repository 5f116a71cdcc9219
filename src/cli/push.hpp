#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/args.hpp"
#include "library/themes/push.hpp"

namespace tintra::cli {

// The push settings of one command, checked once before any command runs. `ghostty_native` and
// `ghostty_in_place` are never both set; with `config` present `targets` holds at most one word.
struct PushSpec {
  std::vector<std::string> targets{};  // format words of `--to`, first appearance first, no repeat
  std::optional<std::string> format{};
  std::optional<std::string> config{};
  bool no_push = false;
  bool ghostty_native = false;
  bool ghostty_in_place = false;
  bool reload = true;
};

// The push settings of a command line, or the one message that says why they cannot be honoured.
std::expected<PushSpec, std::string> push_spec(const Cli& cli);

// The options of one push of the named theme under these settings.
library::themes::PushOptions push_options(const PushSpec& spec, std::string_view theme);

// The terminal words of the written targets, in order, joined with ", ".
std::string pushed_names(std::span<const std::pair<std::string, std::string>> pushed);

// The report of a push for the user, without a prefix: its own lines, then a hint to reload by
// hand when a target other than Alacritty (which watches its file) was reported pushed into a
// file and no terminal was asked to reload. A target found already showing the theme's colours,
// with nothing written, asks for no reload.
std::vector<std::string> push_lines(const library::themes::PushResult& result);

}  // namespace tintra::cli
