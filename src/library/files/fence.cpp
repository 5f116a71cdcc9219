#include "library/files/fence.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "library/backend.hpp"
#include "library/detect/paths.hpp"
#include "library/files/mount_table.hpp"

// The fence: "/etc" is known by its device and inode, never by its name, so that a link to it, a
// bind mount of it or any other path that leads there is known as well; a part of it mounted
// elsewhere, and every other mount of a file system mounted inside it, by the mount point's, which
// the mount table names; an overlay on it by its layers too, whose writes show through it.
namespace tintra::library::backend::files {
namespace {

using format::FsError;
using format::system_error;

constexpr std::string_view REFUSAL = "refusing to write system path: ";

// The directory a test fences besides "/etc", as resolved when it was named.
std::optional<std::string> test_fence;

// The refusal of every write by root when the fence cannot be told.
FsError unknown_fence(std::string_view why) {
  return FsError{std::errc::permission_denied, fmt::format("refusing to write: {}", why)};
}

// The identity of the directory at a path, links followed.
std::optional<FileId> id_at(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return id_of(st);
}

// The directories fenced, before the mount table leads to others.
std::vector<std::string> fenced_dirs() {
  std::vector<std::string> dirs{std::string(FENCED_DIR)};
  if (test_fence) dirs.push_back(*test_fence);
  return dirs;
}

// The fence as last worked out, and what tells whether it still holds: the mount table's file,
// kept open, which poll(2) flags once the table has changed since the file was opened; the mount
// namespace that file shows, as a process may enter another (unshare(2)) with it still open; the
// process that polls it, as a forked child shares the open file and a poll by either clears the
// flag for both; and the user, as what a path's identity tells depends on who asks. The fenced
// directories are asked for their identities again each time: one may be replaced without a
// mount.
struct Known {
  Fd table;
  FileId mount_namespace;
  pid_t pid = 0;
  uid_t user = 0;
  std::shared_ptr<const Fences> fences;
};

std::mutex known_lock;
std::optional<Known> known;

// Whether the fence known still holds in the mount namespace `space`.
bool still_holds(const Known& known, const FileId& space) {
  if (known.pid != ::getpid() || known.user != ::geteuid() || !(known.mount_namespace == space)) {
    return false;
  }
  // Any event, or a poll that fails, is taken for a change.
  pollfd table{known.table.get(), POLLPRI, 0};
  if (::poll(&table, 1, 0) != 0) return false;
  return std::ranges::all_of(known.fences->dirs,
                             [](const auto& dir) { return id_at(dir.first) == dir.second; });
}

// The mount table's text, and its file left open.
struct Table {
  Fd file;
  std::string text;
};

std::expected<Table, FsError> read_table() {
  struct stat st {};
  auto file = open_regular("/proc/self/mountinfo", st);
  if (!file) return std::unexpected(file.error());
  auto read = read_open(file->get(), CONFIG_FILE_LIMIT);
  if (!read) return std::unexpected(read.error());
  return Table{std::move(*file), std::move(read->bytes)};
}

// What the fence knows now: as worked out before while that still holds, else afresh, as mounts
// change while the program runs. Without the mount table only the fenced directories themselves
// are known, not where else they show: root, who could write there, is refused everything;
// anyone else cannot write the system's directories anyway. Nothing is kept where the mount
// namespace cannot be told, as nothing would tell when to work it out again.
std::shared_ptr<const Fences> fenced_ids() {
  const std::lock_guard lock(known_lock);
  const auto space = id_at("/proc/self/ns/mnt");
  if (known && space && still_holds(*known, *space)) return known->fences;
  known.reset();
  auto table = read_table();
  if (!table) {
    Fences out = fences_of(MountTable(""), fenced_dirs(), id_at);
    out.unknown = fmt::format("cannot read the mount table ({}) to tell where {} is mounted",
                              table.error().message, FENCED_DIR);
    return std::make_shared<const Fences>(std::move(out));
  }
  auto fences =
      std::make_shared<const Fences>(fences_of(MountTable(table->text), fenced_dirs(), id_at));
  if (space) known = Known{std::move(table->file), *space, ::getpid(), ::geteuid(), fences};
  return fences;
}

// The refusal of root's writes when the fence cannot be told.
std::optional<FsError> unknown_to_root(const Fences& fences) {
  if (!fences.unknown || ::geteuid() != 0) return std::nullopt;
  return unknown_fence(*fences.unknown);
}

// Whether the open directory is one of the fenced ones.
std::expected<bool, FsError> is_fenced(int fd, const Fences& fences) {
  const auto st = fd_stat(fd);
  if (!st) return std::unexpected(st.error());
  return fences.holds(id_of(*st));
}

// The longest leading part of the path that resolves, as resolved, and the names after it; a
// component that resolves to no directory ends the search with its errno (ENOTDIR, EEXIST for
// the whole path).
struct Existing {
  std::string real;
  std::vector<std::string> missing;
};

std::expected<Existing, int> existing_part(const std::string& path) {
  std::vector<std::string> missing;
  std::string at = path;
  for (;;) {
    const auto real = real_path(at);
    if (real) {
      struct stat st {};
      if (::stat(real->c_str(), &st) != 0) return std::unexpected(errno);
      if (!S_ISDIR(st.st_mode)) return std::unexpected(missing.empty() ? EEXIST : ENOTDIR);
      return Existing{*real, {missing.rbegin(), missing.rend()}};
    }
    if (real.error() != ENOENT) return std::unexpected(real.error());
    auto name = detect::file_name(at);
    auto up = detect::parent(at);
    // A missing ".." has no directory to make; the system's answer to it is ENOENT.
    if (!name || !up || up->empty()) return std::unexpected(ENOENT);
    missing.push_back(std::move(*name));
    at = std::move(*up);
  }
}

// Makes the directory `name` in `dir` unless it stands there, and opens it without following a
// link: a link or a file at the name is the system's "File exists", as a mkdir reports it.
std::expected<Fd, FsError> made_dir(int dir, const std::string& name) {
  if (::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) {
    return std::unexpected(system_error(errno));
  }
  const auto opened = open_dir_at(dir, name.c_str(), O_NOFOLLOW);
  if (!opened) {
    const int err = opened.error();
    return std::unexpected(system_error(err == ELOOP || err == ENOTDIR ? EEXIST : err));
  }
  return Fd(*opened);
}

}  // namespace

std::expected<std::string, int> real_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return std::unexpected(errno);
  return std::string(resolved.get());
}

