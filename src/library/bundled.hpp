#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"

// The themes the program carries, as complete theme-file texts, so that an empty library or a
// terminal without colours still has something to start from.
namespace tintra::library::bundled {

// "plain-light", "plain-dark", "nightspice", in this order.
std::vector<std::string> list();

// The theme-file text of a built-in theme (exact name, letter case included).
std::optional<std::string_view> text(std::string_view name);

// The 22 colours of a built-in theme (slots it lacks grey), or nothing for any other name.
std::optional<core::SlotMap> read(std::string_view name);

}  // namespace tintra::library::bundled
