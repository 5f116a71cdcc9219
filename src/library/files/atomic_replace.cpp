#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/backend.hpp"
#include "library/detect/paths.hpp"
#include "library/files/descriptors.hpp"
#include "library/files/digest.hpp"
#include "library/files/fence.hpp"
#include "library/files/live_temps.hpp"
#include "library/files/ownership.hpp"
#include "library/files/temp_files.hpp"

// The one writer of files: a temporary file written beside the target through its directory
// opened once and fenced, renamed over it (with the replaced file checked again right before the
// rename) or, for a new file, put at a name where nothing stands.
namespace tintra::library::backend {

using namespace files;
using format::FsError;
using format::system_error;

namespace {

// The links a path may pass through before the system calls it a loop (SYMLOOP_MAX).
constexpr int MAX_LINK_STEPS = 40;

// What a test runs right before a replaced file is checked for the last time.
void (*before_rename_hook)(const std::string& path) = nullptr;

// Where the link `name` in the directory leads, as written in it.
std::expected<std::string, FsError> link_target(int dir, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
  if (n < 0) return std::unexpected(system_error(errno));
  if (static_cast<std::size_t>(n) >= target.size()) {
    return std::unexpected(system_error(ENAMETOOLONG));
  }
  target.resize(static_cast<std::size_t>(n));
  return target;
}

// Whether anything stands at the name now.
bool taken(int dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The place at the end of the links that stand at the name of `at`, followed one at a time, each
// step's directory fenced (a refusal names `path`): a name where no link stands, or nothing at
// all. A relative link leads on from the directory that holds it.
std::expected<Target, FsError> past_links(std::string at, std::string_view path) {
  for (int step = 0; step < MAX_LINK_STEPS; ++step) {
    auto place = fenced_target(at);
    if (!place) {
      return std::unexpected(is_refusal(place.error()) ? refusal(path) : place.error());
    }
    const int dir = place->dir.fd.get();
    struct stat st {};
    if (::fstatat(dir, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(st.st_mode)) {
      return place;
    }
    auto target = link_target(dir, place->name);
    if (!target) return std::unexpected(target.error());
    at = detect::join(place->dir.path, *target);
  }
  return std::unexpected(system_error(ELOOP));
}

// How a written temporary file takes its name: over whatever stands there, or only where nothing
// does.
enum class Put { Replace, Create };

// Set by tests alone: every rename that must not replace and every hard link fails, as on a file
// system that has neither (an rclone mount).
bool no_exclusive_put = false;

int rename_noreplace(int fd, const std::string& temp, const std::string& name) {
  if (no_exclusive_put) return EINVAL;
  return ::renameat2(fd, temp.c_str(), fd, name.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int hard_link(int fd, const std::string& temp, const std::string& name) {
  if (no_exclusive_put) return EIO;
  return ::linkat(fd, temp.c_str(), fd, name.c_str(), 0) == 0 ? 0 : errno;
}

// The bytes in a new file made at the name by an exclusive open that never follows a link: a file
// that no one else can have, though not one that appears whole at once, so until it is whole it
// is recorded as a temporary file is, and an ending signal takes it away. The temporary file
// goes. An errno, or 0.
int create_exclusive(const OpenDir& dir, const std::string& temp, const std::string& name,
                     std::string_view bytes) {
  const int at = dir.fd.get();
  static_cast<void>(::unlinkat(at, temp.c_str(), 0));
  // The temporary file's record becomes the new file's.
  forget_temp();
  int fd;
  {
    const EndingSignalsHeld held;
    do {
      fd = ::openat(at, name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    remember_temp(at, name, fd);
  }
  const LiveTemp live;
  Fd file(fd);
  // Closed before it is removed, as a temporary file is.
  const auto fail = [&](const FsError& error) {
    static_cast<void>(close_temp(file));
    static_cast<void>(::unlinkat(at, name.c_str(), 0));
    return static_cast<int>(error.kind);
  };
  if (auto done = write_all(file.get(), bytes); !done) return fail(done.error());
  settle_new(file.get(), at);
  if (auto synced = sync_fd(file.get()); !synced) return fail(synced.error());
  if (auto closed = close_temp(file); !closed) return fail(closed.error());
  return 0;
}

// Renames the temporary file onto the name, or with `Put::Create` puts it there only where
// nothing stands (EEXIST otherwise): a file system that cannot rename without replacing takes a
// hard link, which never replaces either, and one that has neither an exclusive open of the name
// and the bytes written again.
int put_in(const OpenDir& dir, const std::string& temp, const std::string& name, Put put,
           std::string_view bytes) {
  const int fd = dir.fd.get();
  if (put == Put::Replace) return ::renameat(fd, temp.c_str(), fd, name.c_str()) == 0 ? 0 : errno;
  const int renamed = rename_noreplace(fd, temp, name);
  if (renamed == 0) return 0;
  if (renamed != EINVAL && renamed != ENOSYS) return renamed;
  const int linked = hard_link(fd, temp, name);
  if (linked == EEXIST) return linked;
  if (linked != 0) return create_exclusive(dir, temp, name, bytes);
  static_cast<void>(::unlinkat(fd, temp.c_str(), 0));
  return 0;
}

// The new file as it stands at its name once put there (the rename moves its change time); as it
// was written when another file has taken the name since. Either way it holds `bytes`, whose
// digest it carries, so that a second rewrite of the path checks it as a read file is checked.
FileId placed_id(const OpenDir& dir, const std::string& name, const struct stat& written,
                 std::string_view bytes) {
  struct stat now {};
  FileId id = ::fstatat(dir.fd.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                      same_file(now, id_of(written))
                  ? id_as_read(now)
                  : id_as_read(written);
  id.content = digest_of(bytes);
  id.dir = dir.id;
  return id;
}

// The digest of the bytes of the regular file at the name, the one of status `now`, read again
// through the directory without following a link and never past the length `read` gives (which
// has a digest); nothing when the name leads elsewhere by now or the file cannot be read.
std::optional<Digest> digest_at(const OpenDir& dir, const std::string& name, const struct stat& now,
                                const FileId& read) {
  int fd;
  do {
    fd = ::openat(dir.fd.get(), name.c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  const Fd file(fd);
  const auto st = fd_stat(file.get());
  if (!st || !S_ISREG(st->st_mode) || !same_file(*st, id_of(now))) return std::nullopt;
  // A file that grew is known as soon as it gives one byte more than was read.
  const auto digest = read_digest(file.get(), static_cast<std::size_t>(read.content->length));
  if (!digest) return std::nullopt;
  return *digest;
}

// Whether the file of status `now` is the file `id` names as it stood then: the same inode, its
// change time and size unmoved. Nothing about it has changed since, neither a byte nor its access.
bool unmoved(const struct stat& now, const FileId& id) {
  FileId stands = id_as_read(now);
  stands.content = id.content;
  stands.dir = id.dir;
  return stands == id;
}

// Whether what stands at the name, of status `now` (a link not followed), still holds what was
// read as `read`: a regular file on the same device holding the bytes read. The same file by
// inode, with its change time and size as they were, answers at once, unless `bytes_always`: a
// change time can stand still through an edit of the same size (rclone reports the modification
// time as the change time, which `cp -p`, `touch -d` or a sync tool puts back, and a coarse clock
// may not tick between two writes), so the last look before a rename reads the bytes whatever the
// status says. Where only they moved, or
// the inode number did, the bytes are read again and compared with those read: a touch, a chmod to
// the same mode or a FUSE mount's caches (rclone's, which also hands out new inode numbers for the
// same file) move them with no byte written, while an edit in place, or another file put in its
// place, changes bytes; a file that holds exactly the bytes read loses nothing by the rewrite. A
// file under another inode number is taken for the one read only in the directory the read found
// it in: the same bytes in a directory put at the path since (a copy of a system file behind a
// mount) are another file. An id without a digest is held to its inode, change time and size.
bool still_as_read(const OpenDir& dir, const std::string& name, const struct stat& now,
                   const FileId& read, bool bytes_always = false) {
  if (!S_ISREG(now.st_mode) || static_cast<std::uint64_t>(now.st_dev) != read.dev) return false;
  if (!read.content) return unmoved(now, read);
  if (!bytes_always && unmoved(now, read)) return true;
  const bool same_inode = static_cast<std::uint64_t>(now.st_ino) == read.ino;
  if (!same_inode && (read.dir == DirId{} || read.dir != dir.id)) return false;
  return digest_at(dir, name, now, read) == read.content;
}

// The attributes in name order, as two listings of the same ones may differ in order.
std::vector<Attribute> by_name(std::vector<Attribute> attributes) {
  std::ranges::sort(attributes, {}, &Attribute::name);
  return attributes;
}

// Whether the file at the name, of status `now`, still has the access that the file replacing it
// was given from it (`like`). A chmod, chown, ACL entry or attribute set while the file was
// written changes no byte: the new file would put back what its owner just took away, and could
// end more open than the owner left it. Asked of the file itself, not of its change time, whose
// coarse clock may leave it where it stood.
bool access_as_given(const OpenDir& dir, const std::string& name, const struct stat& now,
                     const Ownership& like) {
  if ((now.st_mode & 07777) != (like.mode & 07777)) return false;
  if (like.uid && now.st_uid != *like.uid) return false;
  if (like.gid && now.st_gid != *like.gid) return false;
  return by_name(carried_attributes(dir.fd.get(), name, now)) == by_name(like.attributes);
}

// What the file at a name must still be right before the rename that replaces it, else nothing is
// written; nothing at all for a file new to the name.
struct Expected {
  // The file read: a regular file that holds the bytes read (written in place neither).
  std::optional<FileId> file = {};
  // Its access (mode, owner, group, carried attributes) as it stood when the write began, which
  // the new file was given or, for a copy, which it replaces.
  std::optional<Ownership> access = {};
  // A change of that access made meanwhile is taken over by the new file, which then carries it,
  // rather than refused: tintra's own files, whose bytes are tintra's, keep what their owner just
  // set. A configuration or a copy is refused instead (`CHANGED`).
  bool follow = false;
};

// The most times a file's access is taken over again before a write gives up on a file whose
// access keeps changing.
constexpr int MAX_ACCESS_LOOKS = 4;

// Gives the closed temporary file `temp` in the directory, the file of status `written`, the access
// `like`, through a descriptor opened on it again: for reading, or for writing where its mode lets
// its owner only write it, which without O_TRUNC changes no byte. The owner or group it then cannot
// keep goes to `change`. False when the name holds another file by now, or the file cannot be
// opened or synced.
bool take_over_closed(const OpenDir& dir, const std::string& temp, const struct stat& written,
                      const Ownership& like, std::optional<OwnerChange>& change) {
  int fd = -1;
  for (const int mode : {O_RDONLY, O_WRONLY}) {
    do {
      fd = ::openat(dir.fd.get(), temp.c_str(),
                    mode | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EACCES) break;
  }
  if (fd < 0) return false;
  Fd file(fd);
  const auto now = fd_stat(file.get());
  if (!now || !S_ISREG(now->st_mode) || !same_file(*now, id_of(written))) return false;
  change = take_over(file.get(), like);
  return sync_fd(file.get()) && file.close();
}

// Checks the file at the name against `expected` right before the rename of the closed temporary
// file `temp`, of status `written`. A change of its access that `expected.follow` lets through is
// given to the temporary file, and the owner or group it then cannot keep goes to `change`; the
// file at the name is then looked at again, so that nothing but the rename follows the last look.
// Whatever no longer stands there as a regular file is not held to the access of a file that is
// gone, unless it was read. True when the rename may go on.
bool stands_as_expected(const OpenDir& dir, const std::string& name, const std::string& temp,
                        const struct stat& written, Expected& expected,
                        std::optional<OwnerChange>& change) {
  for (int look = 0;; ++look) {
    struct stat now {};
    const bool found = ::fstatat(dir.fd.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (expected.file && (!found || !still_as_read(dir, name, now, *expected.file, true))) {
      return false;
    }
    if (!expected.access || !found || !S_ISREG(now.st_mode) ||
        access_as_given(dir, name, now, *expected.access)) {
      return true;
    }
    if (!expected.follow || look + 1 == MAX_ACCESS_LOOKS) return false;
    expected.access = kept_from(dir.fd.get(), name, now);
    if (!take_over_closed(dir, temp, written, *expected.access, change)) return false;
  }
}

// A bare descriptor on the temporary file `temp` in the directory, the file open at `file`: opened
// while that file is still open, so that the name cannot lead to another file with its inode
// number. It reads and writes nothing, and a FUSE mount is not asked to open the file for it.
std::expected<Fd, FsError> hold_temp(const OpenDir& dir, const std::string& temp, const Fd& file,
                                     std::string_view shown) {
  int fd;
  do {
    fd = ::openat(dir.fd.get(), temp.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(system_error(errno));
  Fd held(fd);
  const auto open = fd_stat(file.get());
  if (!open) return std::unexpected(open.error());
  const auto named = fd_stat(held.get());
  if (!named) return std::unexpected(named.error());
  if (!same_file(*named, id_of(*open))) return std::unexpected(changed(shown, Writing::Own));
  return held;
}

// Writes the bytes to a new temporary file in the directory and puts it at `name`. The file at the
// name must stand as `expected` says right before the rename, or nothing is written. Without
// `like` the file is new to the name and takes what the directory gives a new file. With `held`,
// a bare descriptor on the new file goes there (`hold_temp`). The new file, or the failure; the
// temporary file never outlives a failure, nor a signal that ends the process.
std::expected<Replaced, FsError> replace_in(const OpenDir& dir, const std::string& name,
                                            std::string_view bytes,
                                            const std::optional<Ownership>& like, Expected expected,
                                            std::string_view shown, Put put = Put::Replace,
                                            Fd* held = nullptr) {
  remove_stale_in(dir, name);
  // A private file until its mode is set: a copy of a 0600 configuration is never readable by
  // others on its way, nor a file that a directory's default ACL opens to them.
  auto made = create_temp(dir, name, 0600);
  if (!made) return std::unexpected(made.error());
  const LiveTemp live;
  Fd& file = made->fd;
  const std::string& temp = made->name;
  // Closed before it is removed: on a FUSE mount without a write cache (rclone's) a file removed
  // while still open comes back when it is closed, a whole copy of the new bytes left behind.
  const auto fail = [&](FsError error) {
    static_cast<void>(close_temp(file));
    static_cast<void>(::unlinkat(dir.fd.get(), temp.c_str(), 0));
    return std::unexpected(std::move(error));
  };
  if (auto done = write_all(file.get(), bytes); !done) return fail(done.error());
  std::optional<OwnerChange> change;
  if (like) {
    change = take_over(file.get(), *like);
  } else {
    settle_new(file.get(), dir.fd.get());
  }
  if (auto synced = sync_fd(file.get()); !synced) return fail(synced.error());
  const auto written = fd_stat(file.get());
  if (!written) return fail(written.error());
  if (held != nullptr) {
    auto holding = hold_temp(dir, temp, file, shown);
    if (!holding) return fail(holding.error());
    *held = std::move(*holding);
  }
  if (auto closed = close_temp(file); !closed) return fail(closed.error());
  // The last look comes after the close, which on some file systems takes long (an upload): an
  // edit made meanwhile is seen, and only the rename follows.
  if (expected.file || expected.access) {
    if (before_rename_hook != nullptr) before_rename_hook(detect::join(dir.path, name));
    if (!stands_as_expected(dir, name, temp, *written, expected, change)) {
      return fail(changed(shown, expected.file ? Writing::Push : Writing::Own));
    }
  }
  if (const int err = put_in(dir, temp, name, put, bytes); err != 0) {
    return fail(system_error(err));
  }
  // Some file systems refuse to sync a directory; the rename is done by then, so nothing is
  // reported.
  static_cast<void>(::fsync(dir.fd.get()));
  return Replaced{placed_id(dir, name, *written, bytes), change};
}

// The path with every link, "." and ".." resolved, asked once. After a read, a path that leads
// nowhere now has changed since.
std::expected<std::string, FsError> resolve_once(const std::string& path, bool was_read) {
  auto real = real_path(path);
  if (real) return std::move(*real);
  const int err = real.error();
  const bool gone = err == ENOENT || err == ELOOP || err == ENOTDIR;
  return std::unexpected(was_read && gone ? changed(path) : system_error(err));
}

// The status of the regular file at the resolved name, which after a read must be the file read,
// unchanged. A link standing at a resolved name was put there since.
std::expected<struct stat, FsError> file_at(const OpenDir& dir, const std::string& name,
                                            std::string_view path,
                                            const std::optional<FileId>& read) {
  struct stat st {};
  if (::fstatat(dir.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(errno == ENOENT ? changed(path) : system_error(errno));
  }
  if (S_ISLNK(st.st_mode) || (read && !still_as_read(dir, name, st, *read))) {
    return std::unexpected(changed(path));
  }
  if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
  return st;
}

// The file a link names is replaced, not the link: a configuration kept elsewhere and linked into
// place stays linked. Every step after the resolution works in the directory it names.
std::expected<Replaced, FsError> rewrite_resolved(std::string_view path, std::string_view bytes,
                                                  const std::optional<FileId>& read) {
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  const auto real = resolve_once(*owned, read.has_value());
  if (!real) return std::unexpected(real.error());
  const auto place = split_target(*real);
  if (!place) return std::unexpected(not_regular());
  const auto dir = open_resolved_dir(place->first, path);
  if (!dir) return std::unexpected(dir.error());
  const auto st = file_at(*dir, place->second, path, read);
  if (!st) return std::unexpected(st.error());
  if (dir->fenced) return std::unexpected(refusal(path));
  // A read-only file stays refused, as an in-place write would refuse it.
  if (::faccessat(dir->fd.get(), place->second.c_str(), W_OK, 0) != 0) {
    return std::unexpected(system_error(errno));
  }
  // The file as found now, which holds the bytes read: checked against again before the rename.
  FileId found = id_as_read(*st);
  if (read) {
    found.content = read->content;
    found.dir = read->dir;
  }
  Ownership kept = kept_from(dir->fd.get(), place->second, *st);
  return replace_in(*dir, place->second, bytes, kept,
                    Expected{.file = found, .access = kept, .follow = false}, path);
}

// A file to copy, opened for reading through its directory, and the classes that may search
// every directory on its way.
struct Source {
  Fd file;
  mode_t searchable;
};

// The regular file `from` names, found and not opened: its path is resolved once, its directory
// opened along the resolved path one component at a time, and the name in it looked at without
// following a link.
struct Found {
  OpenDir dir;
  std::string name;
  struct stat st;
};

std::expected<Found, FsError> find_source(std::string_view from) {
  const auto owned = c_path(from);
  if (!owned) return std::unexpected(owned.error());
  const auto real = real_path(*owned);
  if (!real) return std::unexpected(system_error(real.error()));
  auto place = split_target(*real);
  if (!place) return std::unexpected(not_regular());
  auto dir = open_resolved_dir(place->first, from);
  if (!dir) return std::unexpected(dir.error());
  struct stat st {};
  if (::fstatat(dir->fd.get(), place->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(system_error(errno));
  }
  if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
  return Found{std::move(*dir), std::move(place->second), st};
}

// Opens the regular file `from` names, found by `find_source`; opening some devices has effects
// of its own, so only a regular file is opened.
std::expected<Source, FsError> open_source(std::string_view from) {
  const auto found = find_source(from);
  if (!found) return std::unexpected(found.error());
  int fd;
  do {
    fd = ::openat(found->dir.fd.get(), found->name.c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(system_error(errno));
  return Source{Fd(fd), found->dir.searchable};
}

// The mode of a copy of a file of mode `mode` reached through directories that grant the search
// bits `searchable`: a class (group, others) that could not reach the source, as a directory on
// its way shuts it out, gets nothing on the copy; one that could keeps the bits the source gives
// it, which grant no read that it lacked. Root copying a file from its own 0700 home into a
// user's directory must not hand the user what root alone could read.
unsigned copy_mode(mode_t mode, mode_t searchable) {
  if (!(searchable & S_IXGRP)) mode &= ~mode_t{S_IRWXG};
  if (!(searchable & S_IXOTH)) mode &= ~mode_t{S_IRWXO};
  return static_cast<unsigned>(mode & 07777);
}

// What a copy of a source of status `st`, reached through directories that grant `searchable`,
// takes: its mode as `copy_mode` leaves it, and its access ACL and `user.` attributes (its mode's
// group bits are only the ACL's mask, which alone would open the copy to its group). The copy
// stays the process's own.
Ownership copy_like(const struct stat& st, mode_t searchable, std::vector<Attribute> attributes) {
  return Ownership{.mode = copy_mode(st.st_mode, searchable),
                   .uid = static_cast<unsigned>(st.st_uid),
                   .gid = static_cast<unsigned>(st.st_gid),
                   .attributes = std::move(attributes),
                   .give_away = false};
}

// What a copy of the opened source takes.
std::expected<Ownership, FsError> copy_ownership(const Source& source) {
  const auto st = fd_stat(source.file.get());
  if (!st) return std::unexpected(st.error());
  return copy_like(*st, source.searchable, carried_attributes(source.file.get()));
}

// `atomic_replace`, giving the file put in place, and with `held` a bare descriptor on it.
std::expected<Replaced, FsError> replace_at(std::string_view target, std::string_view bytes,
                                            const std::optional<Ownership>& like,
                                            Fd* held = nullptr) {
  const auto place = fenced_target(target);
  if (!place) return std::unexpected(place.error());
  // A file standing at the name is replaced with its access kept, and keeps a change of it made
  // while it is written; only a file new to the name takes what its directory gives new files. A
  // copy takes its source's access instead, and is refused when the file it replaces changes its
  // access meanwhile: the copy would undo that change.
  std::optional<Ownership> kept = like;
  Expected expected;
  struct stat st {};
  if (::fstatat(place->dir.fd.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(st.st_mode)) {
    expected = {.access = kept_from(place->dir.fd.get(), place->name, st), .follow = !like};
    if (!kept) kept = expected.access;
  }
  return replace_in(place->dir, place->name, bytes, kept, std::move(expected), place->path,
                    Put::Replace, held);
}

// What a copy of the regular file `from` names would take now (as `copy_ownership` gives it), read
// from its directory without opening the file for reading: a file its owner may no longer read
// still shows its access.
std::expected<Ownership, FsError> source_access(std::string_view from) {
  const auto found = find_source(from);
  if (!found) return std::unexpected(found.error());
  return copy_like(found->st, found->dir.searchable,
                   carried_attributes(found->dir.fd.get(), found->name, found->st));
}

}  // namespace

std::string write_failure(std::string_view path, const FsError& error) {
  if (error.kind == CHANGED || is_refusal(error)) return error.message;
  return fmt::format("{}: {}", path, error.message);
}

std::expected<void, FsError> atomic_replace(std::string_view target, std::string_view bytes,
                                            const std::optional<Ownership>& like) {
  const auto replaced = replace_at(target, bytes, like);
  if (!replaced) return std::unexpected(replaced.error());
  return {};
}

void no_exclusive_rename_for_tests(bool on) {
  no_exclusive_put = on;
}

std::expected<void, FsError> create_file(std::string_view path, std::string_view bytes) {
  auto at = c_path(path);
  if (!at) return std::unexpected(at.error());
  // A name taken since it was looked at is looked at again; a name that keeps changing ends as a
  // loop of links would.
  for (int step = 0; step < MAX_LINK_STEPS; ++step) {
    const auto place = past_links(*at, path);
    if (!place) return std::unexpected(place.error());
    const int dir = place->dir.fd.get();
    const std::string& name = place->name;
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISREG(st.st_mode)) return {};
      if (S_ISDIR(st.st_mode)) return std::unexpected(system_error(EISDIR));
      if (!S_ISLNK(st.st_mode)) return std::unexpected(not_regular());
      // A link put there since: the next step follows it.
      at = place->path;
      continue;
    }
    if (errno != ENOENT) return std::unexpected(system_error(errno));
    const auto made =
        replace_in(place->dir, name, bytes, std::nullopt, Expected{}, path, Put::Create);
    if (made) return {};
    // Taken since: the next step looks at what stands there now.
    if (!taken(dir, name)) return std::unexpected(made.error());
    at = place->path;
  }
  return std::unexpected(system_error(ELOOP));
}

std::expected<Copy, FsError> copy_file(std::string_view from, std::string_view to) {
  const auto source = open_source(from);
  if (!source) return std::unexpected(source.error());
  const auto read = read_open(source->file.get(), CONFIG_FILE_LIMIT);
  if (!read) return std::unexpected(read.error());
  const auto like = copy_ownership(*source);
  if (!like) return std::unexpected(like.error());
  Fd held(-1);
  const auto replaced = replace_at(to, read->bytes, *like, &held);
  if (!replaced) return std::unexpected(replaced.error());
  std::shared_ptr<const int> file(new int(held.release()), [](const int* fd) {
    ::close(*fd);
    delete fd;
  });
  return Copy{.file = std::move(file), .source = *like};
}

std::expected<void, FsError> narrow_copy(std::string_view from, std::string_view to, Copy& copy) {
  const auto now = source_access(from);
  if (!now) return std::unexpected(now.error());
  const auto place = fenced_target(to);
  if (!place) return std::unexpected(place.error());
  struct stat at {};
  if (::fstatat(place->dir.fd.get(), place->name.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? std::expected<void, FsError>{} : std::unexpected(system_error(errno));
  }
  if (!copy.file) return {};
  const auto held = fd_stat(*copy.file);
  if (!held) return std::unexpected(held.error());
  // A link, or a file put at the name since (a hard link to another file), is not the copy; the
  // descriptor held keeps the copy's inode number from having gone to that file.
  if (!S_ISREG(at.st_mode) || !same_file(at, id_of(*held))) return {};
  if (auto narrowed = narrow(*copy.file, copy.source, *now); !narrowed) return narrowed;
  copy.source = *now;
  return {};
}

std::expected<void, FsError> append_file(std::string_view path, std::string_view bytes) {
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  const auto place = past_links(*owned, path);
  if (!place) return std::unexpected(place.error());
  int fd;
  do {
    // Never waits: a pipe nobody reads, or a full one, fails the open or the write instead.
    fd = ::openat(place->dir.fd.get(), place->name.c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(system_error(errno));
  Fd file(fd);
  if (auto written = write_all(file.get(), bytes); !written) return written;
  return file.close();
}

std::expected<void, FsError> remove_file(std::string_view path) {
  const auto place = fenced_target(path);
  if (!place) return std::unexpected(place.error());
  const int dir = place->dir.fd.get();
  struct stat st {};
  if (::fstatat(dir, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(system_error(errno));
  }
  if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
  // Whatever stands at the name by now is removed, never followed: a link put there since goes
  // itself, a directory is not removed at all.
  if (::unlinkat(dir, place->name.c_str(), 0) != 0) return std::unexpected(system_error(errno));
  static_cast<void>(::fsync(dir));
  return {};
}

std::expected<void, FsError> rename_file(std::string_view from, std::string_view to) {
  const auto old_place = split_target(from);
  const auto new_place = split_target(to);
  if (!old_place || !new_place) return std::unexpected(system_error(EISDIR));
  if (old_place->first != new_place->first) return std::unexpected(system_error(EXDEV));
  const auto place = fenced_target(to);
  if (!place) return std::unexpected(place.error());
  const int dir = place->dir.fd.get();
  if (::renameat(dir, old_place->second.c_str(), dir, place->name.c_str()) != 0) {
    return std::unexpected(system_error(errno));
  }
  static_cast<void>(::fsync(dir));
  return {};
}

std::expected<void, FsError> rewrite_file(std::string_view path, std::string_view bytes) {
  const auto replaced = rewrite_resolved(path, bytes, std::nullopt);
  if (!replaced) return std::unexpected(replaced.error());
  return {};
}

std::expected<Replaced, FsError> rewrite_same_file(std::string_view path, std::string_view bytes,
                                                   const FileId& read) {
  return rewrite_resolved(path, bytes, read);
}

void before_rename_for_tests(void (*hook)(const std::string& path)) {
  before_rename_hook = hook;
}

}  // namespace tintra::library::backend
