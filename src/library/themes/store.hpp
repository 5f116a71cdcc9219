#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "library/env.hpp"

// The theme store's contact with the disk: whole-file reads, directory creation, atomic
// replacement, and the state file that names the current theme (under the configuration home of
// the environment given). Failures carry the system's error text alone.
namespace tintra::library::themes {

// The whole file, or the system's error text: anything but a regular file of at most
// `backend::SMALL_FILE_LIMIT` bytes fails, without waiting on a FIFO or reading a device.
std::expected<std::string, std::string> read_bytes(const std::string& path);

// Creates the directory and its missing parents, mode 0777 before the umask; an existing
// directory is success. A relative path starting with a "~" component is refused: that "~" is
// an unexpanded home, never a directory to make.
std::expected<void, std::string> create_dirs(const std::string& path);

// A temporary file's path for an atomic write, fresh at each call: the target, ".", the process
// id, ".", 16 random hex digits, ".tmp" (`backend::temp_path`).
std::string temp_path(std::string_view target);

// Writes the bytes to a `temp_path(target)` (mode 0666 before the umask), syncs it and renames it
// onto the target, then syncs the directory, so that a crash leaves the old or the new file
// whole; on failure the temporary file is removed and the target is untouched. The temporary file
// is created new: a file already at its name is never opened, and another name is drawn
// (`backend::atomic_replace`). The target's directory must exist.
std::expected<void, std::string> atomic_write(const std::string& target, std::string_view bytes);

// Records the theme as current in the state file (the theme file need not exist).
std::expected<void, std::string> set_current(std::string_view name, const EnvLookup& env);

// The current theme from the state file; nothing when it is missing, unreadable or invalid.
std::optional<std::string> current(const EnvLookup& env);

// The path with every link, "." and ".." resolved when it exists; else the path unchanged.
std::string realpath(const std::string& path);

}  // namespace tintra::library::themes
