#pragma once

#include <array>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "format/base.hpp"

// The supported terminal formats: where their configurations live and how their colour lines
// are read, rewritten and completed.
namespace tintra::format {

// The format words in their fixed order; every "choose from" list joins them with ", ".
inline constexpr std::array<std::string_view, 3> FORMAT_NAMES = {"ghostty", "kitty", "alacritty"};

// Whether the word is one of `FORMAT_NAMES`, byte for byte.
bool is_format_word(std::string_view word);

// `FORMAT_NAMES` joined with ", ", the list every "choose from" and "one of" message names.
std::string format_list();

// The format words of a comma-separated list: each piece trimmed of white space, empty pieces
// and repeats dropped, first appearance first. The first piece that is no format word gives
// "unknown format '<piece>' (choose from <format_list>)".
std::expected<std::vector<std::string>, std::string> parse_format_list(std::string_view text);

// An environment variable naming a directory, and the configuration file inside it.
struct EnvEntry {
  std::string_view variable;
  std::string_view file;
};

// One terminal format.
struct Format {
  std::string_view name;
  // Tried in order; "~" and "$XDG_CONFIG_DIRS" stand unexpanded.
  std::span<const std::string_view> default_paths;
  std::span<const EnvEntry> env_table;
  // Every colour the text sets.
  core::SlotMap (*read_text)(std::string_view text);
  // The text with every recognised colour value replaced by its slot's value.
  std::string (*write_text)(std::string_view text, const core::Slots& slots);
  // The same for the slots the map names only: every other colour line keeps its bytes.
  std::string (*write_some)(std::string_view text, const core::SlotMap& values);
};

// The formats, in the order of `FORMAT_NAMES`.
extern const std::array<Format, 3> FORMATS;

// The format of a format word (exact); any other text is a broken invariant.
const Format& by_name(std::string_view name);

// The text with a line added for each slot its format's reader does not find, written with the
// value of `slots`; a slot the format cannot express stays missing.
std::string insert_missing(std::string_view format, std::string_view text,
                           const core::Slots& slots);

// The text with a line added for each (slot, value) pair in the place the format puts it; a pair
// the format cannot express, or cannot place without breaking the text, gets none.
std::string insert_slots(std::string_view format, std::string_view text,
                         const base::Missing& missing);

}  // namespace tintra::format
