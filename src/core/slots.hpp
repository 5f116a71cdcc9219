#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tintra::core {

// The 22 slots in their fixed order; a slot's index is its position here. Every list of slots
// the system writes or shows uses this order, never the alphabetical one.
inline constexpr std::array<std::string_view, 22> SLOT_NAMES = {
    "palette-0",           "palette-1",   "palette-2",
    "palette-3",           "palette-4",   "palette-5",
    "palette-6",           "palette-7",   "palette-8",
    "palette-9",           "palette-10",  "palette-11",
    "palette-12",          "palette-13",  "palette-14",
    "palette-15",          "background",  "foreground",
    "cursor-color",        "cursor-text", "selection-background",
    "selection-foreground"};

inline constexpr std::size_t SLOT_COUNT = SLOT_NAMES.size();

// The colour of a slot without a usable value.
inline constexpr std::string_view GREY = "#808080";

// The index of a slot name (exact bytes), or nothing for any other text.
std::optional<std::size_t> find_slot(std::string_view name);

// The index of a slot name; any other text is a broken invariant.
std::size_t index_of(std::string_view name);

// One theme's 22 colours in slot order. The values are not checked: they hold what they are
// given, normally "#" and six lower-case hex digits.
class Slots {
 public:
  // All 22 values GREY; every instance starts here and is filled slot by slot.
  static Slots grey();

  // Replaces the slot of a slot name (a broken invariant for any other name).
  void set(std::string_view name, std::string value);

  Slots clone() const { return *this; }

  const std::string& operator[](std::size_t index) const { return values_.at(index); }
  std::string& operator[](std::size_t index) { return values_.at(index); }
  static constexpr std::size_t size() { return SLOT_COUNT; }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

  bool operator==(const Slots&) const = default;

 private:
  Slots() = default;
  std::array<std::string, SLOT_COUNT> values_;
};

// Slot name to colour string, iterated in the byte order of the names ("palette-10" before
// "palette-2"). A map read from a configuration may hold keys that are no slot names.
using SlotMap = std::map<std::string, std::string, std::less<>>;

struct Rgb {
  double red;
  double green;
  double blue;
  bool operator==(const Rgb&) const = default;
};

// Channels 0..255 of "#" (any number of them) and exactly six ASCII hex digits of either case;
// nothing for any other text. White space is not trimmed: callers that accept it trim first.
std::optional<Rgb> parse_rgb(std::string_view text);

// Channels 0..255 of a colour string; leading "#" are dropped and bytes after the sixth digit
// ignored. Fewer than six hex digits is a broken invariant: callers test the text first.
Rgb hex_to_rgb(std::string_view hex);

// "#rrggbb" of three channels, each clamped to 0..255 and rounded half to even (NaN gives 0).
std::string rgb_to_hex(double red, double green, double blue);

// The colour rule shared by the theme library and the configuration formats: after trimming
// Unicode white space, six ASCII hex digits of either case with at most one "#" in front.
bool is_colour_text(std::string_view text);

// "#" and the trimmed text without its leading "#"s, ASCII letters lowered; the canonical colour
// string for any text that passes `is_colour_text` (other texts are not validated).
std::string normalize_colour_text(std::string_view text);

// Rounds a channel as `rgb_to_hex` does.
unsigned char round_channel(double x);

}  // namespace tintra::core
