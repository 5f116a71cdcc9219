#include "library/backend.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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

std::expected<void, FsError> write_temp(const std::string& temp, std::string_view bytes,
                                        const std::optional<Ownership>& like) {
  // A private file until its mode is set: a copy of a 0600 configuration is never readable by
  // others on its way.
  const mode_t mode = like ? 0600 : 0666;
  const auto fd = open_path(temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK, mode);
  if (!fd) return std::unexpected(fd.error());
  Fd file(*fd);
  const auto st = fd_stat(file.get());
  if (!st) return std::unexpected(st.error());
  if (!S_ISREG(st->st_mode)) return std::unexpected(not_regular());
  if (like) take_ownership(file.get(), *like);
  if (auto done = write_all(file.get(), bytes); !done) return done;
  if (auto synced = sync_fd(file.get()); !synced) return synced;
  return file.close();
}

// "<name>.<pid>.tmp" with a non-empty name: the pid, else nothing.
std::optional<pid_t> temp_owner(std::string_view name) {
  constexpr std::string_view SUFFIX = ".tmp";
  if (!name.ends_with(SUFFIX)) return std::nullopt;
  name.remove_suffix(SUFFIX.size());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view digits = name.substr(dot + 1);
  if (digits.empty() || digits.size() > 9 ||
      !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  pid_t pid = 0;
  for (const char c : digits)
    pid = pid * 10 + (c - '0');
  if (pid <= 0) return std::nullopt;
  return pid;
}

bool process_alive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// The table's record of a format word, none for any other word.
const tintra::format::Format* known(std::string_view format) {
  if (!tintra::format::is_format_word(format)) return nullptr;
  return &tintra::format::by_name(format);
}

}  // namespace

std::expected<std::string, FsError> read_file(std::string_view path, std::size_t limit) {
  struct stat st {};
  const auto opened = open_regular(path, st);
  if (!opened) return std::unexpected(opened.error());
  const Fd& guard = *opened;
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > limit) {
    return std::unexpected(system_error(EFBIG));
  }
  std::string out;
  // Room for the whole file at once: grown in steps, the string would pass through copies of up
  // to twice its size.
  out.reserve(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(guard.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error(errno));
    }
    if (n == 0) return out;
    // A file that grows while it is read is bounded all the same.
    if (static_cast<std::size_t>(n) > limit - out.size()) {
      return std::unexpected(system_error(EFBIG));
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

std::expected<void, FsError> check_readable(std::string_view path) {
  struct stat st {};
  if (const auto opened = open_regular(path, st); !opened) return std::unexpected(opened.error());
  return {};
}

std::string read_failure(std::string_view path, const FsError& error) {
  if (error.kind == NOT_REGULAR) return fmt::format("not a regular file: {}", path);
  return fmt::format("{}: {}", path, error.message);
}

std::string temp_path(std::string_view target) {
  return std::string(target) + "." + std::to_string(::getpid()) + ".tmp";
}

std::expected<void, FsError> atomic_replace(std::string_view target, std::string_view bytes,
                                            const std::optional<Ownership>& like) {
  const auto owned = c_path(target);
  if (!owned) return std::unexpected(owned.error());
  remove_stale_temps(dir_of(*owned));
  const std::string temp = temp_path(*owned);
  auto done = write_temp(temp, bytes, like);
  if (done) done = commit_file(temp, *owned);
  if (!done) ::unlink(temp.c_str());
  return done;
}

std::expected<void, FsError> rewrite_file(std::string_view path, std::string_view bytes) {
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  // The file a link names is replaced, not the link: a configuration kept elsewhere and linked
  // into place stays linked.
  char* resolved = ::realpath(owned->c_str(), nullptr);
  if (resolved == nullptr) return std::unexpected(system_error(errno));
  const std::string real(resolved);
  std::free(resolved);
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) return std::unexpected(system_error(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
  // A read-only file stays refused, as an in-place write would refuse it.
  if (::access(real.c_str(), W_OK) != 0) return std::unexpected(system_error(errno));
  return atomic_replace(real, bytes, Ownership{st.st_mode, st.st_uid, st.st_gid});
}

std::expected<void, FsError> create_file(std::string_view path, std::string_view bytes) {
  return open_and_write(path, O_WRONLY | O_CREAT | O_TRUNC, bytes);
}

std::expected<void, FsError> create_unlinked_file(std::string_view path, std::string_view bytes) {
  return open_and_write(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, bytes);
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

void remove_stale_temps(std::string_view dir) {
  const auto owned = c_path(dir);
  if (!owned) return;
  const auto fd = open_path(*owned, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (!fd) return;
  DIR* stream = ::fdopendir(*fd);
  if (stream == nullptr) {
    ::close(*fd);
    return;
  }
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(stream)) {
    const auto pid = temp_owner(entry->d_name);
    if (!pid || process_alive(*pid)) continue;
    struct stat st {};
    // Never a link, a directory or another user's file: only what a write of ours leaves.
    if (::fstatat(::dirfd(stream), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != me) {
      continue;
    }
    static_cast<void>(::unlinkat(::dirfd(stream), entry->d_name, 0));
  }
  ::closedir(stream);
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
  const auto bytes = read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  // The writer splices values into the bytes as they are, so foreign bytes survive; an unchanged
  // file is not written at all, its modification time included.
  const std::string updated = record->write_text(*bytes, to_slots(colours));
  if (updated == *bytes) return {};
  return rewrite_file(path, updated);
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
  const auto bytes = read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  const std::string updated = tintra::format::insert_missing(format, *bytes, to_slots(colours));
  if (updated == *bytes) return std::vector<std::string>{};
  if (auto written = rewrite_file(path, updated); !written) {
    return std::unexpected(written.error());
  }
  const core::SlotMap before = record->read_text(read_text_lossy(*bytes));
  const core::SlotMap after = record->read_text(read_text_lossy(updated));
  std::vector<std::string> gained;
  for (const std::string_view name : core::SLOT_NAMES) {
    if (!before.contains(name) && after.contains(name)) gained.emplace_back(name);
  }
  return gained;
}

}  // namespace tintra::library::backend
