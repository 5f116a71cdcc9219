#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "library/env.hpp"

// Where the theme library lives and which names it accepts. Paths are derived afresh from the
// configuration home on every call; nothing here touches the file system.
namespace tintra::library::themes {

// The one message for every name that breaks the rule.
inline constexpr std::string_view INVALID_NAME = "invalid theme name";

// 1 to 64 bytes: an ASCII letter or digit, then ASCII letters, digits, "-" and "_".
bool valid_name(std::string_view name);

// config_home/tintra, which holds the themes directory and the state file.
std::string library_dir(const EnvLookup& env);

// config_home/tintra/themes.
std::string themes_dir(const EnvLookup& env);

// config_home/tintra/state.toml.
std::string state_path(const EnvLookup& env);

// themes_dir/<name>.toml, or `INVALID_NAME`; the name is used exactly as given.
std::expected<std::string, std::string> theme_path(std::string_view name, const EnvLookup& env);

}  // namespace tintra::library::themes
