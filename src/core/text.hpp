#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts are UTF-8 bytes in `std::string`; a "character" is one Unicode scalar value. Nothing
// here depends on the C locale.
namespace tintra::core::text {

inline constexpr char32_t REPLACEMENT = U'\uFFFD';

// One step of decoding at byte offset `at`: a valid scalar with its byte length, or, for bytes
// that are not UTF-8, the maximal invalid subpart (at least one byte) standing for one U+FFFD.
struct Decoded {
  char32_t cp;
  std::size_t len;
  bool valid;
};
Decoded decode_at(std::string_view s, std::size_t at);

// Every scalar of the text; each maximal invalid subpart becomes one U+FFFD.
std::u32string decode(std::string_view s);

// The UTF-8 bytes of one scalar, appended or returned.
void append_utf8(std::string& out, char32_t cp);
std::string encode(char32_t cp);
std::string encode(std::u32string_view cps);

// The text with each maximal invalid subpart replaced by U+FFFD; valid text comes back as is.
std::string lossy(std::string_view s);

bool is_valid_utf8(std::string_view s);

// Number of characters (invalid subparts count one each).
std::size_t char_count(std::string_view s);

// True at 0, at the end, and before any byte that is not a UTF-8 continuation byte.
bool is_char_boundary(std::string_view s, std::size_t at);
std::size_t floor_char_boundary(std::string_view s, std::size_t at);
std::size_t ceil_char_boundary(std::string_view s, std::size_t at);

// The first `n` characters of the text (all of it when shorter), as bytes of the original.
std::string_view take_chars(std::string_view s, std::size_t n);

// Unicode White_Space.
bool is_unicode_space(char32_t cp);
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// The whitespace that configuration scanners skip: space, tab, LF, FF, CR (not VT).
constexpr bool is_scanner_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Unicode properties (ICU): Alphabetic, numeric (Nd, Nl, No), and either.
bool is_alphabetic(char32_t cp);
bool is_numeric(char32_t cp);
bool is_alphanumeric(char32_t cp);
// Characters a debug form writes as escapes because they show nothing or mislead: control,
// format, line and paragraph separators, surrogates, private use and unassigned code points.
bool is_unprintable(char32_t cp);

// Full Unicode lower-casing with the root locale; invalid bytes become U+FFFD.
std::string to_lower(std::string_view s);

// Whether an answer to a y/N question means yes: "y" or "yes" in any letter case (`to_lower`).
// White space is not trimmed: callers that allow it trim first.
bool means_yes(std::string_view answer);

// ASCII-only rules.
constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_ascii_alnum(char c) {
  return is_ascii_digit(c) || is_ascii_alpha(c);
}
constexpr bool is_ascii_hex(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
std::string ascii_lower(std::string_view s);
bool ascii_iequal(std::string_view a, std::string_view b);

// A number with `decimals` fixed decimals (an exact binary half rounds to even, as in "{:.1}" of
// Rust), right-aligned with spaces to at least `width` characters; never reads the locale.
std::string fixed(double value, int decimals, std::size_t width);

}  // namespace tintra::core::text
