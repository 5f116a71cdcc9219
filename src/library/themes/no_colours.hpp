#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/env.hpp"

// The report of a push target that gave no colours.
namespace tintra::library::themes {

// "no colours in {path} - not a push target", or the real cause when the file cannot be read:
// "{path}: Permission denied", "not a regular file: {path}". A push that read no colours from a
// file it cannot open must not blame the file's contents.
std::string no_colours_reason(std::string_view path);

// "kitty: {path} has a globinclude line with an absolute pattern, which kitty does not follow".
std::string refused_glob_line(std::string_view path);

// The lines that say why kitty's configuration may have given no colours: `refused_glob_line` for
// each file of it that has a globinclude line kitty refuses, where the colours may well have
// been. The configuration is the explicit file `config` ("~" expanded), else every candidate of
// kitty's; each is looked at with its include chain. With `skip_system`, system files are passed
// over, as a push passes them over.
std::vector<std::string> refused_glob_lines(std::optional<std::string_view> config,
                                            bool skip_system, const EnvLookup& env);

}  // namespace tintra::library::themes