FsError changed(std::string_view path, Writing writing) {
  return FsError{CHANGED, fmt::format("{} changed while {} - not written", path,
                                      writing == Writing::Push ? "pushing" : "writing")};
}

FsError refusal(std::string_view path) {
  return FsError{std::errc::permission_denied, fmt::format("{}{}", REFUSAL, path)};
}

namespace {

// What a test runs once the fence is worked out, right before a directory is walked to.
void (*before_walk_hook)(const std::string& dir) = nullptr;

// A directory opened along its path, and the identity of every directory on the way, the last
// one included.
struct Walk {
  OpenDir dir;
  std::vector<FileId> ids;
};

// Whether the fences hold any directory of the walk.
bool holds_any(const Fences& fences, const std::vector<FileId>& ids) {
  return std::ranges::any_of(ids, [&](const FileId& id) { return fences.holds(id); });
}

// `open_resolved_dir` against the fences given.
std::expected<Walk, FsError> open_fenced_dir(std::string dir, std::string_view shown,
                                             const Fences& fences) {
  const std::vector<std::string_view> parts = detect::components(dir);
  mode_t searchable = S_IXGRP | S_IXOTH;
  std::vector<FileId> ids;
  DirId last{};
  const auto check = [&](int fd) -> std::expected<void, FsError> {
    const auto st = fd_stat(fd);
    if (!st) return std::unexpected(st.error());
    ids.push_back(id_of(*st));
    last = dir_id(*st);
    searchable &= st->st_mode;
    return {};
  };
  const auto lost = [&](int err) {
    return err == ENOENT || err == ELOOP || err == ENOTDIR ? changed(shown) : system_error(err);
  };
  auto at = open_dir_at(AT_FDCWD, "/", parts.empty() ? 0 : O_PATH);
  if (!at) return std::unexpected(system_error(at.error()));
  Fd current(*at);
  if (auto checked = check(current.get()); !checked) return std::unexpected(checked.error());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int path_only = i + 1 < parts.size() ? O_PATH : 0;
    const std::string part(parts[i]);
    const auto next = open_dir_at(current.get(), part.c_str(), O_NOFOLLOW | path_only);
    if (!next) return std::unexpected(lost(next.error()));
    current = Fd(*next);
    if (auto checked = check(current.get()); !checked) return std::unexpected(checked.error());
  }
  const bool fenced = holds_any(fences, ids);
  return Walk{OpenDir{std::move(current), std::move(dir), fenced, searchable, last},
              std::move(ids)};
}

}  // namespace

