#include "library/files/temp_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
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
// The random part of a temporary name: 64 bits in hex.
constexpr std::size_t RANDOM_DIGITS = 16;
// Names found taken are passed over for another random part this many times at most: a name that
// is taken at all was planted there, and planting more than this is no accident either.
constexpr int NAME_TRIES = 4;
// The longest stem of "<stem>.<pid>.<random>.tmp" within NAME_MAX, and of "<stem>.<pid>.tmp", the
// form that runs of older versions wrote and left.
constexpr std::size_t STEM_ROOM =
    NAME_MAX - 1 - PID_DIGITS - 1 - RANDOM_DIGITS - TEMP_SUFFIX.size();
constexpr std::size_t OLD_STEM_ROOM = NAME_MAX - 1 - PID_DIGITS - TEMP_SUFFIX.size();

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

// What a file's temporary names hold before their process id: the name itself when the longest
// such name fits within NAME_MAX (a stem of at most `room` bytes), else the name's first bytes
// (whole UTF-8 characters), "~" and the hash of the whole name in 16 hex digits. The one rule for
// writing and recognising them.
std::string temp_stem(std::string_view name, std::size_t room) {
  if (name.size() <= room) return std::string(name);
  std::size_t keep = room - 1 - 16;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  return fmt::format("{}~{:016x}", name.substr(0, keep), name_hash(name));
}

// The stems of one file's temporary names, in the form written now and in the older form.
struct Stems {
  std::string now;
  std::string old;
};

// A process id as a temporary name writes it: decimal, without leading zeros, below the kernel's
// limit.
std::optional<pid_t> pid_in(std::string_view digits) {
  if (digits.empty() || digits.size() > PID_DIGITS || digits.front() == '0' ||
      !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  long pid = 0;
  for (const char c : digits)
    pid = pid * 10 + (c - '0');
  if (pid >= PID_LIMIT) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool is_random_part(std::string_view hex) {
  return hex.size() == RANDOM_DIGITS && std::ranges::all_of(hex, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The process id in a temporary name of the file: "<stem>.<pid>.<random>.tmp" as `temp_name`
// writes it, or "<stem>.<pid>.tmp" as older runs wrote it, each with its own stem; else nothing.
std::optional<pid_t> temp_owner(std::string_view entry, const Stems& stems) {
  if (!entry.ends_with(TEMP_SUFFIX)) return std::nullopt;
  entry.remove_suffix(TEMP_SUFFIX.size());
  const auto after = [&](const std::string& stem) -> std::optional<std::string_view> {
    if (entry.size() <= stem.size() || !entry.starts_with(stem) || entry[stem.size()] != '.') {
      return std::nullopt;
    }
    return entry.substr(stem.size() + 1);
  };
  if (const auto rest = after(stems.now)) {
    const std::size_t dot = rest->find('.');
    if (dot != std::string_view::npos && is_random_part(rest->substr(dot + 1))) {
      if (const auto pid = pid_in(rest->substr(0, dot))) return pid;
    }
  }
  if (const auto rest = after(stems.old)) return pid_in(*rest);
  return std::nullopt;
}

bool process_alive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Set by tests alone: the random parts of temporary names, drawn from the test's sequence.
std::uint64_t (*random_for_tests)() = nullptr;

// 64 bits that no earlier run has any reason to have drawn. Before the system's random pool is
// ready, the clock and a count serve: they too differ from run to run, and a name taken all the
// same is passed over.
std::uint64_t random_part() {
  if (random_for_tests != nullptr) return random_for_tests();
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) {
    return value;
  }
  static std::uint64_t count = 0;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return name_hash(fmt::format("{}.{}.{}", now.tv_sec, now.tv_nsec, ++count));
}

}  // namespace

std::string temp_name(std::string_view name) {
  return fmt::format("{}.{}.{:016x}{}", temp_stem(name, STEM_ROOM), ::getpid(), random_part(),
                     TEMP_SUFFIX);
}

std::expected<Temp, FsError> create_temp(const OpenDir& dir, std::string_view name, mode_t mode) {
  std::string temp;
  for (int tries = 0; tries < NAME_TRIES; ++tries) {
    temp = temp_name(name);
    int fd;
    int err = 0;
    {
      const EndingSignalsHeld held;
      do {
        fd = ::openat(dir.fd.get(), temp.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
      } while (fd < 0 && errno == EINTR);
      if (fd >= 0) {
        remember_temp(dir.fd.get(), temp, fd);
      } else {
        err = errno;
      }
    }
    if (fd >= 0) return Temp{Fd(fd), std::move(temp)};
    if (err != EEXIST) return std::unexpected(system_error(err));
  }
  return std::unexpected(FsError{
      std::errc::file_exists, fmt::format("cannot create temporary file {}: {}", inside(dir, temp),
                                          system_error(EEXIST).message)});
}

void remove_stale_in(const OpenDir& dir, std::string_view name) {
  const int fd = ::openat(dir.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    ::close(fd);
    return;
  }
  const Stems stems{temp_stem(name, STEM_ROOM), temp_stem(name, OLD_STEM_ROOM)};
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(stream)) {
    const auto pid = temp_owner(entry->d_name, stems);
    // A live process here may be writing still. This process's own id names a dead earlier run
    // (ids start again in every container: a tintra that was its pid 1 left it), unless the file
    // is the one this process is writing.
    if (!pid || is_live_temp(entry->d_name) || (*pid != self && process_alive(*pid))) continue;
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

void temp_random_for_tests(std::uint64_t (*draw)()) {
  random_for_tests = draw;
}

}  // namespace tintra::library::backend
