#include "core/slots.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"

namespace tintra::core {

std::optional<std::size_t> find_slot(std::string_view name) {
  // Only these lengths can match; the check keeps the per-refresh lookups cheap.
  switch (name.size()) {
    case 9:
    case 10:
    case 11:
    case 12:
    case 20:
      break;
    default:
      return std::nullopt;
  }
  for (std::size_t i = 0; i < SLOT_COUNT; ++i) {
    if (SLOT_NAMES[i] == name) return i;
  }
  return std::nullopt;
}

std::size_t index_of(std::string_view name) {
  if (const auto index = find_slot(name)) return *index;
  broken_invariant("tintra-core: unknown slot " + debug_quote(name));
}

Slots Slots::grey() {
  Slots slots;
  slots.values_.fill(std::string(GREY));
  return slots;
}

void Slots::set(std::string_view name, std::string value) {
  values_[index_of(name)] = std::move(value);
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view drop_hashes(std::string_view text) {
  while (!text.empty() && text.front() == '#')
    text.remove_prefix(1);
  return text;
}

}  // namespace

std::optional<Rgb> parse_rgb(std::string_view text) {
  text = drop_hashes(text);
  if (text.size() != 6) return std::nullopt;
  double channels[3];
  for (int k = 0; k < 3; ++k) {
    const int hi = hex_digit(text[2 * k]);
    const int lo = hex_digit(text[2 * k + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[k] = hi * 16 + lo;
  }
  return Rgb{channels[0], channels[1], channels[2]};
}

Rgb hex_to_rgb(std::string_view hex) {
  if (const auto rgb = parse_rgb(drop_hashes(hex).substr(0, 6))) return *rgb;
  broken_invariant("tintra-core: hex_to_rgb needs 6 hex digits");
}

bool is_colour_text(std::string_view text) {
  text = text::trim(text);
  return !text.starts_with("##") && parse_rgb(text).has_value();
}

std::string normalize_colour_text(std::string_view text) {
  return "#" + text::ascii_lower(drop_hashes(text::trim(text)));
}

unsigned char round_channel(double x) {
  if (std::isnan(x)) return 0;
  if (x < 0) x = 0;
  if (x > 255) x = 255;
  const double f = std::floor(x);
  const double d = x - f;
  double r = f;
  if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0)) r = f + 1;
  return static_cast<unsigned char>(r);
}

std::string rgb_to_hex(double red, double green, double blue) {
  return fmt::format("#{:02x}{:02x}{:02x}", round_channel(red), round_channel(green),
                     round_channel(blue));
}

}  // namespace tintra::core
