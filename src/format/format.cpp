#include "format/format.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <algorithm>

#include "core/error.hpp"
#include "core/text.hpp"
#include "format/alacritty.hpp"
#include "format/base.hpp"
#include "format/ghostty.hpp"
#include "format/kitty.hpp"

namespace tintra::format {

namespace {

constexpr std::array<std::string_view, 4> GHOSTTY_PATHS = {
    "~/.config/ghostty/config.ghostty",
    "~/.config/ghostty/config",
    "~/Library/Application Support/com.mitchellh.ghostty/config.ghostty",
    "~/Library/Application Support/com.mitchellh.ghostty/config",
};

constexpr std::array<std::string_view, 3> KITTY_PATHS = {
    "~/.config/kitty/kitty.conf",
    "$XDG_CONFIG_DIRS/kitty/kitty.conf",
    "~/.kitty.conf",
};

constexpr std::array<EnvEntry, 2> KITTY_ENV = {{
    {"KITTY_CONFIG_DIRECTORY", "kitty.conf"},
    {"KITTY_CONFIG_DIR", "kitty.conf"},
}};

constexpr std::array<std::string_view, 5> ALACRITTY_PATHS = {
    "~/.config/alacritty/alacritty.toml", "~/.config/alacritty.toml",
    "~/.config/alacritty/alacritty.yml",  "~/.alacritty.toml",
    "/etc/alacritty/alacritty.toml",
};

using Inserter = std::string (*)(std::string_view text, const base::Missing& missing);

// In the order of `FORMATS`.
constexpr std::array<Inserter, 3> INSERTERS = {ghostty::insert_text, kitty::insert_text,
                                               alacritty::insert_text};

}  // namespace

constexpr std::array<Format, 3> FORMATS = {{
    {"ghostty", GHOSTTY_PATHS, {}, ghostty::read_text, ghostty::write_text, ghostty::write_some},
    {"kitty", KITTY_PATHS, KITTY_ENV, kitty::read_text, kitty::write_text, kitty::write_some},
    {"alacritty",
     ALACRITTY_PATHS,
     {},
     alacritty::read_text,
     alacritty::write_text,
     alacritty::write_some},
}};

bool is_format_word(std::string_view word) {
  return std::ranges::find(FORMAT_NAMES, word) != FORMAT_NAMES.end();
}

std::string format_list() {
  return fmt::format("{}", fmt::join(FORMAT_NAMES, ", "));
}

std::expected<std::vector<std::string>, std::string> parse_format_list(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view word = core::text::trim(text.substr(start, comma - start));
    start = comma + 1;
    if (word.empty()) continue;
    if (!is_format_word(word))
      return std::unexpected(
          fmt::format("unknown format '{}' (choose from {})", word, format_list()));
    if (std::ranges::find(words, word) == words.end()) words.emplace_back(word);
  }
  return words;
}

const Format& by_name(std::string_view name) {
  for (const auto& format : FORMATS) {
    if (format.name == name) return format;
  }
  core::broken_invariant("tintra-format: unknown format " + core::debug_quote(name));
}

std::string insert_missing(std::string_view format, std::string_view text,
                           const core::Slots& slots) {
  const Format& found = by_name(format);
  const auto present = found.read_text(text);
  base::Missing missing;
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i) {
    if (!present.contains(core::SLOT_NAMES[i])) {
      missing.emplace_back(std::string(core::SLOT_NAMES[i]), slots[i]);
    }
  }
  return insert_slots(format, text, missing);
}

std::string insert_slots(std::string_view format, std::string_view text,
                         const base::Missing& missing) {
  const auto index = static_cast<std::size_t>(&by_name(format) - FORMATS.data());
  return INSERTERS[index](text, missing);
}

}  // namespace tintra::format
