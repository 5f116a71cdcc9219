#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "library/env.hpp"

// The theme file: its exact bytes as written, the small line reader that reads it (and the state
// file) back, and loading a theme with warnings for what the next save will drop. A theme is
// found by name under the configuration home of the environment given.
namespace tintra::library::themes {

// Keys to values, iterated in byte order.
using KeyValues = std::map<std::string, std::string, std::less<>>;

// What the reader found: sections by name (the keys before any header under ""), and how many
// lines held no "=" plus how many keys repeated one already in their section.
struct ParsedFile {
  std::map<std::string, KeyValues, std::less<>> sections;
  std::size_t skipped = 0;
};

// A theme's 22 colours (missing or bad ones grey) and the warnings for the user, in order.
struct LoadedTheme {
  core::SlotMap colors;
  std::vector<std::string> warnings;
  // How many slots the file gave a valid colour; 0 means every slot is a grey stand-in.
  std::size_t valid = 0;
};

// The first line of every theme file.
inline constexpr std::string_view HEADER =
    "# owned by tintra \u2014 values are yours, structure is ours";

// True when the "#" at `at` opens a bare colour value (six hex digits, then the end or a byte
// that is no ASCII letter, digit or "_") rather than a comment.
bool is_bare_colour(std::string_view text, std::size_t at);

// The reader on text in memory (invalid UTF-8 becomes U+FFFD first).
ParsedFile parse_text(std::string_view bytes);

// The reader on a file; one that cannot be read gives no sections and a count of 0.
ParsedFile read_file(const std::string& path);

// The value a colour map gives a slot: its colour normalised, or grey.
std::string slot_value(const core::SlotMap& colors, std::string_view slot);

// The slots, in slot order, that `slot_value` makes grey: those the map holds no colour for.
std::vector<std::string_view> grey_slots(const core::SlotMap& colors);

// The exact text `save_with` writes; line breaks in the source become spaces so that it stays
// on its one line.
std::string theme_text(std::string_view name, const core::SlotMap& colors, std::string_view created,
                       std::string_view modified, const std::optional<std::string>& source);

// Writes the theme atomically and gives its path; the existing file's creation stamp, and its
// source when none is given, are kept.
std::expected<std::string, std::string> save_with(std::string_view name,
                                                  const core::SlotMap& colors,
                                                  const std::optional<std::string>& source,
                                                  std::string_view now, const EnvLookup& env);

// The path of the theme's file when it is there as a regular file (links followed); else
// "no such theme: {name}", or why the themes directory cannot tell: "{dir}: Permission denied"
// when it cannot be searched (as the list says it), "{path}: {reason}" for any other failure.
std::expected<std::string, std::string> existing_theme(std::string_view name, const EnvLookup& env);

// The theme's colours with warnings for bad values, unknown keys and missing slots; a theme that
// is not there is the message of `existing_theme`, and a file that exists but cannot be read is
// the message "cannot read {path}: {reason}".
std::expected<LoadedTheme, std::string> load(std::string_view name, const EnvLookup& env);

// The keys name, created, modified and source of the file's "theme" section (a missing file
// gives none).
std::expected<KeyValues, std::string> meta(std::string_view name, const EnvLookup& env);

// The theme's import origin, "" when it has none.
std::expected<std::string, std::string> source_of(std::string_view name, const EnvLookup& env);

}  // namespace tintra::library::themes
