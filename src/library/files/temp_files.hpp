#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <string_view>

#include "library/files/descriptors.hpp"

// Used only by the file effects behind library/backend.hpp: the temporary files of writes, their
// names, their exclusive creation, and the clean-up of what killed writes left.
namespace tintra::library::backend::files {

// The temporary name of a file: its stem, ".", the process id, ".tmp"; the stem is the name, or
// for a name too long to take the suffix its first bytes, "~" and a hash of the whole name.
std::string temp_name(std::string_view name);

// The temporary file, made new: a name that stands already is never opened, as another user may
// have planted it to receive the bytes; only this user's own stale leftover is removed, once.
// The file made is recorded as live from the moment it exists, until `forget_temp`.
std::expected<Fd, format::FsError> create_temp(const OpenDir& dir, const std::string& temp,
                                               mode_t mode);

// Removes what killed writes of the file `name` left in the directory: regular files of this
// user named exactly as `temp_name` names its temporary files, for any other process id that no
// process here holds, untouched for `STALE_TEMP_AGE`. Nothing else in the directory is looked at.
void remove_stale_in(const OpenDir& dir, std::string_view name);

}  // namespace tintra::library::backend::files
