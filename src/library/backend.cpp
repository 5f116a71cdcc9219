#include "library/backend.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <atomic>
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

// ---- What a replacing file takes over

constexpr std::string_view ACCESS_ACL = "system.posix_acl_access";

// The attributes a replacing file carries over: the access ACL, which is the file's permissions,
// and the user's own `user.` attributes. Others belong to the system (security labels, which the
// system gives a new file itself) or need privileges.
bool carried(std::string_view name) {
  return name == ACCESS_ACL || name.starts_with("user.");
}

// The group's access in a mode for an access ACL that cannot be carried over: the owning group's
// own entry within the mask. With an ACL the mode's group bits are the mask, which may grant the
// group more (a named user's write access, say) than it has.
mode_t group_bits_without_acl(mode_t mode, std::string_view acl) {
  // The stored form: a 4-byte version, then entries of a 2-byte tag, 2-byte permissions and a
  // 4-byte id, all little-endian.
  constexpr std::uint16_t GROUP_OBJ = 0x04, MASK = 0x10;
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(acl[at]) |
                                 static_cast<unsigned char>(acl[at + 1]) << 8);
  };
  unsigned group = 0, mask = 07;
  for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
    if (u16(at) == GROUP_OBJ) group = u16(at + 2) & 07;
    if (u16(at) == MASK) mask = u16(at + 2) & 07;
  }
  return static_cast<mode_t>((mode & ~mode_t{070}) | ((group & mask) << 3));
}

// Where a file's attributes are read: the file opened for reading, or a file the process may not
// read through its descriptor's name under /proc (the attribute calls take no bare O_PATH
// descriptor).
struct AttributeSource {
  int fd;
  std::string proc;
  ssize_t list(char* into, std::size_t size) const {
    return proc.empty() ? ::flistxattr(fd, into, size) : ::listxattr(proc.c_str(), into, size);
  }
  ssize_t get(const char* name, char* into, std::size_t size) const {
    return proc.empty() ? ::fgetxattr(fd, name, into, size)
                        : ::getxattr(proc.c_str(), name, into, size);
  }
};

// A list of a size asked for first; the list may grow in between, and is then asked for again.
template <class Call>
std::optional<std::string> sized(Call call) {
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    const ssize_t got = call(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return out;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  return std::nullopt;
}

std::vector<Attribute> attributes_of(const AttributeSource& source) {
  std::vector<Attribute> out;
  const auto names = sized([&](char* into, std::size_t size) { return source.list(into, size); });
  if (!names) return out;
  for (std::size_t at = 0; at < names->size();) {
    const std::size_t end = names->find('\0', at);
    const std::string name = names->substr(at, end - at);
    at = end == std::string::npos ? names->size() : end + 1;
    if (!carried(name)) continue;
    auto value =
        sized([&](char* into, std::size_t size) { return source.get(name.c_str(), into, size); });
    if (value) out.push_back(Attribute{name, std::move(*value)});
  }
  return out;
}

// The carried attributes of the file at `name` in the directory, when it is still the file
// `st` describes; none where the file system keeps none.
std::vector<Attribute> carried_attributes(int dir, const std::string& name, const struct stat& st) {
  const auto open_as = [&](int mode) {
    int fd;
    do {
      fd = ::openat(dir, name.c_str(), mode | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
  };
  bool readable = true;
  int fd = open_as(O_RDONLY);
  if (fd < 0) {
    readable = false;
    fd = open_as(O_PATH);
  }
  if (fd < 0) return {};
  const Fd guard(fd);
  struct stat now {};
  if (::fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) return {};
  return attributes_of(
      AttributeSource{fd, readable ? std::string() : fmt::format("/proc/self/fd/{}", fd)});
}

// Owner and group first, as changing them clears the set-id bits; then the attributes, as setting
// an ACL may clear the set-group-ID bit; then the mode, which with an ACL carried over matches
// it. Owner and group are best effort: only root may give a file away, and a user may pick only
// own groups. A set-id bit is kept only with the owner or group it stands for. Called once the
// bytes are written, since a write by an unprivileged process clears the set-id bits too.
std::optional<OwnerChange> take_over(int fd, const Ownership& like) {
  const uid_t uid = like.uid ? static_cast<uid_t>(*like.uid) : static_cast<uid_t>(-1);
  const gid_t gid = like.gid ? static_cast<gid_t>(*like.gid) : static_cast<gid_t>(-1);
  if ((like.uid || like.gid) && ::fchown(fd, uid, gid) != 0 && like.gid) {
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), gid));
  }
  auto mode = static_cast<mode_t>(like.mode & 07777);
  std::optional<OwnerChange> change;
  if (struct stat st{}; (like.uid || like.gid) && ::fstat(fd, &st) == 0) {
    const bool owner_kept = !like.uid || st.st_uid == *like.uid;
    const bool group_kept = !like.gid || st.st_gid == *like.gid;
    if (!owner_kept) mode &= ~mode_t{S_ISUID};
    if (!group_kept) mode &= ~mode_t{S_ISGID};
    if (!owner_kept || !group_kept) {
      change = OwnerChange{like.uid.value_or(st.st_uid), static_cast<unsigned>(st.st_uid),
                           like.gid.value_or(st.st_gid), static_cast<unsigned>(st.st_gid),
                           static_cast<unsigned>((like.mode & ~mode) & 06000)};
    }
  }
  for (const Attribute& attribute : like.attributes) {
    const bool set = ::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(),
                                 attribute.value.size(), 0) == 0;
    if (!set && attribute.name == ACCESS_ACL) mode = group_bits_without_acl(mode, attribute.value);
  }
  static_cast<void>(::fchmod(fd, mode));
  return change;
}