std::expected<OpenDir, FsError> open_resolved_dir(std::string dir, std::string_view shown) {
  const auto fences = fenced_ids();
  if (auto unknown = unknown_to_root(*fences)) return std::unexpected(std::move(*unknown));
  if (before_walk_hook != nullptr) before_walk_hook(dir);
  auto walk = open_fenced_dir(std::move(dir), shown, *fences);
  if (!walk) return std::unexpected(walk.error());
  // A mount made while the walk ran (a view of a part of "/etc" put at a directory on the way)
  // shows in the mount table by now: the directories actually opened are held to the fence as it
  // stands after the walk. One mounted after the walk is no matter: the descriptor held leads
  // into the directory opened, not to what shows at its path since.
  const auto after = fenced_ids();
  if (after != fences) {
    if (auto unknown = unknown_to_root(*after)) return std::unexpected(std::move(*unknown));
    walk->dir.fenced = walk->dir.fenced || holds_any(*after, walk->ids);
  }
  return std::move(walk->dir);
}

std::expected<Target, FsError> fenced_target(std::string_view path) {
  auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  auto place = split_target(*owned);
  if (!place) return std::unexpected(system_error(EISDIR));
  const auto real = real_path(place->first);
  if (!real) return std::unexpected(system_error(real.error()));
  auto dir = open_resolved_dir(*real, path);
  if (!dir) return std::unexpected(dir.error());
  if (dir->fenced) return std::unexpected(refusal(path));
  dir->path = std::move(place->first);
  return Target{std::move(*owned), std::move(*dir), std::move(place->second)};
}

}  // namespace tintra::library::backend::files

namespace tintra::library::backend {

using namespace files;
using format::FsError;
using format::system_error;

bool is_refusal(const FsError& error) {
  return error.kind == std::errc::permission_denied && error.message.starts_with(REFUSAL);
}

void fence_also_for_tests(std::string_view dir) {
  const std::lock_guard lock(known_lock);
  known.reset();
  test_fence.reset();
  if (dir.empty()) return;
  if (auto real = real_path(std::string(dir))) test_fence = std::move(*real);
}

void before_walk_for_tests(void (*hook)(const std::string& dir)) {
  before_walk_hook = hook;
}

bool in_fenced_dir(std::string_view path) {
  const auto owned = c_path(path);
  if (!owned || owned->empty()) return false;
  const std::string at = detect::absolute(*owned).value_or(*owned);
  // The directory of the file where it exists, else the nearest directory on the way there.
  std::string real;
  if (const auto found = real_path(at)) {
    real = is_directory(*found) ? *found : dir_of(*found);
  } else if (const auto existing = existing_part(at)) {
    real = existing->real;
  } else {
    return false;
  }
  // Where the mount table cannot be read, what is known still answers.
  const auto walk = open_fenced_dir(real, path, *fenced_ids());
  return walk && walk->dir.fenced;
}

std::expected<void, FsError> create_dirs(std::string_view path) {
  if (path.empty()) return {};
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  const std::string at = detect::absolute(*owned).value_or(*owned);
  // A file standing at the name is the system's own "File exists", as mkdir gives it.
  const auto existing = existing_part(at);
  if (!existing) return std::unexpected(system_error(existing.error()));
  auto dir = open_resolved_dir(existing->real, path);
  if (!dir) return std::unexpected(dir.error());
  // Even an existing directory is refused: nothing is ever to be written in it.
  if (dir->fenced) return std::unexpected(refusal(path));
  const auto fences = fenced_ids();
  Fd current = std::move(dir->fd);
  for (const std::string& name : existing->missing) {
    auto made = made_dir(current.get(), name);
    if (!made) return std::unexpected(made.error());
    current = std::move(*made);
    // Only a mount could put the fenced directory at a name just made; none is made below it.
    const auto fenced = is_fenced(current.get(), *fences);
    if (!fenced) return std::unexpected(fenced.error());
    if (*fenced) return std::unexpected(refusal(path));
  }
  return {};
}

}  // namespace tintra::library::backend
