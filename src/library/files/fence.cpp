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
// bind mount of it or any other path that leads there is known as well; a part of it mounted
// elsewhere, and every other mount of a file system mounted inside it, by the mount point's, which
// the mount table names; an overlay on it by its layers too, whose writes show through it.
namespace tintra::library::backend::files {
namespace {

using format::FsError;
using format::system_error;

constexpr std::string_view FENCED_DIR = "/etc";
constexpr std::string_view REFUSAL = "refusing to write system path: ";

// The directory a test fences besides "/etc", as resolved when it was named.
std::optional<std::string> test_fence;

// Overlay layers lead to further fenced directories, and those may hold overlays of their own:
// far more than an overlay takes layers, and a bound on a table whose layers lead back round.
constexpr std::size_t MAX_FENCED_DIRS = 1024;

// One line of /proc/self/mountinfo: the file system's device, the directory of it that is
// mounted, where, and the file system's type with its own options (escapes kept, as a value may
// hold an escaped comma).
struct Mount {
  std::string dev;
  std::string root;
  std::string at;
  std::string type;
  std::string options;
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

// The pieces of the text between separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t at = text.find(separator);
    out.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + 1);
  }
}

// The fields of a line: mount id, parent id, device, root, mount point, mount options, optional
// fields ended by a lone "-", then the type, the source and the file system's options.
std::optional<Mount> mount_of(std::string_view line) {
  const std::vector<std::string_view> fields = split(line, ' ');
  if (fields.size() < 6) return std::nullopt;
  Mount mount{std::string(fields[2]), unescaped(fields[3]), unescaped(fields[4]), {}, {}};
  const auto dash = std::find(fields.begin() + 6, fields.end(), "-");
  if (fields.end() - dash > 3) {
    mount.type = unescaped(dash[1]);
    mount.options = std::string(dash[3]);
  }
  return mount;
}

std::expected<std::vector<Mount>, FsError> mounts() {
  const auto text = read_file("/proc/self/mountinfo");
  if (!text) return std::unexpected(text.error());
  std::vector<Mount> out;
  for (const std::string_view line : tintra::format::base::Bodies(*text)) {
    if (auto mount = mount_of(line)) out.push_back(std::move(*mount));
  }
  return out;
}

// The directories an overlay is made of, as its options name them: the colon-separated lower
// directories (a backslash keeps the character after it, a colon included), each one added
// alone, and the upper and work directories. A write into any of them shows through the overlay.
std::vector<std::string> overlay_layers(std::string_view options) {
  std::vector<std::string> out;
  for (const std::string_view option : split(options, ',')) {
    const std::size_t equals = option.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = option.substr(0, equals);
    const std::string value = unescaped(option.substr(equals + 1));
    if (key == "lowerdir") {
      std::string layer;
      for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i == value.size() || value[i] == ':') {
          if (!layer.empty()) out.push_back(std::move(layer));
          layer.clear();
        } else {
          if (value[i] == '\\' && i + 1 < value.size()) ++i;
          layer += value[i];
        }
      }
    } else if (key == "lowerdir+" || key == "datadir+" || key == "upperdir" || key == "workdir") {
      out.push_back(value);
    }
  }
  return out;
}

// What the fence knows now: the identities of the fenced directories and of every place that
// shows a part of them, and, as root, why that cannot be told when it cannot.
struct Fences {
  std::vector<FileId> ids;
  std::optional<FsError> unknown;
};

// The refusal of every write by root when the fence cannot be told.
FsError unknown_fence(std::string why) {
  return FsError{std::errc::permission_denied, fmt::format("refusing to write: {}", why)};
}

// `base` with the components of `path` after its first `skip` appended.
std::string appended(std::string base, std::string_view path, std::size_t skip = 0) {
  const auto parts = detect::components(path);
  for (std::size_t i = skip; i < parts.size(); ++i) {
    base = detect::join(base, parts[i]);
  }
  return base;
}

// The directory of its file system that `mount` shows at `dir`, a path at or below its mount
// point.
std::string in_fs(const Mount& mount, std::string_view dir) {
  return appended(mount.root, dir, detect::components(mount.at).size());
}

// The directories still to fence, each once.
void add_dir(std::vector<std::string>& dirs, std::string dir) {
  if (std::ranges::find(dirs, dir) == dirs.end()) dirs.push_back(std::move(dir));
}

