#include "format/ghostty.hpp"

#include <array>
#include <utility>

#include "core/text.hpp"

namespace tintra::format::ghostty {

namespace {

constexpr std::string_view PALETTE_PREFIX = "palette-";

constexpr std::array<std::string_view, 6> NAMED_KEYS = {
    "background",  "foreground",           "cursor-color",
    "cursor-text", "selection-background", "selection-foreground"};

// Optional whitespace, a required "=", optional whitespace: the position after them.
std::optional<std::size_t> after_equals(std::string_view line, std::size_t at) {
  at = base::skip_space(line, at);
  if (at >= line.size() || line[at] != '=') return std::nullopt;
  return base::skip_space(line, at + 1);
}

// Whether a value in double quotes may stand in a colour line.
enum class Quotes { allowed, refused };

// Ghostty takes the quotes off a value that is wholly in double quotes before it reads it: the
// position inside an opening quote at `at`, else `at` itself, and whether it was quoted; nothing
// when quotes are refused and there is one.
std::optional<std::pair<std::size_t, bool>> open_quote(std::string_view line, std::size_t at,
                                                       Quotes quotes) {
  if (at < line.size() && line[at] == '"') {
    if (quotes == Quotes::refused) return std::nullopt;
    return std::pair{base::skip_space(line, at + 1), true};
  }
  return std::pair{at, false};
}

// A quoted value ends with its closing quote and the line with it: anything else after the colour
// stays inside the value Ghostty reads, which is then no colour. An unquoted value may be followed
// by anything.
bool closes(std::string_view line, std::size_t end, bool quoted) {
  if (!quoted) return true;
  end = base::skip_space(line, end);
  return end < line.size() && line[end] == '"' && base::skip_space(line, end + 1) == line.size();
}

std::optional<base::LineMatch> match_palette(std::string_view line, std::size_t at, Quotes quotes) {
  constexpr std::string_view word = "palette";
  if (line.size() <= at + word.size()) return std::nullopt;
  if (!core::text::ascii_iequal(line.substr(at, word.size()), word)) return std::nullopt;
  const auto equals = after_equals(line, at + word.size());
  if (!equals) return std::nullopt;
  const auto opened = open_quote(line, *equals, quotes);
  if (!opened) return std::nullopt;
  const auto [digits, quoted] = *opened;
  std::size_t end = digits;
  while (end < line.size() && core::text::is_ascii_digit(line[end]))
    ++end;
  if (end == digits) return std::nullopt;
  const auto value_at = after_equals(line, end);
  if (!value_at) return std::nullopt;
  const auto value = base::hex_val(line, *value_at);
  if (!value || !closes(line, value->end, quoted)) return std::nullopt;
  return base::LineMatch{
      std::string(PALETTE_PREFIX) + std::string(line.substr(digits, end - digits)), value->start,
      value->end};
}

std::optional<std::string> line_for(std::string_view slot, std::string_view value) {
  if (slot.starts_with(PALETTE_PREFIX)) {
    return "palette = " + std::string(slot.substr(PALETTE_PREFIX.size())) + "=" +
           std::string(value);
  }
  return std::string(slot) + " = " + std::string(value);
}

std::optional<base::LineMatch> match(std::string_view line, Quotes quotes) {
  const std::size_t at = base::skip_space(line, 0);
  if (auto palette = match_palette(line, at, quotes)) return palette;
  for (const auto key : NAMED_KEYS) {
    const std::string_view written = line.substr(at, key.size());
    if (!core::text::ascii_iequal(written, key)) continue;
    const auto equals = after_equals(line, at + key.size());
    if (!equals) continue;
    const auto opened = open_quote(line, *equals, quotes);
    if (!opened) continue;
    const auto [value_at, quoted] = *opened;
    // The key stays as written: another spelling is read but names no slot.
    const auto value = base::hex_val(line, value_at);
    if (value && closes(line, value->end, quoted)) {
      return base::LineMatch{std::string(written), value->start, value->end};
    }
  }
  return std::nullopt;
}

std::optional<base::LineMatch> match_bare(std::string_view line) {
  return match(line, Quotes::refused);
}

// A TOML table header such as "[colors.primary]": no Ghostty line opens with "[".
bool opens_table(std::string_view line) {
  const std::size_t at = base::skip_space(line, 0);
  return at < line.size() && line[at] == '[';
}

}  // namespace

std::optional<base::LineMatch> match_line(std::string_view line) {
  return match(line, Quotes::allowed);
}

core::SlotMap read_text(std::string_view text) {
  return base::read_flat(text, match_line);
}

core::SlotMap read_unlike_toml(std::string_view text) {
  std::size_t table = text.size();
  for (const base::Piece& piece : base::Pieces(text)) {
    if (!opens_table(piece.body)) continue;
    table = static_cast<std::size_t>(piece.body.data() - text.data());
    break;
  }
  core::SlotMap colours = base::read_flat(text.substr(0, table), match_line);
  for (auto& [key, value] : base::read_flat(text.substr(table), match_bare))
    colours.insert_or_assign(key, std::move(value));
  return colours;
}

std::string write_text(std::string_view text, const core::Slots& slots) {
  return base::write_flat(text, slots, match_line);
}

std::string write_some(std::string_view text, const core::SlotMap& values) {
  return base::write_flat_some(text, values, match_line);
}

std::string insert_text(std::string_view text, const base::Missing& missing) {
  return base::insert_flat(text, match_line, missing, line_for);
}

}  // namespace tintra::format::ghostty
