#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Bytes known by their number and a 64-bit hash of them: enough to tell whether a file still
// holds the bytes that were read without keeping them.
struct Digest {
  std::uint64_t length = 0;
  std::uint64_t hash = 0;
  friend bool operator==(const Digest&, const Digest&) = default;
};

// A directory by device and inode; all zero where it is not known.
struct DirId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  friend bool operator==(const DirId&, const DirId&) = default;
};

// Which file a read found, by device and inode, and how it stood then: its change time, which
// every write, truncation and change of its mode or attributes moves, its size, and the digest of
// the bytes read. A file written in place (an editor that writes into the file, a `>>`) keeps its
// device and inode, not its change time or size; a change time, size or inode number that moved
// alone (a touch, a chmod to the same mode, or a FUSE mount's caches, which move them with no byte
// written) leaves the bytes as they were. Ids are equal when every part is, the digest and the
// directory included; an id taken from a file's status alone has neither.
struct FileId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::int64_t ctime_sec = 0;
  std::int64_t ctime_nsec = 0;
  std::int64_t size = 0;
  std::optional<Digest> content = {};
  // The directory the read found the file in, where that could be told: a file that holds the
  // bytes read under another inode number is taken for the file read only there, never in a
  // directory put at the path since.
  DirId dir = {};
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
// where it was resolved to; its message is "{path} changed while pushing - not written", or for a
// file `atomic_replace` writes "{path} changed while writing - not written".
inline constexpr std::errc CHANGED = std::errc::operation_canceled;

// A writer's failure as the user sees it: a message that names the path already (`CHANGED`, the
// fence's refusal) as it stands, else "{path}: {reason}".
std::string write_failure(std::string_view path, const format::FsError& error);

// A temporary file's path for an atomic write of the target, fresh at each call: the target, ".",
// the process id, ".", 16 hex digits drawn at random, ".tmp", so that no leftover of an earlier
// run (a killed tintra that had the same process id in another container) stands at it. A file
// name too long to take that suffix within the system's limit on a name (NAME_MAX) is shortened
// first to its first bytes, "~" and a hash of the whole name, so that the temporary name still
// tells which file it belongs to.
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
  friend bool operator==(const Attribute&, const Attribute&) = default;
};

