#include "library/files/temp_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>

#include "library/files/live_temps.hpp"

namespace tintra::library::backend::files {
namespace {

using format::FsError;
using format::system_error;

// The path of a name in the directory, for messages.
std::string inside(const OpenDir& dir, std::string_view name) {
  return dir.path == "/" ? "/" + std::string(name) : dir.path + "/" + std::string(name);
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

constexpr std::string_view TEMP_SUFFIX = ".tmp";
// The kernel never hands out a process id above 2^22, which has 7 digits.
constexpr long PID_LIMIT = 1L << 22;
constexpr std::size_t PID_DIGITS = 7;

// 64-bit FNV-1a: a hash that stays the same from run to run, as a leftover must be recognised
// by a later process.
std::uint64_t name_hash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

// What a file's temporary names hold before ".<pid>.tmp": the name itself when the longest such
// name fits within NAME_MAX, else the name's first bytes (whole UTF-8 characters), "~" and the
// hash of the whole name in 16 hex digits. The one rule for writing and recognising them.
std::string temp_stem(std::string_view name) {
  constexpr std::size_t ROOM = NAME_MAX - 1 - PID_DIGITS - TEMP_SUFFIX.size();
  if (name.size() <= ROOM) return std::string(name);
  std::size_t keep = ROOM - 1 - 16;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  return fmt::format("{}~{:016x}", name.substr(0, keep), name_hash(name));
}

// "<stem>.<pid>.tmp" as `temp_name` writes it, for the stem of a file, in some process: that
// pid, else nothing.
std::optional<pid_t> temp_owner(std::string_view entry, std::string_view stem) {
  if (!entry.starts_with(stem) || !entry.ends_with(TEMP_SUFFIX) ||
      entry.size() < stem.size() + 1 + TEMP_SUFFIX.size() + 1 || entry[stem.size()] != '.') {
    return std::nullopt;
  }
  const std::string_view digits =
      entry.substr(stem.size() + 1, entry.size() - stem.size() - 1 - TEMP_SUFFIX.size());
  if (digits.size() > PID_DIGITS || digits.front() == '0' ||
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

}  // namespace

std::string temp_name(std::string_view name) {
  return fmt::format("{}.{}{}", temp_stem(name), ::getpid(), TEMP_SUFFIX);
}

std::expected<Fd, FsError> create_temp(const OpenDir& dir, const std::string& temp, mode_t mode) {
  for (bool retried = false;; retried = true) {
    int fd;
    {
      const EndingSignalsHeld held;
      do {
        fd = ::openat(dir.fd.get(), temp.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
      } while (fd < 0 && errno == EINTR);
      if (fd >= 0) remember_temp(dir.fd.get(), temp);
    }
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

void remove_stale_in(const OpenDir& dir, std::string_view name) {
  const int fd = ::openat(dir.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    ::close(fd);
    return;
  }
  const std::string stem = temp_stem(name);
  while (const dirent* entry = ::readdir(stream)) {
    const auto pid = temp_owner(entry->d_name, stem);
    // Our own name is left to `create_temp`; a live process here may be writing still.
    if (!pid || *pid == ::getpid() || process_alive(*pid)) continue;
    if (stale_leftover(dir.fd.get(), entry->d_name)) {
      static_cast<void>(::unlinkat(dir.fd.get(), entry->d_name, 0));
    }
  }
  ::closedir(stream);
}

}  // namespace tintra::library::backend::files

namespace tintra::library::backend {

using namespace files;

std::string temp_path(std::string_view target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(target.substr(0, name)) + temp_name(target.substr(name));
}

}  // namespace tintra::library::backend