// A user or group by name, else by number.
std::string user_name(unsigned uid) {
  char buffer[4096];
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer, sizeof buffer, &found) == 0 &&
      found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

std::string group_name(unsigned gid) {
  char buffer[4096];
  group entry{};
  group* found = nullptr;
  if (::getgrgid_r(static_cast<gid_t>(gid), &entry, buffer, sizeof buffer, &found) == 0 &&
      found != nullptr) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

// ---- The live temporary files, removed when a signal ends the process

// The signals that end the process by default when asked from outside.
constexpr std::array<int, 3> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP};

// A temporary file being written: a name in a directory still open, or a path (AT_FDCWD). Only
// the flag is atomic, as the handler reads it; the place is written while the flag is down.
struct LiveSlot {
  std::atomic<bool> set{false};
  int dir = AT_FDCWD;
  char name[PATH_MAX + 1] = {};
};

// One write may run inside another: an exported Ghostty theme file is coloured in its temporary
// file by a rewrite of its own. Deeper writes are counted but not recorded.
std::array<LiveSlot, 2> live_slots;
std::size_t live_depth = 0;
std::array<struct sigaction, ENDING_SIGNALS.size()> previous_actions{};
std::array<bool, ENDING_SIGNALS.size()> handled{};

// Only async-signal-safe calls: the files go, then the signal is raised again under the action
// that stood before, which ends the process as the sender meant (the terminal session's own
// handler, or the default).
extern "C" void remove_live_temps(int signal) {
  for (LiveSlot& slot : live_slots) {
    if (slot.set.exchange(false)) static_cast<void>(::unlinkat(slot.dir, slot.name, 0));
  }
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    if (ENDING_SIGNALS[i] == signal) ::sigaction(signal, &previous_actions[i], nullptr);
  }
  ::raise(signal);
}

// The ending signals held back while a temporary file is made and recorded, so that none
// falls between the two, nor while the record changes.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : ENDING_SIGNALS)
      sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// Catches the ending signals that the process does not ignore.
void catch_ending_signals() {
  struct sigaction action {};
  action.sa_handler = remove_live_temps;
  sigemptyset(&action.sa_mask);
  // Not deferred: the signal raised again inside the handler reaches the earlier action at once.
  action.sa_flags = SA_NODEFER | SA_RESTART;
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    struct sigaction current {};
    if (::sigaction(ENDING_SIGNALS[i], nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    handled[i] = ::sigaction(ENDING_SIGNALS[i], &action, &previous_actions[i]) == 0;
  }
}

// The actions that stood before come back, unless someone has put another in place of ours.
void release_ending_signals() {
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    if (!std::exchange(handled[i], false)) continue;
    struct sigaction current {};
    if (::sigaction(ENDING_SIGNALS[i], nullptr, &current) == 0 &&
        !(current.sa_flags & SA_SIGINFO) && current.sa_handler == remove_live_temps) {
      ::sigaction(ENDING_SIGNALS[i], &previous_actions[i], nullptr);
    }
  }
}

// Records a temporary file just made, inside any recorded before (`forget_temp` undoes the last).
void remember_temp(int dir, std::string_view name) {
  const EndingSignalsHeld held;
  if (live_depth == 0) catch_ending_signals();
  const std::size_t depth = live_depth++;
  if (depth >= live_slots.size() || name.size() > PATH_MAX) return;
  LiveSlot& slot = live_slots[depth];
  std::copy(name.begin(), name.end(), slot.name);
  slot.name[name.size()] = '\0';
  slot.dir = dir;
  slot.set = true;
}

