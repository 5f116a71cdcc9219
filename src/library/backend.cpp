#include "library/backend.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/text.hpp"
#include "library/detect/paths.hpp"

namespace tintra::library::backend {
namespace {

using format::FsError;
using format::system_error;

// A path with a NUL byte cannot reach the system: cut at the NUL it would name another file.
std::expected<std::string, FsError> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return std::unexpected(FsError{std::errc::invalid_argument, "path holds a NUL byte"});
  }
  return std::string(path);
}

std::expected<int, FsError> open_path(std::string_view path, int flags, mode_t mode = 0) {
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  int fd;
  do {
    fd = ::open(owned->c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(system_error(errno));
  return fd;
}

// Closes the descriptor on every way out; `close` reports what a close finds.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  std::expected<void, FsError> close() {
    const int fd = std::exchange(fd_, -1);
    // After EINTR Linux has closed the descriptor already; a retry could close another one.
    if (::close(fd) != 0 && errno != EINTR) return std::unexpected(system_error(errno));
    return {};
  }

 private:
  int fd_;
};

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

// Opens a regular file for reading and gives its status. Anything else is refused before it is
// opened (opening some devices has effects of its own) and again after: the open does not block,
// so a FIFO put there since the first test cannot hang the program.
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

// Opening a FIFO for writing would wait for a reader, so it is opened without blocking and then
// refused along with every other kind of file that is not a regular one.
std::expected<void, FsError> open_and_write(std::string_view path, int flags,
                                            std::string_view bytes, mode_t mode = 0666) {
  mode_t found = 0;
  if (stat_mode(path, found) && !S_ISREG(found) && !S_ISDIR(found)) {
    return std::unexpected(not_regular());
  }
  const auto fd = open_path(path, flags | O_NONBLOCK, mode);
  if (!fd) return std::unexpected(fd.error());
  Fd file(*fd);
  const auto st = fd_stat(file.get());
  if (!st) return std::unexpected(st.error());
  if (!S_ISREG(st->st_mode)) return std::unexpected(not_regular());
  if (auto done = write_all(file.get(), bytes); !done) return done;
  // A close can report a delayed write error; it is the last chance to hear of it.
  return file.close();
}

std::string dir_of(std::string_view path) {
  const auto dir = detect::parent(path);
  if (!dir || dir->empty()) return path.starts_with('/') ? "/" : ".";
  return *dir;
}

// Some file systems refuse to sync a directory; the rename is done by then, so nothing is
// reported.
void sync_dir(std::string_view dir) {
  const auto fd = open_path(dir, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (!fd) return;
  const Fd guard(*fd);
  static_cast<void>(::fsync(guard.get()));
}

std::expected<void, FsError> sync_fd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return std::unexpected(system_error(errno));
  }
  return {};
}

// Owner and group first: changing them clears the set-id bits, which the mode then restores.
// Each is best effort: only root may give a file away, and a user may pick only own groups.
void take_ownership(int fd, const Ownership& like) {
  const uid_t uid = like.uid ? static_cast<uid_t>(*like.uid) : static_cast<uid_t>(-1);
  const gid_t gid = like.gid ? static_cast<gid_t>(*like.gid) : static_cast<gid_t>(-1);
  if ((like.uid || like.gid) && ::fchown(fd, uid, gid) != 0 && like.gid) {
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), gid));
  }
  static_cast<void>(::fchmod(fd, static_cast<mode_t>(like.mode & 07777)));
}

