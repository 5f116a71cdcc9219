#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "library/backend.hpp"

// Used only by the file effects behind library/backend.hpp: descriptors closed on every way out,
// the system calls on them with the system's error text, and a directory opened once.
namespace tintra::library::backend::files {

// The path as the system takes it; a path with a NUL byte is refused, as cut at the NUL it would
// name another file.
std::expected<std::string, format::FsError> c_path(std::string_view path);

// `open` of the path, close-on-exec, retried when a signal interrupts it.
std::expected<int, format::FsError> open_path(std::string_view path, int flags, mode_t mode = 0);

// Closes the descriptor on every way out; `close` reports what a close finds.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept;
  int get() const { return fd_; }
  // The descriptor, no longer closed here.
  int release() { return std::exchange(fd_, -1); }
  std::expected<void, format::FsError> close();

 private:
  int fd_;
};

// Writes all the bytes, however many calls it takes.
std::expected<void, format::FsError> write_all(int fd, std::string_view bytes);

// The error for anything but a regular file (`NOT_REGULAR`).
format::FsError not_regular();

// Opens a regular file for reading and gives its status. Anything else is refused before it is
// opened (opening some devices has effects of its own) and again after: the open does not block,
// so a FIFO put there since the first test cannot hang the program.
std::expected<Fd, format::FsError> open_regular(std::string_view path, struct stat& st);

// The bytes of the regular file open at `fd`, read to its end, and which file it is as it stood
// when the read began (a change while it is read is a change since); anything else is
// `NOT_REGULAR`, a file of more than `limit` bytes `TOO_LARGE`, before more is held.
std::expected<FileBytes, format::FsError> read_open(int fd, std::size_t limit);

// The digest of the file open at `fd`, read from where it stands to its end, keeping nothing; a
// file of more than `limit` bytes is `TOO_LARGE`.
std::expected<Digest, format::FsError> read_digest(int fd, std::size_t limit);

std::expected<struct stat, format::FsError> fd_stat(int fd);

// The mode of the file the path names, links followed; false when there is none.
bool stat_mode(std::string_view path, mode_t& mode);

// The directory a path's file sits in: "/" or "." when the path has no directory part.
std::string dir_of(std::string_view path);

// `fsync`, retried when a signal interrupts it.
std::expected<void, format::FsError> sync_fd(int fd);

// The identity of the file `st` describes, device and inode alone: what a directory is known by,
// whose change time moves with every entry made in it.
FileId id_of(const struct stat& st);

// The identity of the file `st` describes with how it stands: its change time and size too, but
// no digest, which only a read can take.
FileId id_as_read(const struct stat& st);

// Whether `st` describes the file `id` names, by device and inode alone.
bool same_file(const struct stat& st, const FileId& id);

// The device and inode of the directory `st` describes, as `FileId::dir` holds them.
DirId dir_id(const struct stat& st);

// A directory opened once, with the path it was opened by for messages: every later step names
// files relative to it, so that no step resolves the path again. `fenced` when it or one of its
// ancestors is the fenced directory, where nothing is ever written. `searchable` holds the
// search bits of the classes (group S_IXGRP, others S_IXOTH) that every directory on the way
// grants: a class without one cannot reach a file in it, whatever the file's own mode. `id` is
// the directory's own device and inode, as `FileId::dir` holds a read's.
struct OpenDir {
  Fd fd;
  std::string path;
  bool fenced = false;
  mode_t searchable = S_IXGRP | S_IXOTH;
  DirId id = {};
};

// The directory, readable when it may be (only to sync it after the rename); a directory that
// may be written and searched but not read is still a place to write in. The error is an errno.
std::expected<int, int> open_dir_at(int at, const char* name, int extra);

// The last component of a path and its directory, or nothing when the path names no file.
std::optional<std::pair<std::string, std::string>> split_target(std::string_view target);

// A file to write, as a name in its directory opened once; `path` is the whole path as given.
struct Target {
  std::string path;
  OpenDir dir;
  std::string name;
};

}  // namespace tintra::library::backend::files