// What a replacing file takes over from the file it replaces; an absent owner or group is left
// as the process creates it. The attributes are the access ACL and the `user.` attributes. A copy
// is not given away (`give_away` false): it keeps the owner and group the process gives it, and
// the owner and group here only tell which set-id bits stay.
struct Ownership {
  unsigned mode = 0;
  std::optional<unsigned> uid = {};
  std::optional<unsigned> gid = {};
  std::vector<Attribute> attributes = {};
  bool give_away = true;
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
// renamed over the target, and the directory is synced. The target's directory is resolved once
// (links followed) and opened one component at a time without following a link; the temporary
// file is made and renamed through it, and a link at the target's own name is replaced, never
// followed. A directory in "/etc" or below, by whatever path, is refused before anything is made
// ("refusing to write system path: {target}"). The temporary file is created, never opened: a
// name already there is passed over for another (a few times, then the write fails), so a file
// or link planted there never receives the bytes. The temporary file is private until it has
// its access: with `like` the mode, owner, group and carried attributes of `like` (each as far as
// the process may), and no access ACL from the directory's default ACL, so that no file ends up
// open to more than `like` grants; without it, where a regular file stands at the target, what
// that file has (as `rewrite_file` keeps it), looked at again right before the rename so that a
// change of its access made meanwhile is kept; else, for a file new to the name, what an ordinary
// create with mode 0666 gives there: the directory's default ACL as the system hands it down, or
// without one 0666 less the umask. On failure the temporary file is removed and the target is
// untouched. The target's own stale temporary files go first. The directory must exist. The mode
// is set once the bytes are written, as a write clears set-id bits, and an ACL never widens the
// group's access: with one, the mode's group bits are its mask. A signal that ends the process by
// default (SIGINT, SIGTERM, SIGHUP) removes the temporary file first.
std::expected<void, format::FsError> atomic_replace(std::string_view target, std::string_view bytes,
                                                    const std::optional<Ownership>& like = {});

// Replaces the contents of an existing regular file by `atomic_replace`; never creates it. The
// path is resolved once: a symbolic link is followed, so the link stays and the file it names is
// replaced, and a file in "/etc" or below is refused ("refusing to write system path: {path}").
// The directory is opened along the resolved path without following any link, and the
// file replaced is the one found there then, checked again right before the rename (else
// `CHANGED`); a file changed in place since keeps its device and inode, but not its change time
// or size, and is `CHANGED` as well. The new file keeps the old one's permission bits, owner and
// group where the process may set them, its access ACL and its `user.` attributes. A file the
// process may not write is refused as before. Other hard links to the file keep the old contents:
// atomicity wins over shared links.
std::expected<void, format::FsError> rewrite_file(std::string_view path, std::string_view bytes);

// `rewrite_file` of the file that was read as `read`: when the path no longer leads to that file,
// or the file was written since (as resolved, or right before the rename), nothing is written and
// the error is `CHANGED`. A regular file on the same device that still holds the bytes read (by
// the digest of `read`) was not written, whatever its change time, size or inode number say now:
// a touch, or a FUSE mount's caches, do not stop the rewrite, and nothing is lost by it. Right
// before the rename the bytes are read again whatever the file's status says, as an edit of the
// same size can leave it as it was (rclone's change time is the modification time). Gives the
// new file's identity as it stands once in place, with the digest of `bytes`, and the owner or
// group it could not keep.
std::expected<Replaced, format::FsError> rewrite_same_file(std::string_view path,
                                                           std::string_view bytes,
                                                           const FileId& read);

// Creates a regular file with the bytes, as `atomic_replace` writes one, where nothing stands:
// the file is put at its name by a rename that never replaces (or a hard link, where the file
// system has no such rename), so an existing file is never emptied or overwritten; on a file
// system that has neither (some FUSE mounts), the file is made by an exclusive open of the name
// that never follows a link, and the bytes written into it. A link at the name is followed to where
// it leads (so a configuration kept elsewhere and linked into place is made there), each step's
// directory fenced as `atomic_replace` fences it. A regular file found at the end is left as it is
// (success); a directory fails (EISDIR), anything else is `NOT_REGULAR`.
std::expected<void, format::FsError> create_file(std::string_view path, std::string_view bytes);

// A copy as `copy_file` made it: a bare descriptor held on the file it put in place (which reads
// and writes nothing, but keeps the copy's inode number from going to another file while a record
// of the copy lives), and the access of its source that it took (its mode as the copy got it, the
// access ACL and `user.` attributes).
struct Copy {
  std::shared_ptr<const int> file;
  Ownership source;
};

// The contents of `from` in a file `to` that is created or replaced by `atomic_replace`, with the
// permission bits of `from`, but a set-user-ID or set-group-ID bit only where the copy has the
// owner or group of `from`; the copy is the process's own. The copy carries the access ACL and the
// `user.` attributes of `from`; where the ACL cannot be set, each class keeps no more than the ACL
// allowed it. `from` is resolved once and read through one descriptor, which also gives its mode
// and attributes. A class of users (group, others) that a directory on the resolved path of `from`
// denies search has no access to the copy; the owner, and a class that could reach `from`, keep
// the bits of `from`, which grant no read it lacked there.
std::expected<Copy, format::FsError> copy_file(std::string_view from, std::string_view to);

// Makes the copy at `to` (a backup) its owner's alone when the access of its source `from` (its
// mode or its access ACL) differs in any way from `copy.source`, the last look at it: the group's
// and others' bits go, then its access ACL, and its owner's bits lose what those of `from` lost;
// then `copy.source` is what `from` has now. Nothing is ever added, `user.` attributes are left as
// copied, and a copy whose source kept its access stays as its owner left it. The access of
// `from` is read without opening it for reading. The copy is reached through its directory opened
// and fenced as `atomic_replace` opens it and acted on through the descriptor `copy` holds, and
// only while the copy still stands at its name: whatever else stands there (a link, a file put
// there since, nothing) is left alone.
std::expected<void, format::FsError> narrow_copy(std::string_view from, std::string_view to,
                                                 Copy& copy);

// Appends the bytes to the file at `path`, made with mode 0666 less the umask where nothing
// stands. A link at the name is followed to where it leads ("/dev/stderr" to the terminal), each
// step's directory opened and fenced as `atomic_replace` opens it: one in "/etc" or below is
// refused ("refusing to write system path: {path}"). The file is opened without following a link
// and never waits: a FIFO nobody reads, or one that is full, fails.
std::expected<void, format::FsError> append_file(std::string_view path, std::string_view bytes);

// Removes the regular file at `path` through its directory opened and fenced as `atomic_replace`
// opens it; the name is never followed, and anything but a regular file there is `NOT_REGULAR`.
std::expected<void, format::FsError> remove_file(std::string_view path);

// Renames a file to another name in the same directory (both paths have the same directory part),
// through the directory opened and fenced as `atomic_replace` opens it.
std::expected<void, format::FsError> rename_file(std::string_view from, std::string_view to);

// The directory and its missing parents, mode 0777 before the umask; an existing one is fine. The
// part that exists is resolved once and opened as `atomic_replace` opens a directory, and each
// missing directory is made and opened through its parent, never through a link. A directory in
// "/etc" or below, made or not, is refused ("refusing to write system path: {path}") before
// anything is made.
std::expected<void, format::FsError> create_dirs(std::string_view path);

// ---- The fence: no file is ever written in "/etc" or below, nor a directory made there. A
// directory is known to be "/etc" by its device and inode, compared for each component as it is
// opened, so that a link, a bind mount or any other path that leads there is known too; a part of
// "/etc" mounted elsewhere (a bind mount of "/etc/cron.d"), or another mount of a file system
// mounted in it, is known by its mount point's, and the upper, lower and work directories of an
// overlay on it are fenced as "/etc" is. Where the mount table cannot be read, root writes nothing
// ("refusing to write: cannot read the mount table ({reason}) to tell where /etc is mounted").

// Whether an error is the fence's refusal ("refusing to write system path: {path}"), whose
// message names the path already.
bool is_refusal(const format::FsError& error);

// Whether the path lies in "/etc" or below as it resolves now: the file's directory, links
// followed, or for a path that does not exist its nearest existing directory.
bool in_fenced_dir(std::string_view path);

// For tests, which never write to the real "/etc": fences `dir` as well, by its identity now; an
// empty text leaves "/etc" alone fenced again. Nothing in the program calls it, so neither the
// environment nor an argument can move or lift the fence.
void fence_also_for_tests(std::string_view dir);

// For tests, which cannot mount a file system that lacks them: with `on`, every rename that must
// not replace fails as where the system has none (EINVAL), and every hard link as on such a FUSE
// mount (EIO). Nothing in the program calls it.
void no_exclusive_rename_for_tests(bool on);

// For tests, which cannot foresee the random part of a temporary name: with `draw`, each
// temporary name takes its random part from it; nullptr gives back the system's random source.
// Nothing in the program calls it.
void temp_random_for_tests(std::uint64_t (*draw)());

// For tests, which cause a file to be changed in place at the last moment: `hook` runs with the
// path of each file that a rewrite is about to replace, right before the file is checked for the
// last time; nullptr takes it away. Nothing in the program calls it.
void before_rename_for_tests(void (*hook)(const std::string& path));

// For tests, which cause an ending signal to arrive while a temporary file is closed: `hook` runs
// right before each temporary file of a write is closed; nullptr takes it away. Nothing in the
// program calls it.
void before_temp_close_for_tests(void (*hook)());

// For tests, which cause a mount between the fence's check and the walk to a directory: `hook`
// runs with each resolved directory a writer is about to open one component at a time, once the
// fence is worked out; nullptr takes it away. Nothing in the program calls it.
void before_walk_for_tests(void (*hook)(const std::string& dir));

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