FileId id_of(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FsError changed(std::string_view path) {
  return FsError{CHANGED, fmt::format("{} changed while pushing - not written", path)};
}

// A directory opened once, with the path it was opened by for messages: every later step names
// files relative to it, so that no step resolves the path again.
struct OpenDir {
  Fd fd;
  std::string path;
};

std::string inside(const OpenDir& dir, std::string_view name) {
  return dir.path == "/" ? "/" + std::string(name) : dir.path + "/" + std::string(name);
}

// The directory, readable when it may be (only to sync it after the rename); a directory that
// may be written and searched but not read is still a place to write in.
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

std::expected<OpenDir, FsError> open_dir(std::string dir) {
  const auto fd = open_dir_at(AT_FDCWD, dir.c_str(), 0);
  if (!fd) return std::unexpected(system_error(fd.error()));
  return OpenDir{Fd(*fd), std::move(dir)};
}

// The directory of a resolved path, opened one component at a time without following a link: a
// component swapped for a link since the path was resolved fails the open rather than leading
// somewhere else, so the directory opened is the one the resolved path names.
std::expected<OpenDir, FsError> open_resolved_dir(std::string dir, std::string_view shown) {
  std::vector<std::string> parts;
  for (std::string_view rest = dir; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    if (slash != 0) parts.emplace_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  const auto lost = [&](int err) {
    return err == ENOENT || err == ELOOP || err == ENOTDIR ? changed(shown) : system_error(err);
  };
  auto at = open_dir_at(AT_FDCWD, "/", parts.empty() ? 0 : O_PATH);
  if (!at) return std::unexpected(system_error(at.error()));
  Fd current(*at);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int path_only = i + 1 < parts.size() ? O_PATH : 0;
    const auto next = open_dir_at(current.get(), parts[i].c_str(), O_NOFOLLOW | path_only);
    if (!next) return std::unexpected(lost(next.error()));
    current = Fd(*next);
  }
  return OpenDir{std::move(current), std::move(dir)};
}

// This user's regular file, untouched for `STALE_TEMP_AGE`: what only a killed write of ours can
// have left.
bool stale_leftover(int dir, const char* name) {
  struct stat st {};
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto limit = std::chrono::duration_cast<std::chrono::seconds>(STALE_TEMP_AGE).count();
  return now.tv_sec - st.st_mtim.tv_sec >= limit;
}

// The temporary file, made new: a name that stands already is never opened, as another user may
// have planted it to receive the bytes; only this user's own stale leftover is removed, once.
std::expected<Fd, FsError> create_temp(const OpenDir& dir, const std::string& temp, mode_t mode) {
  for (bool retried = false;; retried = true) {
    int fd;
    do {
      fd = ::openat(dir.fd.get(), temp.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return Fd(fd);
    const int err = errno;
    if (err != EEXIST) return std::unexpected(system_error(err));
    if (retried || !stale_leftover(dir.fd.get(), temp.c_str()) ||
        ::unlinkat(dir.fd.get(), temp.c_str(), 0) != 0) {
      return std::unexpected(FsError{std::errc::file_exists,
                                     fmt::format("cannot create temporary file {}: {}",
                                                 inside(dir, temp), system_error(err).message)});
    }
  }
}

// The temporary name of a file: its name, ".", the process id, ".tmp". Of a name alone it is the
// name in the same directory.
std::string temp_name(std::string_view name) {
  return fmt::format("{}.{}.tmp", name, ::getpid());
}

// "<name>.<pid>.tmp" as `temp_name` writes it for some process: that pid, else nothing.
std::optional<pid_t> temp_owner(std::string_view entry, std::string_view name) {
  constexpr std::string_view SUFFIX = ".tmp";
  // The kernel never hands out a process id above 2^22.
  constexpr long PID_LIMIT = 1L << 22;
  if (!entry.starts_with(name) || !entry.ends_with(SUFFIX) ||
      entry.size() < name.size() + 1 + SUFFIX.size() + 1 || entry[name.size()] != '.') {
    return std::nullopt;
  }
  const std::string_view digits =
      entry.substr(name.size() + 1, entry.size() - name.size() - 1 - SUFFIX.size());
  if (digits.size() > 7 || digits.front() == '0' ||
      !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  long pid = 0;
  for (const char c : digits)
    pid = pid * 10 + (c - '0');
  if (pid >= PID_LIMIT) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool process_alive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

void remove_stale_in(const OpenDir& dir, std::string_view name) {
  const int fd = ::openat(dir.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(stream)) {
    const auto pid = temp_owner(entry->d_name, name);
    // Our own name is left to `create_temp`; a live process here may be writing still.
    if (!pid || *pid == ::getpid() || process_alive(*pid)) continue;
    if (stale_leftover(dir.fd.get(), entry->d_name)) {
      static_cast<void>(::unlinkat(dir.fd.get(), entry->d_name, 0));
    }
  }
  ::closedir(stream);
}

// Writes the bytes to a new temporary file in the directory and renames it onto `name`. With
// `still`, the file at the name must be that file right before the rename, or nothing is written.
// The identity of the new file, or the failure; the temporary file never outlives a failure.
std::expected<FileId, FsError> replace_in(const OpenDir& dir, const std::string& name,
                                          std::string_view bytes,
                                          const std::optional<Ownership>& like,
                                          const std::optional<FileId>& still,
                                          std::string_view shown) {
  remove_stale_in(dir, name);
  const std::string temp = temp_name(name);
  // A private file until its mode is set: a copy of a 0600 configuration is never readable by
  // others on its way.
  auto file = create_temp(dir, temp, like ? 0600 : 0666);
  if (!file) return std::unexpected(file.error());
  const auto fail = [&](FsError error) {
    static_cast<void>(::unlinkat(dir.fd.get(), temp.c_str(), 0));
    return std::unexpected(std::move(error));
  };
  if (like) take_ownership(file->get(), *like);
  if (auto done = write_all(file->get(), bytes); !done) return fail(done.error());
  if (auto synced = sync_fd(file->get()); !synced) return fail(synced.error());
  const auto written = fd_stat(file->get());
  if (!written) return fail(written.error());
  if (auto closed = file->close(); !closed) return fail(closed.error());
  if (still) {
    struct stat now {};
    if (::fstatat(dir.fd.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(now.st_mode) || id_of(now) != *still) {
      return fail(changed(shown));
    }
  }
  if (::renameat(dir.fd.get(), temp.c_str(), dir.fd.get(), name.c_str()) != 0) {
    return fail(system_error(errno));
  }
  // Some file systems refuse to sync a directory; the rename is done by then, so nothing is
  // reported.
  static_cast<void>(::fsync(dir.fd.get()));
  return id_of(*written);
}

// The last component of a path and its directory, or nothing when the path names no file.
std::optional<std::pair<std::string, std::string>> split_target(std::string_view target) {
  auto name = detect::file_name(target);
  if (!name || name->empty()) return std::nullopt;
  return std::pair{dir_of(target), std::move(*name)};
}

// The path with every link, "." and ".." resolved, asked once. After a read, a path that leads
// nowhere now has changed since.
std::expected<std::string, FsError> resolve_once(const std::string& path, bool was_read) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    const int err = errno;
    const bool gone = err == ENOENT || err == ELOOP || err == ENOTDIR;
    return std::unexpected(was_read && gone ? changed(path) : system_error(err));
  }
  std::string real(resolved);
  std::free(resolved);
  return real;
}

// The status of the regular file at the resolved name, which after a read must be the file read.
// A link standing at a resolved name was put there since.
std::expected<struct stat, FsError> file_at(const OpenDir& dir, const std::string& name,
                                            std::string_view path,
                                            const std::optional<FileId>& read) {
  struct stat st {};
  if (::fstatat(dir.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(errno == ENOENT ? changed(path) : system_error(errno));
  }
  if (S_ISLNK(st.st_mode) || (read && id_of(st) != *read)) return std::unexpected(changed(path));
  if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
  return st;
}

// The file a link names is replaced, not the link: a configuration kept elsewhere and linked into
// place stays linked. Every step after the resolution works in the directory it names.
std::expected<FileId, FsError> rewrite_resolved(std::string_view path, std::string_view bytes,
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
  if (detect::in_system_dir(*real)) {
    return std::unexpected(FsError{std::errc::permission_denied,
                                   fmt::format("refusing to write system path: {}", path)});
  }
  // A read-only file stays refused, as an in-place write would refuse it.
  if (::faccessat(dir->fd.get(), place->second.c_str(), W_OK, 0) != 0) {
    return std::unexpected(system_error(errno));
  }
  return replace_in(*dir, place->second, bytes, Ownership{st->st_mode, st->st_uid, st->st_gid},
                    id_of(*st), path);
}

// The table's record of a format word, none for any other word.
const tintra::format::Format* known(std::string_view format) {
  if (!tintra::format::is_format_word(format)) return nullptr;
  return &tintra::format::by_name(format);
}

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

std::expected<FileBytes, FsError> read_file_id(std::string_view path, std::size_t limit) {
  struct stat st {};
  const auto opened = open_bounded(path, limit, st);
  if (!opened) return std::unexpected(opened.error());
  FileBytes out{{}, id_of(st)};
  // Room for the whole file at once: grown in steps, the string would pass through copies of up
  // to twice its size.
  out.bytes.reserve(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
  const auto read =
      read_bounded(opened->get(), limit, [&](std::string_view piece) { out.bytes.append(piece); });
  if (!read) return std::unexpected(read.error());
  return out;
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

std::string write_failure(std::string_view path, const FsError& error) {
  if (error.kind == CHANGED) return error.message;
  return fmt::format("{}: {}", path, error.message);
}

std::string temp_path(std::string_view target) {
  return temp_name(target);
}

std::expected<void, FsError> atomic_replace(std::string_view target, std::string_view bytes,
                                            const std::optional<Ownership>& like) {
  const auto owned = c_path(target);
  if (!owned) return std::unexpected(owned.error());
  const auto place = split_target(*owned);
  if (!place) return std::unexpected(system_error(EISDIR));
  const auto dir = open_dir(place->first);
  if (!dir) return std::unexpected(dir.error());
  const auto replaced = replace_in(*dir, place->second, bytes, like, std::nullopt, *owned);
  if (!replaced) return std::unexpected(replaced.error());
  return {};
}

std::expected<void, FsError> rewrite_file(std::string_view path, std::string_view bytes) {
  const auto replaced = rewrite_resolved(path, bytes, std::nullopt);
  if (!replaced) return std::unexpected(replaced.error());
  return {};
}

std::expected<FileId, FsError> rewrite_same_file(std::string_view path, std::string_view bytes,
                                                 const FileId& read) {
  return rewrite_resolved(path, bytes, read);
}

std::expected<void, FsError> create_file(std::string_view path, std::string_view bytes) {
  return open_and_write(path, O_WRONLY | O_CREAT | O_TRUNC, bytes);
}

std::expected<void, FsError> create_unlinked_file(std::string_view path, std::string_view bytes) {
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  const auto place = split_target(*owned);
  if (!place) return std::unexpected(system_error(EISDIR));
  const auto dir = open_dir(place->first);
  if (!dir) return std::unexpected(dir.error());
  auto file = create_temp(*dir, place->second, 0666);
  if (!file) return std::unexpected(file.error());
  auto done = write_all(file->get(), bytes);
  if (done) done = file->close();
  if (!done) static_cast<void>(::unlinkat(dir->fd.get(), place->second.c_str(), 0));
  return done;
}

std::expected<void, FsError> commit_file(std::string_view temp, std::string_view target) {
  const auto from = c_path(temp);
  const auto to = c_path(target);
  if (!from) return std::unexpected(from.error());
  if (!to) return std::unexpected(to.error());
  {
    const auto fd = open_path(*from, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!fd) return std::unexpected(fd.error());
    const Fd guard(*fd);
    if (auto synced = sync_fd(guard.get()); !synced) return synced;
  }
  if (::rename(from->c_str(), to->c_str()) != 0) return std::unexpected(system_error(errno));
  sync_dir(dir_of(*to));
  return {};
}

void remove_stale_temps(std::string_view target) {
  const auto owned = c_path(target);
  if (!owned) return;
  const auto place = split_target(*owned);
  if (!place) return;
  const auto dir = open_dir(place->first);
  if (dir) remove_stale_in(*dir, place->second);
}

std::expected<void, FsError> copy_file(std::string_view from, std::string_view to) {
  mode_t mode = 0;
  const bool has_mode = stat_mode(from, mode);
  const auto bytes = read_file(from);
  if (!bytes) return std::unexpected(bytes.error());
  if (!has_mode) return atomic_replace(to, *bytes);
  return atomic_replace(to, *bytes, Ownership{mode, std::nullopt, std::nullopt});
}

std::expected<void, FsError> create_dirs(std::string_view path) {
  if (path.empty()) return {};
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  // mkdir one level at a time, so that a file standing in the way reports the system's own
  // "File exists" rather than a library's paraphrase.
  const auto make = [](const std::string& dir) {
    if (::mkdir(dir.c_str(), 0777) == 0) return 0;
    const int err = errno;
    mode_t mode = 0;
    return stat_mode(dir, mode) && S_ISDIR(mode) ? 0 : err;
  };
  const int first = make(*owned);
  if (first == 0) return {};
  const auto above = detect::parent(*owned);
  if (first != ENOENT || !above || above->empty()) return std::unexpected(system_error(first));
  if (auto made = create_dirs(*above); !made) return made;
  if (const int err = make(*owned); err != 0) return std::unexpected(system_error(err));
  return {};
}

bool is_regular_file(std::string_view path) {
  mode_t mode = 0;
  return stat_mode(path, mode) && S_ISREG(mode);
}

bool is_directory(std::string_view path) {
  mode_t mode = 0;
  return stat_mode(path, mode) && S_ISDIR(mode);
}

std::string read_text_lossy(std::string_view bytes) {
  return core::text::lossy(bytes);
}

core::Slots to_slots(const core::SlotMap& colours) {
  core::Slots slots = core::Slots::grey();
  for (const auto& [key, value] : colours) {
    if (core::find_slot(key)) slots.set(key, value);
  }
  return slots;
}

std::vector<std::string> RealBackend::default_paths(std::string_view format) {
  const auto* record = known(format);
  if (record == nullptr) return {};
  return {record->default_paths.begin(), record->default_paths.end()};
}

core::SlotMap RealBackend::read(std::string_view format, std::string_view path) {
  const auto* record = known(format);
  if (record == nullptr) return {};
  const auto bytes = read_file(path);
  if (!bytes) return {};
  return record->read_text(read_text_lossy(*bytes));
}

std::expected<void, FsError> RealBackend::write(std::string_view format, std::string_view path,
                                                const core::SlotMap& colours) {
  const auto* record = known(format);
  if (record == nullptr) {
    return std::unexpected(
        FsError{std::errc::invalid_argument, fmt::format("unknown format '{}' (choose from {})",
                                                         format, tintra::format::format_list())});
  }
  const auto read = read_file_id(path);
  if (!read) return std::unexpected(read.error());
  // The writer splices values into the bytes as they are, so foreign bytes survive; an unchanged
  // file is not written at all, its modification time included.
  const std::string updated = record->write_text(read->bytes, to_slots(colours));
  if (updated == read->bytes) return {};
  if (auto written = rewrite_same_file(path, updated, read->id); !written) {
    return std::unexpected(written.error());
  }
  return {};
}

std::span<const tintra::format::EnvEntry> RealBackend::env_table(std::string_view format) {
  const auto* record = known(format);
  if (record == nullptr) return {};
  return record->env_table;
}

std::expected<std::vector<std::string>, FsError> RealBackend::insert_missing(
    std::string_view format, std::string_view path, const core::SlotMap& colours) {
  const auto* record = known(format);
  if (record == nullptr) return std::vector<std::string>{};
  const auto read = read_file_id(path);
  if (!read) return std::unexpected(read.error());
  const std::string& bytes = read->bytes;
  const std::string updated = tintra::format::insert_missing(format, bytes, to_slots(colours));
  if (updated == bytes) return std::vector<std::string>{};
  if (auto written = rewrite_same_file(path, updated, read->id); !written) {
    return std::unexpected(written.error());
  }
  const core::SlotMap before = record->read_text(read_text_lossy(bytes));
  const core::SlotMap after = record->read_text(read_text_lossy(updated));
  std::vector<std::string> gained;
  for (const std::string_view name : core::SLOT_NAMES) {
    if (!before.contains(name) && after.contains(name)) gained.emplace_back(name);
  }
  return gained;
}

}  // namespace tintra::library::backend
