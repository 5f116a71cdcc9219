#include "library/files/descriptors.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "library/detect/paths.hpp"

namespace tintra::library::backend::files {

using format::FsError;
using format::system_error;

std::expected<std::string, FsError> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return std::unexpected(FsError{std::errc::invalid_argument, "path holds a NUL byte"});
  }
  return std::string(path);
}

std::expected<int, FsError> open_path(std::string_view path, int flags, mode_t mode) {
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  int fd;
  do {
    fd = ::open(owned->c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(system_error(errno));
  return fd;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::expected<void, FsError> Fd::close() {
  const int fd = std::exchange(fd_, -1);
  if (fd < 0) return {};
  // After EINTR Linux has closed the descriptor already; a retry could close another one.
  if (::close(fd) != 0 && errno != EINTR) return std::unexpected(system_error(errno));
  return {};
}

std::expected<void, FsError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

FsError not_regular() {
  return FsError{NOT_REGULAR, "not a regular file"};
}

std::expected<struct stat, FsError> fd_stat(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(system_error(errno));
  return st;
}

bool stat_mode(std::string_view path, mode_t& mode) {
  const auto owned = c_path(path);
  struct stat st {};
  if (!owned || ::stat(owned->c_str(), &st) != 0) return false;
  mode = st.st_mode;
  return true;
}

std::string dir_of(std::string_view path) {
  const auto dir = detect::parent(path);
  if (!dir || dir->empty()) return path.starts_with('/') ? "/" : ".";
  return *dir;
}

std::expected<void, FsError> sync_fd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return std::unexpected(system_error(errno));
  }
  return {};
}

FileId id_of(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FileId id_as_read(const struct stat& st) {
  FileId id = id_of(st);
  id.ctime_sec = static_cast<std::int64_t>(st.st_ctim.tv_sec);
  id.ctime_nsec = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
  id.size = static_cast<std::int64_t>(st.st_size);
  return id;
}

bool same_file(const struct stat& st, const FileId& id) {
  return static_cast<std::uint64_t>(st.st_dev) == id.dev &&
         static_cast<std::uint64_t>(st.st_ino) == id.ino;
}

DirId dir_id(const struct stat& st) {
  return DirId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::expected<int, int> open_dir_at(int at, const char* name, int extra) {
  for (const int mode : {O_RDONLY, O_PATH}) {
    int fd;
    do {
      fd = ::openat(at, name, mode | O_DIRECTORY | O_CLOEXEC | extra);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    if (errno != EACCES) break;
  }
  return std::unexpected(errno);
}

std::optional<std::pair<std::string, std::string>> split_target(std::string_view target) {
  auto name = detect::file_name(target);
  if (!name || name->empty()) return std::nullopt;
  return std::pair{dir_of(target), std::move(*name)};
}

}  // namespace tintra::library::backend::files
