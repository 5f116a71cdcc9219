#pragma once

#include <ctime>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "library/env.hpp"

// Enumerating the library (under the configuration home of the environment given), adding a theme
// to it, and the clock text that stamps theme files.
namespace tintra::library::themes {

// One theme of the library: its name, file and modification time (seconds since the epoch,
// with the nanoseconds as a fraction).
struct ThemeEntry {
  std::string name;
  std::string path;
  double mtime = 0;
};

// The themes directory's "<valid name>.toml" entries in byte order of the file names (so
// "a-b" before "a" before "ab"); unreadable directories and entries are passed over.
std::vector<ThemeEntry> list_themes(const EnvLookup& env);

// `list_themes`, except that a themes directory which exists but cannot be read is the message
// "{dir}: {reason}" ("not a regular file" never arises: a file there is "Not a directory"). An
// absent directory is an empty library.
std::expected<std::vector<ThemeEntry>, std::string> list_themes_checked(const EnvLookup& env);

// Saves a new theme and gives its path; without `force` a theme of the same name in any letter
// case is a clash. With `force` the clashing theme is the one replaced: its file takes the name
// given (the state file following it when it was current), so one file remains.
std::expected<std::string, std::string> create_with(std::string_view name,
                                                    const core::SlotMap& colors,
                                                    const std::optional<std::string>& source,
                                                    bool force, std::string_view now,
                                                    const EnvLookup& env);

// The local time of `when` as "%Y-%m-%dT%H:%M:%S", by the current TZ.
std::string stamp_of(std::time_t when);

// `stamp_of` the present moment.
std::string system_now();

}  // namespace tintra::library::themes