// The last temporary file recorded is gone or renamed.
void forget_temp() {
  const EndingSignalsHeld held;
  if (live_depth == 0) return;
  const std::size_t depth = --live_depth;
  if (depth < live_slots.size()) live_slots[depth].set = false;
  if (live_depth == 0) release_ending_signals();
}

// Forgets the temporary file that `create_temp` recorded, on every way out of a write.
struct LiveTemp {
  LiveTemp() = default;
  LiveTemp(const LiveTemp&) = delete;
  LiveTemp& operator=(const LiveTemp&) = delete;
  ~LiveTemp() { forget_temp(); }
};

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
// The file made is recorded as live from the moment it exists, until `forget_temp`.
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

// The temporary name of a file: its stem, ".", the process id, ".tmp".
std::string temp_name(std::string_view name) {
  return fmt::format("{}.{}{}", temp_stem(name), ::getpid(), TEMP_SUFFIX);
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

// Writes the bytes to a new temporary file in the directory and renames it onto `name`. With
// `still`, the file at the name must be that file right before the rename, or nothing is written.
// The new file, or the failure; the temporary file never outlives a failure, nor a signal that
// ends the process.
std::expected<Replaced, FsError> replace_in(const OpenDir& dir, const std::string& name,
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
  const LiveTemp live;
  const auto fail = [&](FsError error) {
    static_cast<void>(::unlinkat(dir.fd.get(), temp.c_str(), 0));
    return std::unexpected(std::move(error));
  };
  if (auto done = write_all(file->get(), bytes); !done) return fail(done.error());
  const std::optional<OwnerChange> change = like ? take_over(file->get(), *like) : std::nullopt;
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
  return Replaced{id_of(*written), change};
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
std::expected<Replaced, FsError> rewrite_resolved(std::string_view path, std::string_view bytes,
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
  const Ownership like{st->st_mode, st->st_uid, st->st_gid,
                       carried_attributes(dir->fd.get(), place->second, *st)};
  return replace_in(*dir, place->second, bytes, like, id_of(*st), path);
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
  const std::size_t slash = target.rfind('/');
  const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(target.substr(0, name)) + temp_name(target.substr(name));
}

std::string owner_change_line(std::string_view path, const OwnerChange& change) {
  const bool owner = change.old_uid != change.new_uid;
  const bool group = change.old_gid != change.new_gid;
  std::string line;
  if (owner && group) {
    line = fmt::format(
        "{}: owner {} and group {} could not be kept - the file now belongs to {} "
        "and group {}",
        path, user_name(change.old_uid), group_name(change.old_gid), user_name(change.new_uid),
        group_name(change.new_gid));
  } else if (owner) {
    line = fmt::format("{}: owner {} could not be kept - the file now belongs to {}", path,
                       user_name(change.old_uid), user_name(change.new_uid));
  } else {
    line = fmt::format("{}: group {} could not be kept - the file now belongs to group {}", path,
                       group_name(change.old_gid), group_name(change.new_gid));
  }
  const bool uid_bit = (change.dropped_bits & S_ISUID) != 0;
  const bool gid_bit = (change.dropped_bits & S_ISGID) != 0;
  if (uid_bit && gid_bit) {
    line += ", without its set-user-ID and set-group-ID bits";
  } else if (uid_bit) {
    line += ", without its set-user-ID bit";
  } else if (gid_bit) {
    line += ", without its set-group-ID bit";
  }
  return line;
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

std::expected<Replaced, FsError> rewrite_same_file(std::string_view path, std::string_view bytes,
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
  {
    // The directory is closed on return: from now on the file is known by its path.
    const EndingSignalsHeld held;
    forget_temp();
    remember_temp(AT_FDCWD, *owned);
  }
  auto done = write_all(file->get(), bytes);
  if (done) done = file->close();
  if (!done) {
    static_cast<void>(::unlinkat(dir->fd.get(), place->second.c_str(), 0));
    forget_temp();
  }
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
  forget_temp();
  sync_dir(dir_of(*to));
  return {};
}

void discard_temp(std::string_view temp) {
  if (const auto owned = c_path(temp)) static_cast<void>(::unlink(owned->c_str()));
  forget_temp();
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
  return atomic_replace(to, *bytes, Ownership{.mode = mode});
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
