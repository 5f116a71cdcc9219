#include "library/files/ownership.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>

#include "library/files/descriptors.hpp"

namespace tintra::library::backend::files {

using format::FsError;
using format::system_error;

namespace {

constexpr std::string_view ACCESS_ACL = "system.posix_acl_access";
constexpr std::string_view DEFAULT_ACL = "system.posix_acl_default";

// The stored form of an ACL: a 4-byte version, then entries of a 2-byte tag, 2-byte permissions
// and a 4-byte id, all little-endian.
constexpr std::size_t ACL_HEADER = 4, ACL_ENTRY = 8;
constexpr unsigned USER_OBJ = 0x01, USER = 0x02, GROUP_OBJ = 0x04, GROUP = 0x08, MASK = 0x10,
                   OTHER = 0x20;

unsigned u16_at(std::string_view acl, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(acl[at]) |
                               static_cast<unsigned char>(acl[at + 1]) << 8);
}

// Each entry's tag, permissions and where its permissions are stored, in the stored order.
template <class Each>
void each_entry(std::string_view acl, Each each) {
  for (std::size_t at = ACL_HEADER; at + ACL_ENTRY <= acl.size(); at += ACL_ENTRY) {
    each(u16_at(acl, at), u16_at(acl, at + 2) & 07u, at + 2);
  }
}

// The attributes a replacing file carries over: the access ACL, which is the file's permissions,
// and the user's own `user.` attributes. Others belong to the system (security labels, which the
// system gives a new file itself) or need privileges.
bool carried(std::string_view name) {
  return name == ACCESS_ACL || name.starts_with("user.");
}

// The group's access in a mode for an access ACL that cannot be carried over: the owning group's
// own entry within the mask. With an ACL the mode's group bits are the mask, which may grant the
// group more (a named user's write access, say) than it has. The mode's own group bits stay a
// bound: a copy that shuts its group out keeps it out.
mode_t group_bits_without_acl(mode_t mode, std::string_view acl) {
  unsigned group = 0, mask = 07;
  each_entry(acl, [&](unsigned tag, unsigned perm, std::size_t) {
    if (tag == GROUP_OBJ) group = perm;
    if (tag == MASK) mask = perm;
  });
  const unsigned bound = (static_cast<unsigned>(mode) >> 3) & 07u;
  return static_cast<mode_t>((mode & ~mode_t{070}) | ((group & mask & bound) << 3));
}

// What the system makes of a directory's default ACL for a file created there with `mode`: the
// owner's, the mask's (without a mask the owning group's) and the others' entries within the
// mode's bits for them, the mode those three entries give, and the access ACL unless it holds no
// more than the owner's, the owning group's and the others' entries. None for an ACL not in its
// stored form.
struct Inherited {
  mode_t mode;
  std::optional<std::string> acl;
};

std::optional<Inherited> inherited(std::string acl, mode_t mode) {
  if (acl.size() < ACL_HEADER || (acl.size() - ACL_HEADER) % ACL_ENTRY != 0) return std::nullopt;
  std::optional<std::size_t> owner, group, mask, others;
  bool extended = false;
  each_entry(acl, [&](unsigned tag, unsigned, std::size_t perm_at) {
    if (tag == USER_OBJ) owner = perm_at;
    if (tag == GROUP_OBJ) group = perm_at;
    if (tag == MASK) mask = perm_at;
    if (tag == OTHER) others = perm_at;
    extended = extended || tag == USER || tag == GROUP || tag == MASK;
  });
  if (!owner || !group || !others) return std::nullopt;
  const auto within = [&](std::size_t perm_at, unsigned shift) {
    const unsigned perm = u16_at(acl, perm_at) & 07u & (static_cast<unsigned>(mode) >> shift);
    acl[perm_at] = static_cast<char>(perm);
    acl[perm_at + 1] = 0;
    return perm << shift;
  };
  const unsigned bits = within(*owner, 6) | within(mask ? *mask : *group, 3) | within(*others, 0);
  return Inherited{static_cast<mode_t>(bits),
                   extended ? std::optional(std::move(acl)) : std::nullopt};
}

// Where a file's attributes and mode are read and changed: the file opened for reading, or a file
// the process may not read through its descriptor's name under /proc (the attribute calls and
// `fchmod` take no bare O_PATH descriptor).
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
  int set(const char* name, const std::string& value) const {
    return proc.empty() ? ::fsetxattr(fd, name, value.data(), value.size(), 0)
                        : ::setxattr(proc.c_str(), name, value.data(), value.size(), 0);
  }
  int remove(const char* name) const {
    return proc.empty() ? ::fremovexattr(fd, name) : ::removexattr(proc.c_str(), name);
  }
  int chmod(mode_t mode) const {
    return proc.empty() ? ::fchmod(fd, mode) : ::chmod(proc.c_str(), mode);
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

// The attributes of an open file or directory, through /proc where the descriptor is a bare
// O_PATH one.
AttributeSource source_of(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  const bool bare = flags >= 0 && (flags & O_PATH) != 0;
  return AttributeSource{fd, bare ? fmt::format("/proc/self/fd/{}", fd) : std::string()};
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

// The file's access ACL removed; a file without one, or a file system without ACLs, is fine.
void drop_access_acl(int fd) {
  static_cast<void>(::fremovexattr(fd, std::string(ACCESS_ACL).c_str()));
}

// The process's umask, read without changing it (the kernel shows it since Linux 4.7); else set
// and set back, which a process creating files on another thread at that moment could notice.
mode_t process_umask() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[4096];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    const std::string_view status(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    constexpr std::string_view KEY = "\nUmask:\t";
    if (const std::size_t at = status.find(KEY); at != std::string_view::npos) {
      mode_t mask = 0;
      for (std::size_t i = at + KEY.size(); i < status.size(); ++i) {
        if (status[i] < '0' || status[i] > '7') return mask & 0777;
        mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(status[i] - '0'));
      }
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// The directory's default ACL as stored, or none.
std::optional<std::string> default_acl(int dir) {
  const AttributeSource source = source_of(dir);
  const std::string name(DEFAULT_ACL);
  return sized([&](char* into, std::size_t size) { return source.get(name.c_str(), into, size); });
}

const Attribute* find_attribute(const std::vector<Attribute>& attributes, std::string_view name) {
  const auto found = std::ranges::find(attributes, name, &Attribute::name);
  return found == attributes.end() ? nullptr : &*found;
}

// The access ACL of a look at a file, as stored; none without one.
const std::string* access_acl(const Ownership& look) {
  const Attribute* acl = find_attribute(look.attributes, ACCESS_ACL);
  return acl == nullptr ? nullptr : &acl->value;
}

// Whether two looks at a file show the same access: its mode and its access ACL.
bool same_access(const Ownership& one, const Ownership& other) {
  const std::string* acl = access_acl(one);
  const std::string* other_acl = access_acl(other);
  return (one.mode & 07777) == (other.mode & 07777) &&
         (acl == nullptr ? other_acl == nullptr : other_acl != nullptr && *acl == *other_acl);
}

}  // namespace

std::expected<void, FsError> narrow(int fd, const Ownership& was, const Ownership& now) {
  if (same_access(was, now)) return {};
  const AttributeSource file = source_of(fd);
  // Every step is tried whatever the one before gave; the first failure is the one reported.
  std::optional<FsError> failure;
  const auto failed = [&] {
    if (!failure) failure = system_error(errno);
  };
  // Only the owner's: with an access ACL this also empties its mask, so that no named entry
  // grants anything while the ACL still stands, or where it cannot be taken away.
  // Whether the file is its owner's alone then.
  const auto owners_alone = [&](mode_t lost) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      failed();
      return false;
    }
    const mode_t mode = st.st_mode & 07700 & ~lost;
    if (mode == (st.st_mode & 07777)) return true;
    if (file.chmod(mode) == 0) return true;
    failed();
    return false;
  };
  // An ACL taken away while the mask still grants something would let a user its own entry
  // shuts out in through the others' bits: it goes only from a file its owner's alone. A file
  // system without ACLs has none to take away.
  if (owners_alone(0) && file.remove(std::string(ACCESS_ACL).c_str()) != 0 && errno != ENODATA &&
      errno != ENOTSUP) {
    failed();
  }
  // What the source's owner lost since the last look; asked whatever came before, so that a first
  // step that failed is tried once more.
  owners_alone(static_cast<mode_t>(was.mode & ~now.mode & 07700));
  if (failure) return std::unexpected(std::move(*failure));
  return {};
}

std::vector<Attribute> carried_attributes(int fd) {
  return attributes_of(source_of(fd));
}

Ownership kept_from(int dir, const std::string& name, const struct stat& st) {
  return Ownership{st.st_mode, st.st_uid, st.st_gid, carried_attributes(dir, name, st)};
}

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
// own groups. A set-id bit is kept only with the owner or group it stands for, also on a copy,
// which is not given away: root's copy of a user's set-user-ID program must not run as root.
// Called once the bytes are written, since a write by an unprivileged process clears the set-id
// bits too.
std::optional<OwnerChange> take_over(int fd, const Ownership& like) {
  const uid_t uid = like.uid ? static_cast<uid_t>(*like.uid) : static_cast<uid_t>(-1);
  const gid_t gid = like.gid ? static_cast<gid_t>(*like.gid) : static_cast<gid_t>(-1);
  if (like.give_away && (like.uid || like.gid) && ::fchown(fd, uid, gid) != 0 && like.gid) {
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), gid));
  }
  auto mode = static_cast<mode_t>(like.mode & 07777);
  std::optional<OwnerChange> change;
  if (struct stat st{}; ::fstat(fd, &st) == 0) {
    const bool owner_kept = like.uid ? st.st_uid == *like.uid : like.give_away;
    const bool group_kept = like.gid ? st.st_gid == *like.gid : like.give_away;
    if (!owner_kept) mode &= ~mode_t{S_ISUID};
    if (!group_kept) mode &= ~mode_t{S_ISGID};
    if (like.give_away && (like.uid || like.gid) && (!owner_kept || !group_kept)) {
      change = OwnerChange{like.uid.value_or(st.st_uid), static_cast<unsigned>(st.st_uid),
                           like.gid.value_or(st.st_gid), static_cast<unsigned>(st.st_gid),
                           static_cast<unsigned>((like.mode & ~mode) & 06000)};
    }
  }
  // An ACL inherited from the directory would keep its named entries under the new mode's group
  // bits: a reader of the directory's choosing could read a file its owner kept private. A file
  // given another's access a second time (its owner changed it meanwhile) loses what it was given
  // first and that file no longer has.
  drop_access_acl(fd);
  for (const Attribute& attribute : attributes_of(source_of(fd))) {
    if (find_attribute(like.attributes, attribute.name) == nullptr)
      static_cast<void>(::fremovexattr(fd, attribute.name.c_str()));
  }
  for (const Attribute& attribute : like.attributes) {
    const bool set = ::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(),
                                 attribute.value.size(), 0) == 0;
    if (!set && attribute.name == ACCESS_ACL) mode = group_bits_without_acl(mode, attribute.value);
  }
  static_cast<void>(::fchmod(fd, mode));
  return change;
}

