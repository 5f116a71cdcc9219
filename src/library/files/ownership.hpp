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

// The carried attributes of the file open for reading at `fd`.
std::vector<Attribute> carried_attributes(int fd);

// What a file replacing the one at `name` in the directory, which `st` describes, takes over from
// it: its mode, owner, group and carried attributes.
Ownership kept_from(int dir, const std::string& name, const struct stat& st);

// Gives the written file at `fd` the owner, group, attributes and mode of `like`, as far as the
// process may; the owner or group it could not keep. An access ACL that the file took from its
// directory's default ACL goes, unless `like` carries one of its own; an access ACL that cannot
// be set leaves each class no more than the ACL allowed it.
std::optional<OwnerChange> take_over(int fd, const Ownership& like);

// Makes the file at `fd` (a bare O_PATH descriptor too) its owner's alone when the access of its
// source differs in any way between two looks, `was` and `now` (its mode or its access ACL): the
// group's and others' bits go first, which empties the mask of an ACL, then the access ACL, and
// the owner's bits lose what the source's owner bits lost from `was` to `now`. A failed step
// does not skip the next, but for the ACL, which stays while the group's or others' bits do (its
// entries may shut out a user those bits would let in); the first failure is the system's error.
// `user.` attributes are no access and are left as they are, and so is the whole file when the
// source's access is the same.
std::expected<void, format::FsError> narrow(int fd, const Ownership& was, const Ownership& now);

// Gives a file new to its name, written at `fd` in the directory `dir`, what an ordinary create
// with mode 0666 gives there: the directory's default ACL as the system hands it down (the
// system then ignores the umask), else the mode 0666 less the process's umask. The temporary file
// was made private, which the system's own inheritance would have kept it.
void settle_new(int fd, int dir);

}  // namespace tintra::library::backend::files
