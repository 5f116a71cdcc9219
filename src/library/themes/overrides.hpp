#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "library/backend.hpp"
#include "library/format.hpp"

// Removing the colour lines that Ghostty's main configuration holds itself, once an exported theme
// file carries the colours: inline lines would override it.
namespace tintra::library::themes {

// The configuration with every Ghostty colour line removed and every other line kept byte for
// byte (CRLF ends and invalid UTF-8 included); the number of removed lines. No path, an unreadable
// file or a file without colour lines gives 0 and writes nothing. The rewrite is in place.
std::expected<std::size_t, format::FsError> clear_overrides_in(
    const std::optional<std::string>& config);

// `clear_overrides_in`; the back end matches the push's signature and is not needed here.
template <format::FormatStub B = backend::RealBackend>
std::expected<std::size_t, format::FsError> clear_ghostty_overrides(
    const std::optional<std::string>& config) {
  return clear_overrides_in(config);
}

}  // namespace tintra::library::themes
