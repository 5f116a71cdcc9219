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

}  // namespace

Rgb hex_to_rgb(std::string_view hex) {
  while (!hex.empty() && hex.front() == '#')
    hex.remove_prefix(1);
  if (hex.size() < 6) broken_invariant("tintra-core: hex_to_rgb needs 6 hex digits");
  double channels[3];
  for (int k = 0; k < 3; ++k) {
    const int hi = hex_digit(hex[2 * k]);
    const int lo = hex_digit(hex[2 * k + 1]);
    if (hi < 0 || lo < 0) broken_invariant("tintra-core: hex_to_rgb needs 6 hex digits");
    channels[k] = hi * 16 + lo;
  }
  return {channels[0], channels[1], channels[2]};
}

bool is_colour_text(std::string_view text) {
  text = text::trim(text);
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return false;
  for (char c : text) {
    if (!text::is_ascii_hex(c)) return false;
  }
  return true;
}

std::string normalize_colour_text(std::string_view text) {
  text = text::trim(text);
  while (!text.empty() && text.front() == '#')
    text.remove_prefix(1);
  return "#" + text::ascii_lower(text);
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