// Every place that shows the directory `part` of the file system of `mount`: the mount point of
// each mount of that file system whose root lies at or below it, which bears that directory's
// identity or a subdirectory's. An overlay shows what its layers hold: the same directory in
// each of them is fenced in turn (`dirs`). A layer named by a relative path lies where its mounter
// stood; for an overlay on the fenced directory itself, as root, that leaves the fence unknown.
void add_part(const Mount& mount, const std::string& part, bool on_fence,
              const std::vector<Mount>& table, Fences& out, std::vector<std::string>& dirs) {
  for (const Mount& other : table) {
    struct stat view {};
    if (other.dev == mount.dev && detect::starts_with(other.root, part) &&
        ::stat(other.at.c_str(), &view) == 0) {
      out.ids.push_back(id_of(view));
    }
  }
  if (mount.type != "overlay") return;
  for (const std::string& layer : overlay_layers(mount.options)) {
    if (layer.starts_with('/')) {
      add_dir(dirs, appended(layer, part));
    } else if (on_fence && ::geteuid() == 0 && !out.unknown) {
      out.unknown = unknown_fence(
          fmt::format("cannot tell where the overlay on {} keeps its layer {}", mount.at, layer));
    }
  }
}

// The identities of the places that show `dir` or a part of it: the directory itself; every
// other mount of the file system that holds it, of a directory at or below it (a bind mount of
// "/etc/cron.d", say); and every file system mounted at or below it, by each of its mounts.
void add_views(const std::string& dir, const std::vector<Mount>& table, Fences& out,
               std::vector<std::string>& dirs) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return;
  out.ids.push_back(id_of(st));
  // The mount that holds the directory: the last one at the longest leading part of its path.
  const Mount* holder = nullptr;
  for (const Mount& mount : table) {
    if (detect::starts_with(dir, mount.at) &&
        (holder == nullptr ||
         detect::components(mount.at).size() >= detect::components(holder->at).size())) {
      holder = &mount;
    }
  }
  if (holder != nullptr) add_part(*holder, in_fs(*holder, dir), false, table, out, dirs);
  for (const Mount& mount : table) {
    if (detect::starts_with(mount.at, dir)) add_part(mount, mount.root, true, table, out, dirs);
  }
}

// What the fence knows now, asked afresh, as mounts change while the program runs. Without the
// mount table only the fenced directories themselves are known, not where else they show: root,
// who could write there, is refused everything; anyone else cannot write the system's
// directories anyway.
Fences fenced_ids() {
  Fences out;
  auto table = mounts();
  if (!table) {
    if (::geteuid() == 0) {
      out.unknown =
          unknown_fence(fmt::format("cannot read the mount table ({}) to tell where {} is mounted",
                                    table.error().message, FENCED_DIR));
    }
    table.emplace();
  }
  std::vector<std::string> dirs{std::string(FENCED_DIR)};
  if (test_fence) dirs.push_back(*test_fence);
  for (std::size_t i = 0; i < dirs.size() && i < MAX_FENCED_DIRS; ++i) {
    const std::string dir = dirs[i];
    add_views(dir, *table, out, dirs);
  }
  if (dirs.size() > MAX_FENCED_DIRS && ::geteuid() == 0 && !out.unknown) {
    out.unknown =
        unknown_fence(fmt::format("cannot tell where {} is written: more than {} "
                                  "directories show it",
                                  FENCED_DIR, MAX_FENCED_DIRS));
  }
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

namespace {

// `open_resolved_dir` against the fences given.
std::expected<OpenDir, FsError> open_fenced_dir(std::string dir, std::string_view shown,
                                                const std::vector<FileId>& fences) {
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

}  // namespace

std::expected<OpenDir, FsError> open_resolved_dir(std::string dir, std::string_view shown) {
  const Fences fences = fenced_ids();
  if (fences.unknown) return std::unexpected(*fences.unknown);
  return open_fenced_dir(std::move(dir), shown, fences.ids);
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
  // Where the mount table cannot be read, what is known still answers.
  const auto dir = open_fenced_dir(real, path, fenced_ids().ids);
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
  const std::vector<FileId> fences = fenced_ids().ids;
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
