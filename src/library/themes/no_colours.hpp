#pragma once

#include <string>
#include <string_view>

// The report of a push target that gave no colours.
namespace tintra::library::themes {

// "no colours in {path} - not a push target", or the real cause when the file cannot be read:
// "{path}: Permission denied", "not a regular file: {path}". A push that read no colours from a
// file it cannot open must not blame the file's contents.
std::string no_colours_reason(std::string_view path);

}  // namespace tintra::library::themes
