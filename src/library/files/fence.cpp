#include "library/files/fence.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "format/base.hpp"
#include "library/backend.hpp"
#include "library/detect/paths.hpp"

// The fence: "/etc" is known by its device and inode, never by its name, so that a link to it, a
// bind mount of it or any other path that leads there is known as well, and a part of it mounted
// elsewhere by the mount point's, which the mount table names.
namespace tintra::library::backend::files {
namespace {

using format::FsError;
using format::system_error;

constexpr std::string_view FENCED_DIR = "/etc";
constexpr std::string_view REFUSAL = "refusing to write system path: ";

// The directory a test fences besides "/etc", as resolved when it was named.
std::optional<std::string> test_fence;

// One line of /proc/self/mountinfo: the file system's device, the directory of it that is
// mounted, and where.
struct Mount {
  std::string dev;
  std::string root;
  std::string at;
};

// A mountinfo field, its "\ooo" escapes (spaces, tabs, backslashes) undone.
std::string unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The first five space-separated fields of a line: mount id, parent id, device, root, mount point.
std::optional<Mount> mount_of(std::string_view line) {
  std::string_view fields[5];
  for (std::string_view& field : fields) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    field = line.substr(0, space);
    line.remove_prefix(space + 1);
  }
  return Mount{std::string(fields[2]), unescaped(fields[3]), unescaped(fields[4])};
}

std::vector<Mount> mounts() {
  std::vector<Mount> out;
  const auto text = read_file("/proc/self/mountinfo");
  if (!text) return out;
  for (const std::string_view line : tintra::format::base::Bodies(*text)) {
    if (auto mount = mount_of(line)) out.push_back(std::move(*mount));
  }
  return out;
}

// The identities of the places that show `dir` or a part of it: the directory itself, and the
// mount point of every mount of a directory at or below it elsewhere (a bind mount of
// "/etc/cron.d", say), which bears that directory's identity.
void add_views(const std::string& dir, const std::vector<Mount>& table, std::vector<FileId>& out) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return;
  out.push_back(id_of(st));
  // The mount that holds the directory: the last one at the longest leading part of its path.
  const Mount* holder = nullptr;
  for (const Mount& mount : table) {
    if (detect::starts_with(dir, mount.at) &&
        (holder == nullptr ||
         detect::components(mount.at).size() >= detect::components(holder->at).size())) {
      holder = &mount;
    }
  }
  if (holder == nullptr) return;
  const auto below = detect::components(dir);
  std::string in_fs = holder->root;
  for (std::size_t i = detect::components(holder->at).size(); i < below.size(); ++i) {
    in_fs = detect::join(in_fs, below[i]);
  }
  for (const Mount& mount : table) {
    struct stat view {};
    if (mount.dev == holder->dev && detect::starts_with(mount.root, in_fs) &&
        ::stat(mount.at.c_str(), &view) == 0) {
      out.push_back(id_of(view));
    }
  }
}

// The identities of the fenced directories now, and of every other mount of a part of them;
// asked afresh, as mounts change while the program runs.
std::vector<FileId> fenced_ids() {
  std::vector<FileId> out;
  const std::vector<Mount> table = mounts();
  add_views(std::string(FENCED_DIR), table, out);
  if (test_fence) add_views(*test_fence, table, out);
  return out;
}

// Whether the open directory is one of the fenced ones.
std::expected<bool, FsError> is_fenced(int fd, const std::vector<FileId>& fences) {
  const auto st = fd_stat(fd);
  if (!st) return std::unexpected(st.error());
  return std::ranges::find(fences, id_of(*st)) != fences.end();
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

FsError changed(std::string_view path) {
  return FsError{CHANGED, fmt::format("{} changed while pushing - not written", path)};
}

FsError refusal(std::string_view path) {
  return FsError{std::errc::permission_denied, fmt::format("{}{}", REFUSAL, path)};
}

std::expected<OpenDir, FsError> open_resolved_dir(std::string dir, std::string_view shown) {
  const std::vector<FileId> fences = fenced_ids();
  const std::vector<std::string_view> parts = detect::components(dir);
  bool fenced = false;
  mode_t searchable = S_IXGRP | S_IXOTH;
  const auto check = [&](int fd) -> std::expected<void, FsError> {
    const auto st = fd_stat(fd);
    if (!st) return std::unexpected(st.error());
    fenced = fenced || std::ranges::find(fences, id_of(*st)) != fences.end();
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
  return OpenDir{std::move(current), std::move(dir), fenced, searchable};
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
  test_fence.reset();
  if (dir.empty()) return;
  if (auto real = real_path(std::string(dir))) test_fence = std::move(*real);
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
  const auto dir = open_resolved_dir(real, path);
  return dir && dir->fenced;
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
  const std::vector<FileId> fences = fenced_ids();
  Fd current = std::move(dir->fd);
  for (const std::string& name : existing->missing) {
    auto made = made_dir(current.get(), name);
    if (!made) return std::unexpected(made.error());
    current = std::move(*made);
    // Only a mount could put the fenced directory at a name just made; none is made below it.
    const auto fenced = is_fenced(current.get(), fences);
    if (!fenced) return std::unexpected(fenced.error());
    if (*fenced) return std::unexpected(refusal(path));
  }
  return {};
}

}  // namespace tintra::library::backend
