#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <string_view>

#include "library/files/descriptors.hpp"

// Used only by the file effects behind library/backend.hpp: the temporary files of writes, their
// names, their exclusive creation, and the clean-up of what killed writes left.
namespace tintra::library::backend::files {

// A temporary name of the file `name`, fresh at each call: its stem, ".", the process id, ".",
// 16 hex digits drawn at random, ".tmp". The stem is the name, or for a name too long to take the
// rest its first bytes, "~" and a hash of the whole name. The random part keeps a leftover of an
// earlier run from ever standing in the way, whatever process id that run had: a tintra that was
// pid 1 of a container and was killed left a name that the next container's pid 1 would take.
std::string temp_name(std::string_view name);

// A temporary file made new, and its name in its directory.
struct Temp {
  Fd fd;
  std::string name;
};

// The temporary file of the file `name`, made new under a `temp_name`: a name that stands already
// is never opened, as another user may have planted it to receive the bytes, but passed over for
// another random part, a few times. The file made is recorded as live from the moment it exists,
// until `forget_temp`.
std::expected<Temp, format::FsError> create_temp(const OpenDir& dir, std::string_view name,
                                                 mode_t mode);

// Removes what killed writes of the file `name` left in the directory: regular files of this
// user named exactly as `temp_name` names its temporary files, or as older versions did
// ("<stem>.<pid>.tmp"), untouched for `STALE_TEMP_AGE`, for a process id that no other process
// here holds. This process's own id counts as a dead run's (process ids start again in every pid
// namespace), but the temporary file it is writing stays. Nothing else in the directory is
// looked at.
void remove_stale_in(const OpenDir& dir, std::string_view name);

}  // namespace tintra::library::backend::files
