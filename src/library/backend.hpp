#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"

#include "library/format.hpp"

// The file effects on terminal configurations. Configuration files are read and written as bytes:
// a file's bytes outside the colour values it changes survive every rewrite.
namespace tintra::library::backend {

// ---- Files as bytes

// Theme and state files are a few hundred bytes; anything larger is refused rather than read.
inline constexpr std::size_t SMALL_FILE_LIMIT = std::size_t{1} << 20;

// The most any read takes in: far above any real terminal configuration, far below what a
// machine can hold. A file that claims or turns out to be larger (a sparse file of gigabytes, a
// /proc file that reports no size and never ends) is refused, not read into memory.
inline constexpr std::size_t CONFIG_FILE_LIMIT = std::size_t{256} << 20;

// The kind of the error for a path that names something other than a regular file (a FIFO, a
// directory, a device); its message is "not a regular file".
inline constexpr std::errc NOT_REGULAR = std::errc::not_supported;

// The kind of the error for a file larger than a read's limit; its message is "file too large".
inline constexpr std::errc TOO_LARGE = std::errc::file_too_large;

// The whole regular file, or the system's error text. A FIFO, directory or device is refused
// (`NOT_REGULAR`) without waiting on it; a file of more than `limit` bytes (by its size, or by
// what a read finds) fails with `TOO_LARGE`, before more than `limit` bytes are held.
std::expected<std::string, format::FsError> read_file(std::string_view path,
                                                      std::size_t limit = CONFIG_FILE_LIMIT);

// Which file a read found, by device and inode: a path still names the file that was read only
// while both match.
struct FileId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// A file's bytes and the file they were read from.
struct FileBytes {
  std::string bytes;
  FileId id;
};

// `read_file`, also telling which file was read (links followed).
std::expected<FileBytes, format::FsError> read_file_id(std::string_view path,
                                                       std::size_t limit = CONFIG_FILE_LIMIT);

// Whether `read_file` could read the file: nothing, or the error it would give. A file that
// reports no size (as /proc files do) is read through, keeping nothing, to find its end.
std::expected<void, format::FsError> check_readable(std::string_view path,
                                                    std::size_t limit = CONFIG_FILE_LIMIT);

// A reader's failure as the user sees it: "not a regular file: {path}" or "{path}: {reason}"
// ("{path}: file too large").
std::string read_failure(std::string_view path, const format::FsError& error);

// The kind of the error when a path no longer names the file that was read, or no longer leads
// where it was resolved to; its message is "{path} changed while pushing - not written".
inline constexpr std::errc CHANGED = std::errc::operation_canceled;

// A writer's failure as the user sees it: a message that names the path already (`CHANGED`) as it
// stands, else "{path}: {reason}".
std::string write_failure(std::string_view path, const format::FsError& error);

// The temporary file of an atomic write: the target, ".", the process id, ".tmp". A file name too
// long to take that suffix within the system's limit on a name (NAME_MAX) is shortened first to
// its first bytes, "~" and a hash of the whole name, so that the temporary name still tells
// which file it belongs to.
std::string temp_path(std::string_view target);

// A write takes seconds, so a temporary file untouched for this long belongs to no write still
// running, not even to one of a tintra in another pid namespace (a container sharing the home
// directory), whose process ids say nothing here.
inline constexpr std::chrono::minutes STALE_TEMP_AGE{10};

// An extended attribute of a file: its full name ("user.origin", "system.posix_acl_access") and
// its value as the system stores it.
struct Attribute {
  std::string name;
  std::string value;
};

// What a replacing file takes over from the file it replaces; an absent owner or group is left
// as the process creates it. The attributes are the access ACL and the `user.` attributes.
struct Ownership {
  unsigned mode = 0;
  std::optional<unsigned> uid = {};
  std::optional<unsigned> gid = {};
  std::vector<Attribute> attributes = {};
};

// An owner or group that a replacing file could not keep (only root may give a file away, and a
// user may choose only among own groups), and what it has instead. A set-user-ID or set-group-ID
// bit goes with the owner or group that it stood for.
struct OwnerChange {
  unsigned old_uid = 0;
  unsigned new_uid = 0;
  unsigned old_gid = 0;
  unsigned new_gid = 0;
  // The set-id bits (04000, 02000) that the old file had and the new one has not.
  unsigned dropped_bits = 0;
};

// "{path}: owner {old} could not be kept - the file now belongs to {new}", for the group
// likewise, with the dropped set-id bits named; users and groups by name where they have one.
std::string owner_change_line(std::string_view path, const OwnerChange& change);

// A file put in another's place: its identity, for a later rewrite of the same path, and the
// owner or group it could not keep.
struct Replaced {
  FileId id;
  std::optional<OwnerChange> owner_change;
};

// Puts `bytes` at `target` so that, whenever the process or the machine stops, the target holds
// its whole old or its whole new contents: the bytes go to `temp_path(target)`, are synced,
// renamed over the target, and the directory is synced; the temporary file is made and renamed
// through the directory opened once. The temporary file is created, never opened: a name already
// there fails the write (unless it is this user's own stale leftover, which goes), so a file
// planted there never receives the bytes. Without `like` the new file has mode 0666 before the
// umask; with it, the temporary file is private until it has taken the mode, owner and group
// (each as far as the process may). On failure the temporary file is removed and the target is
// untouched. The target's own stale temporary files go first (`remove_stale_temps`). The
// directory must exist. The mode is set once the bytes are written, as a write clears set-id
// bits, and an ACL never widens the group's access: with one, the mode's group bits are its mask.
// A signal that ends the process by default (SIGINT, SIGTERM, SIGHUP) removes the temporary file
// first.
std::expected<void, format::FsError> atomic_replace(std::string_view target, std::string_view bytes,
                                                    const std::optional<Ownership>& like = {});

// Replaces the contents of an existing regular file by `atomic_replace`; never creates it. The
// path is resolved once: a symbolic link is followed, so the link stays and the file it names is
// replaced, and a resolved path in "/etc" or below is refused ("refusing to write system path:
// {path}"). The directory is opened along the resolved path without following any link, and the
// file replaced is the one found there then, checked again right before the rename (else
// `CHANGED`). The new file keeps the old one's permission bits, owner and group where the process
// may set them, its access ACL and its `user.` attributes. A file the process may not write is
// refused as before. Other hard links to the file keep the old contents: atomicity wins over
// shared links.
std::expected<void, format::FsError> rewrite_file(std::string_view path, std::string_view bytes);

// `rewrite_file` of the file that was read as `read`: when the path no longer leads to that file
// (as resolved, or right before the rename), nothing is written and the error is `CHANGED`. Gives
// the new file's identity and the owner or group it could not keep.
std::expected<Replaced, format::FsError> rewrite_same_file(std::string_view path,
                                                           std::string_view bytes,
                                                           const FileId& read);

// Creates the file (mode 0666 before the umask) or empties it, then writes the bytes; a FIFO or
// device standing at the name is refused, not opened for writing.
std::expected<void, format::FsError> create_file(std::string_view path, std::string_view bytes);

// Creates a new file with the bytes (mode 0666 before the umask), for temporary files, whose
// predictable names another process could have planted: whatever stands at the name (a link, a
// file of another user) is never opened and fails the call, except this user's own stale
// leftover, which is removed first. Until `commit_file` or `discard_temp`, a signal that ends the
// process removes the file first.
std::expected<void, format::FsError> create_unlinked_file(std::string_view path,
                                                          std::string_view bytes);

// Syncs a written temporary file, renames it onto the target and syncs the directory.
std::expected<void, format::FsError> commit_file(std::string_view temp, std::string_view target);

// Removes a temporary file of `create_unlinked_file` that is not to be committed.
void discard_temp(std::string_view temp);

// Removes what killed writes of `target` left beside it: regular files of this user named
// exactly as `temp_path` names the target's temporary files, for any other process id that no
// process here holds, untouched for `STALE_TEMP_AGE`. Nothing else in the directory is looked at.
void remove_stale_temps(std::string_view target);

// The contents of `from` in a file `to` that is created or atomically replaced, with the
// permission bits of `from` when they can be read.
std::expected<void, format::FsError> copy_file(std::string_view from, std::string_view to);

// The directory and its missing parents, mode 0777 before the umask; an existing one is fine.
std::expected<void, format::FsError> create_dirs(std::string_view path);

// True for an existing regular file or directory, symbolic links followed.
bool is_regular_file(std::string_view path);
bool is_directory(std::string_view path);

// The bytes when they are UTF-8, else each invalid sequence replaced by U+FFFD; for showing and
// matching only, never for writing back.
std::string read_text_lossy(std::string_view bytes);

// The 22 slots of a map: each slot name's value, "#808080" for a slot the map lacks; keys that
// are no slot names (palette-16) are skipped.
core::Slots to_slots(const core::SlotMap& colours);

// ---- The configuration back end on the real file system

struct RealBackend {
  // The format table's default paths; none for an unknown word.
  static std::vector<std::string> default_paths(std::string_view format);

  // The colours the format's reader finds in the file; empty for an unknown word or a file that
  // cannot be read.
  static core::SlotMap read(std::string_view format, std::string_view path);

  // Rewrites the colour values of an existing file with `colours` (slots absent from the map
  // become "#808080"); unchanged bytes are not written. An unknown word is invalid input.
  static std::expected<void, format::FsError> write(std::string_view format, std::string_view path,
                                                    const core::SlotMap& colours);

  // The format table's environment candidates; none for an unknown word.
  static std::span<const tintra::format::EnvEntry> env_table(std::string_view format);

  // Adds a line for each slot the file lacks, valued from `colours` ("#808080" when absent);
  // the names, in slot order, of the slots the file gained. An unknown word adds nothing.
  static std::expected<std::vector<std::string>, format::FsError> insert_missing(
      std::string_view format, std::string_view path, const core::SlotMap& colours);
};

static_assert(format::FormatStub<RealBackend>);

}  // namespace tintra::library::backend
