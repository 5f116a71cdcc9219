#include "cli/push.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <algorithm>

#include "core/text.hpp"
#include "format/format.hpp"

namespace tintra::cli {

std::expected<PushSpec, std::string> push_spec(const Cli& cli) {
  PushSpec spec;
  if (cli.to) {
    auto words = format::parse_format_list(*cli.to);
    if (!words) return std::unexpected(std::move(words.error()));
    spec.targets = std::move(*words);
    if (spec.targets.empty()) return std::unexpected("--to needs at least one format");
  }
  if (cli.config && spec.targets.size() >= 2)
    return std::unexpected(
        "--config pushes one format; --to names several - drop --config or keep a single --to");
  if (cli.ghostty_native && cli.ghostty_in_place)
    return std::unexpected(
        "--ghostty-native and --ghostty-in-place ask for opposite things - pick one");
  spec.format = cli.format;
  spec.config = cli.config;
  spec.no_push = cli.no_push;
  spec.ghostty_native = cli.ghostty_native;
  spec.ghostty_in_place = cli.ghostty_in_place;
  spec.reload = cli.reload;
  return spec;
}

library::themes::PushOptions push_options(const PushSpec& spec, std::string_view theme) {
  library::themes::PushOptions options;
  options.targets = spec.targets;
  options.format = spec.format;
  options.config = spec.config;
  options.theme = std::string(theme);
  options.no_push = spec.no_push;
  options.ghostty_native = spec.ghostty_native;
  options.ghostty_in_place = spec.ghostty_in_place;
  options.reload = spec.reload;
  return options;
}

std::string pushed_names(std::span<const std::pair<std::string, std::string>> pushed) {
  std::vector<std::string_view> words;
  for (const auto& [word, path] : pushed)
    words.push_back(word);
  return fmt::format("{}", fmt::join(words, ", "));
}

std::vector<std::string> push_lines(const library::themes::PushResult& result) {
  std::vector<std::string> lines = result.lines;
  const bool needs_hand = std::ranges::any_of(
      result.pushed_to, [](const std::string& terminal) { return terminal != "alacritty"; });
  if (result.reloaded.empty() && needs_hand)
    lines.emplace_back("reload your terminal to see it (alacritty reloads by itself)");
  return lines;
}

}  // namespace tintra::cli
