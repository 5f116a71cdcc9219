#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "library/backend.hpp"
#include "library/files/descriptors.hpp"
#include "library/files/digest.hpp"
#include "library/files/fence.hpp"

// Reads of regular files only, never more than a limit held in memory.
namespace tintra::library::backend {

using namespace files;
using format::FsError;
using format::system_error;

namespace {

FsError too_large() {
  return FsError{TOO_LARGE, "file too large"};
}

// Opens a regular file for reading that claims no more than `limit` bytes.
std::expected<Fd, FsError> open_bounded(std::string_view path, std::size_t limit, struct stat& st) {
  auto opened = open_regular(path, st);
  if (!opened) return std::unexpected(opened.error());
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > limit) {
    return std::unexpected(too_large());
  }
  return opened;
}

// Reads the file to its end in pieces, handing each to `take`; a file found larger than `limit`
// (one that grows while it is read, or reports a size of 0 and goes on) stops the read.
template <class Take>
std::expected<void, FsError> read_bounded(int fd, std::size_t limit, Take take) {
  char buffer[65536];
  std::size_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error(errno));
    }
    if (n == 0) return {};
    if (static_cast<std::size_t>(n) > limit - total) return std::unexpected(too_large());
    total += static_cast<std::size_t>(n);
    take(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

}  // namespace

namespace files {

std::expected<Fd, FsError> open_regular(std::string_view path, struct stat& st) {
  mode_t mode = 0;
  if (stat_mode(path, mode) && !S_ISREG(mode)) return std::unexpected(not_regular());
  const auto fd = open_path(path, O_RDONLY | O_NONBLOCK);
  if (!fd) return std::unexpected(fd.error());
  Fd file(*fd);
  const auto found = fd_stat(file.get());
  if (!found) return std::unexpected(found.error());
  if (!S_ISREG(found->st_mode)) return std::unexpected(not_regular());
  st = *found;
  return file;
}

std::expected<FileBytes, FsError> read_open(int fd, std::size_t limit) {
  const auto st = fd_stat(fd);
  if (!st) return std::unexpected(st.error());
  if (!S_ISREG(st->st_mode)) return std::unexpected(not_regular());
  if (st->st_size > 0 && static_cast<std::uintmax_t>(st->st_size) > limit) {
    return std::unexpected(too_large());
  }
  FileBytes out{{}, id_as_read(*st)};
  // Room for the whole file at once: grown in steps, the string would pass through copies of up
  // to twice its size.
  out.bytes.reserve(static_cast<std::size_t>(std::max<off_t>(st->st_size, 0)));
  // Each piece is hashed while it is fresh in the cache.
  DigestBuilder digest;
  const auto read = read_bounded(fd, limit, [&](std::string_view piece) {
    out.bytes.append(piece);
    digest.add(piece);
  });
  if (!read) return std::unexpected(read.error());
  out.id.content = digest.done();
  return out;
}

std::expected<Digest, FsError> read_digest(int fd, std::size_t limit) {
  DigestBuilder digest;
  const auto read = read_bounded(fd, limit, [&](std::string_view piece) { digest.add(piece); });
  if (!read) return std::unexpected(read.error());
  return digest.done();
}

}  // namespace files

namespace {

// A regular file opened for reading through its directory, and that directory's device and inode.
struct Opened {
  Fd file;
  DirId dir;
};

// Opens the regular file at the path through its directory, opened first: the directory is then
// the one the read went through, which no later look-up of the name could tell on a file system
// that gives the same file another inode number at each look-up (rclone's). A link at the last
// name is resolved once and the file opened where it leads. Anything but a regular file is
// refused before it is opened and again after, as `open_regular` refuses it; nothing where the
// path names no file in a directory (then the path alone is opened).
std::optional<std::expected<Opened, FsError>> open_through_dir(std::string_view path) {
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  std::string at = *owned;
  // A path that ends in "/" or "/." names a directory, which its last name, taken alone, would not
  // tell: the system's own open refuses a regular file there.
  if (at.ends_with('/') || at.ends_with("/.")) return std::nullopt;
  for (int step = 0; step < 2; ++step) {
    const auto place = split_target(at);
    if (!place) return std::nullopt;
    const auto opened = open_path(place->first, O_PATH | O_DIRECTORY);
    if (!opened) return std::unexpected(opened.error());
    const Fd dir(*opened);
    const char* name = place->second.c_str();
    struct stat here {};
    if (::fstatat(dir.get(), name, &here, AT_SYMLINK_NOFOLLOW) != 0) {
      return std::unexpected(system_error(errno));
    }
    if (S_ISLNK(here.st_mode)) {
      auto real = real_path(at);
      if (!real) return std::unexpected(system_error(real.error()));
      at = std::move(*real);
      continue;
    }
    if (!S_ISREG(here.st_mode)) return std::unexpected(not_regular());
    int fd;
    do {
      fd = ::openat(dir.get(), name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected(system_error(errno));
    Fd file(fd);
    const auto held = fd_stat(dir.get());
    if (!held) return std::unexpected(held.error());
    return Opened{std::move(file), dir_id(*held)};
  }
  // A link that leads to a link since it was resolved: the path alone is opened.
  return std::nullopt;
}

}  // namespace

std::expected<FileBytes, FsError> read_file_id(std::string_view path, std::size_t limit) {
  auto through = open_through_dir(path);
  if (through) {
    if (!*through) return std::unexpected((*through).error());
    auto read = read_open((*through)->file.get(), limit);
    if (read) read->id.dir = (*through)->dir;
    return read;
  }
  struct stat st {};
  const auto opened = open_regular(path, st);
  if (!opened) return std::unexpected(opened.error());
  return read_open(opened->get(), limit);
}

std::expected<std::string, FsError> read_file(std::string_view path, std::size_t limit) {
  auto read = read_file_id(path, limit);
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(read->bytes);
}

std::expected<void, FsError> check_readable(std::string_view path, std::size_t limit) {
  struct stat st {};
  const auto opened = open_bounded(path, limit, st);
  if (!opened) return std::unexpected(opened.error());
  if (st.st_size > 0) return {};
  return read_bounded(opened->get(), limit, [](std::string_view) {});
}

std::string read_failure(std::string_view path, const FsError& error) {
  if (error.kind == NOT_REGULAR) return fmt::format("not a regular file: {}", path);
  return fmt::format("{}: {}", path, error.message);
}

}  // namespace tintra::library::backend
