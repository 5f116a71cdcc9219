#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "library/backend.hpp"

// Used only by the file effects behind library/backend.hpp: what a replacing file takes over from
// the file it replaces.
namespace tintra::library::backend::files {

// The carried attributes (the access ACL and the `user.` attributes) of the file at `name` in the
// directory, when it is still the file `st` describes; none where the file system keeps none.
std::vector<Attribute> carried_attributes(int dir, const std::string& name, const struct stat& st);

// Gives the written file at `fd` the owner, group, attributes and mode of `like`, as far as the
// process may; the owner or group it could not keep. An access ACL that the file took from its
// directory's default ACL goes, unless `like` carries one of its own.
std::optional<OwnerChange> take_over(int fd, const Ownership& like);

// Gives a new file written at `fd` the mode 0666 less the process's umask and no access ACL, also
// where a default ACL of its directory would have given it more (the system then ignores the
// umask).
void settle_new(int fd);

}  // namespace tintra::library::backend::files
