#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "library/env.hpp"

namespace tintra::testing {

// An environment made of the given variables only.
inline library::EnvLookup fake_env(std::map<std::string, std::string, std::less<>> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace tintra::testing
