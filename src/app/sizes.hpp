#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Small size rules the layouts share.
namespace tintra::app::shell {

// a - b, or 0 when b is larger: sizes never go below zero.
constexpr std::size_t minus(std::size_t a, std::size_t b) {
  return a > b ? a - b : 0;
}

// A screen coordinate cut at 65535.
constexpr std::uint16_t cut16(std::size_t value) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(value, 65535));
}

// Whether a frame section is one of the collapsible live sections.
constexpr bool is_live_section(std::string_view name) {
  return name == "examples" || name == "diff" || name == "sample";
}

}  // namespace tintra::app::shell
