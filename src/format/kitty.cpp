#include "format/kitty.hpp"

#include <array>

#include "core/text.hpp"

namespace tintra::format::kitty {

namespace {

constexpr std::string_view PALETTE_PREFIX = "palette-";

constexpr std::array<std::string_view, 5> NAMED_KEYS = {
    "background", "foreground", "cursor", "selection_background", "selection_foreground"};

// The value after a key: optional whitespace, at most one "=", optional whitespace.
std::optional<base::Span> value_after(std::string_view line, std::size_t at) {
  at = base::skip_space(line, at);
  if (at < line.size() && line[at] == '=') ++at;
  return base::hex_val(line, base::skip_space(line, at));
}

std::optional<base::LineMatch> match_palette(std::string_view line, std::size_t at) {
  constexpr std::string_view word = "color";
  if (line.size() <= at + word.size()) return std::nullopt;
  if (!core::text::ascii_iequal(line.substr(at, word.size()), word)) return std::nullopt;
  const std::size_t digits = at + word.size();
  std::size_t end = digits;
  while (end < line.size() && core::text::is_ascii_digit(line[end]))
    ++end;
  if (end == digits) return std::nullopt;
  const auto value = value_after(line, end);
  if (!value) return std::nullopt;
  return base::LineMatch{
      std::string(PALETTE_PREFIX) + std::string(line.substr(digits, end - digits)), value->start,
      value->end};
}

// The key as written, "_" turned into "-"; only the exact spelling "cursor" names cursor-color,
// so other spellings give keys that are no slot names.
std::string named_key(std::string_view written) {
  if (written == "cursor") return "cursor-color";
  std::string key(written);
  for (char& c : key) {
    if (c == '_') c = '-';
  }
  return key;
}

// "<key> <value>"; kitty has no key for cursor-text.
std::optional<std::string> line_for(std::string_view slot, std::string_view value) {
  std::string key;
  if (slot.starts_with(PALETTE_PREFIX)) {
    key = "color" + std::string(slot.substr(PALETTE_PREFIX.size()));
  } else if (slot == "cursor-color") {
    key = "cursor";
  } else if (slot == "cursor-text") {
    return std::nullopt;
  } else {
    key = slot;
    for (char& c : key) {
      if (c == '-') c = '_';
    }
  }
  return key + " " + std::string(value);
}

}  // namespace

std::optional<base::LineMatch> match_line(std::string_view line) {
  const std::size_t at = base::skip_space(line, 0);
  if (auto palette = match_palette(line, at)) return palette;
  for (const auto key : NAMED_KEYS) {
    if (!core::text::ascii_iequal(line.substr(at, key.size()), key)) continue;
    if (const auto value = value_after(line, at + key.size())) {
      return base::LineMatch{named_key(line.substr(at, key.size())), value->start, value->end};
    }
  }
  return std::nullopt;
}

core::SlotMap read_text(std::string_view text) {
  return base::read_flat(text, match_line, BOM_READING);
}

std::string write_text(std::string_view text, const core::Slots& slots) {
  return base::write_flat(text, slots, match_line, BOM_READING);
}

std::string write_some(std::string_view text, const core::SlotMap& values) {
  return base::write_flat_some(text, values, match_line, BOM_READING);
}

std::string insert_text(std::string_view text, const base::Missing& missing) {
  return base::insert_flat(text, match_line, missing, line_for, BOM_READING);
}

}  // namespace tintra::format::kitty
