#include "library/backend.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cerrno>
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

std::expected<void, FsError> open_and_write(std::string_view path, int flags,
                                            std::string_view bytes) {
  const auto fd = open_path(path, flags, 0666);
  if (!fd) return std::unexpected(fd.error());
  Fd file(*fd);
  if (auto done = write_all(file.get(), bytes); !done) return done;
  // A close can report a delayed write error; it is the last chance to hear of it.
  return file.close();
}

bool stat_mode(std::string_view path, mode_t& mode) {
  const auto owned = c_path(path);
  struct stat st {};
  if (!owned || ::stat(owned->c_str(), &st) != 0) return false;
  mode = st.st_mode;
  return true;
}

// The table's record of a format word, none for any other word.
const tintra::format::Format* known(std::string_view format) {
  if (!tintra::format::is_format_word(format)) return nullptr;
  return &tintra::format::by_name(format);
}

}  // namespace

std::expected<std::string, FsError> read_file(std::string_view path) {
  const auto fd = open_path(path, O_RDONLY);
  if (!fd) return std::unexpected(fd.error());
  const Fd guard(*fd);
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(guard.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error(errno));
    }
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

std::expected<void, FsError> rewrite_file(std::string_view path, std::string_view bytes) {
  return open_and_write(path, O_WRONLY | O_TRUNC, bytes);
}

std::expected<void, FsError> create_file(std::string_view path, std::string_view bytes) {
  return open_and_write(path, O_WRONLY | O_CREAT | O_TRUNC, bytes);
}

std::expected<void, FsError> create_unlinked_file(std::string_view path, std::string_view bytes) {
  return open_and_write(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, bytes);
}

std::expected<void, FsError> copy_file(std::string_view from, std::string_view to) {
  mode_t mode = 0;
  const bool has_mode = stat_mode(from, mode);
  const auto bytes = read_file(from);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto done = create_file(to, *bytes); !done) return done;
  if (has_mode) static_cast<void>(::chmod(std::string(to).c_str(), mode & 07777));
  return {};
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