void settle_new(int fd, int dir) {
  const auto from_dir = default_acl(dir);
  const auto given = from_dir ? inherited(*from_dir, 0666) : std::nullopt;
  if (!given) {
    drop_access_acl(fd);
    static_cast<void>(::fchmod(fd, 0666 & ~process_umask()));
    return;
  }
  mode_t mode = given->mode;
  const std::string name(ACCESS_ACL);
  if (!given->acl) {
    drop_access_acl(fd);
  } else if (::fsetxattr(fd, name.c_str(), given->acl->data(), given->acl->size(), 0) != 0) {
    drop_access_acl(fd);
    mode = group_bits_without_acl(mode, *given->acl);
  }
  static_cast<void>(::fchmod(fd, mode));
}

}  // namespace tintra::library::backend::files

namespace tintra::library::backend {
namespace {

// The name the system's database gives a user or group id (`getpwuid_r`, `getgrgid_r`), else
// the number.
template <class Entry, class Id>
std::string name_or_number(unsigned id, int (*lookup)(Id, Entry*, char*, std::size_t, Entry**),
                           char* Entry::*name) {
  char buffer[4096];
  Entry entry{};
  Entry* found = nullptr;
  if (lookup(static_cast<Id>(id), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->*name;
  }
  return std::to_string(id);
}

// A user or group by name, else by number.
std::string user_name(unsigned uid) {
  return name_or_number(uid, ::getpwuid_r, &passwd::pw_name);
}

std::string group_name(unsigned gid) {
  return name_or_number(gid, ::getgrgid_r, &group::gr_name);
}

}  // namespace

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

}  // namespace tintra::library::backend
