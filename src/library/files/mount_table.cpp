#include "library/files/mount_table.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "format/base.hpp"
#include "library/detect/paths.hpp"

namespace tintra::library::backend::files {
namespace {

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

// Calls `visit` with the key of each leading part of the path, the empty one first and the whole
// path last. A key is the part's components, with the "/" that opens an absolute path: one path
// opens another (`detect::starts_with`) exactly when its key is among the other's leading keys.
template <class Visit>
void each_leading_key(std::string_view path, Visit visit) {
  std::string key;
  visit(key);
  if (path.starts_with('/')) {
    key = "/";
    visit(key);
  }
  for (const std::string_view part : detect::components(path)) {
    key = detect::join(key, part);
    visit(key);
  }
}

// The key of the whole path.
std::string key_of(std::string_view path) {
  std::string whole;
  each_leading_key(path, [&](const std::string& key) { whole = key; });
  return whole;
}

// A directory is known by its device and inode alone.
bool by_identity(const FileId& a, const FileId& b) {
  return std::tie(a.dev, a.ino) < std::tie(b.dev, b.ino);
}

bool same_identity(const FileId& a, const FileId& b) {
  return a.dev == b.dev && a.ino == b.ino;
}

// The walk from the fenced directories through the table: the directories still to fence, each
// once, and the directories of each file system reached so far, by device.
class Walk {
 public:
  Walk(const MountTable& table, std::span<const std::string> fenced)
      : table_(table), dirs_(fenced.begin(), fenced.end()), named_(fenced.begin(), fenced.end()) {}

  // The places that show `dir` or a part of it: every other mount of the file system that holds
  // it, of a directory at or below it (a bind mount of "/etc/cron.d", say); and every file system
  // mounted at or below it, by each of its mounts.
  void reach_views(const std::string& dir) {
    if (const Mount* holder = table_.holder(dir)) reach(*holder, in_fs(*holder, dir), false);
    for (const Mount* mount : table_.at_or_below(dir))
      reach(*mount, mount->root, true);
  }

  // Whether `mount` shows a directory reached: its file system's, at or below one.
  bool shows(const Mount& mount) const {
    const auto parts = reached_.find(mount.dev);
    if (parts == reached_.end()) return false;
    bool found = false;
    each_leading_key(mount.root,
                     [&](const std::string& key) { found = found || parts->second.contains(key); });
    return found;
  }

  const std::vector<std::string>& dirs() const { return dirs_; }
  const std::optional<std::string>& unknown() const { return unknown_; }

 private:
  // The directory `part` of the file system of `mount` shows a fenced one, and so does each
  // mount of that file system whose root lies at or below it. An overlay shows what its layers
  // hold: the same directory in each of them is fenced in turn. A layer named by a relative path
  // lies where its mounter stood; for an overlay on a fenced directory, that leaves the fence
  // unknown.
  void reach(const Mount& mount, const std::string& part, bool on_fence) {
    reached_[mount.dev].insert(key_of(part));
    if (mount.type != "overlay") return;
    for (const std::string& layer : overlay_layers(mount.options)) {
      if (layer.starts_with('/')) {
        add_dir(appended(layer, part));
      } else if (on_fence && !unknown_) {
        unknown_ =
            fmt::format("cannot tell where the overlay on {} keeps its layer {}", mount.at, layer);
      }
    }
  }

  void add_dir(std::string dir) {
    if (named_.insert(dir).second) dirs_.push_back(std::move(dir));
  }

  const MountTable& table_;
  std::vector<std::string> dirs_;
  std::unordered_set<std::string> named_;
  std::unordered_map<std::string, std::unordered_set<std::string>> reached_;
  std::optional<std::string> unknown_;
};

}  // namespace

MountTable::MountTable(std::string_view mountinfo) {
  for (const std::string_view line : tintra::format::base::Bodies(mountinfo)) {
    if (auto mount = mount_of(line)) mounts_.push_back(std::move(*mount));
  }
  // The kernel shows every mount point as an absolute path (a mount outside the process's root
  // is left out of the table), and only such a one can hold an absolute directory or lie below it.
  for (std::size_t i = 0; i < mounts_.size(); ++i) {
    if (!mounts_[i].at.starts_with('/')) continue;
    std::string key = key_of(mounts_[i].at);
    last_at_[key] = i;
    by_point_.emplace_back(std::move(key), i);
  }
  std::ranges::sort(by_point_);
}

const Mount* MountTable::holder(std::string_view dir) const {
  // The keys come shortest first: the last one found is the longest.
  const Mount* found = nullptr;
  each_leading_key(dir, [&](const std::string& key) {
    if (const auto at = last_at_.find(key); at != last_at_.end()) found = &mounts_[at->second];
  });
  return found;
}

std::vector<const Mount*> MountTable::at_or_below(std::string_view dir) const {
  const std::string at = key_of(dir);
  if (!at.starts_with('/')) return {};
  // Sorted, the points below "/etc" ("/etc/...") are one run, but "/etc" itself stands apart from
  // it: "/etc-old" falls between.
  const std::string below = at == "/" ? at : at + "/";
  std::vector<std::size_t> found;
  const auto collect = [&](const std::string& from, auto matches) {
    auto point =
        std::ranges::lower_bound(by_point_, from, {}, &decltype(by_point_)::value_type::first);
    for (; point != by_point_.end() && matches(point->first); ++point) {
      found.push_back(point->second);
    }
  };
  if (at != below) collect(at, [&](const std::string& key) { return key == at; });
  collect(below, [&](const std::string& key) { return key.starts_with(below); });
  std::ranges::sort(found);
  std::vector<const Mount*> out;
  out.reserve(found.size());
  for (const std::size_t i : found)
    out.push_back(&mounts_[i]);
  return out;
}

bool Fences::holds(const FileId& id) const {
  return std::ranges::binary_search(ids, id, by_identity);
}

Fences fences_of(const MountTable& table, std::span<const std::string> fenced, const IdAt& id_at) {
  Fences out;
  Walk walk(table, fenced);
  for (std::size_t i = 0; i < walk.dirs().size() && i < MAX_FENCED_DIRS; ++i) {
    const std::string dir = walk.dirs()[i];
    const auto id = id_at(dir);
    out.dirs.emplace_back(dir, id);
    if (!id) continue;
    out.ids.push_back(*id);
    walk.reach_views(dir);
  }
  out.unknown = walk.unknown();
  if (walk.dirs().size() > MAX_FENCED_DIRS && !out.unknown) {
    out.unknown = fmt::format("cannot tell where {} is written: more than {} directories show it",
                              FENCED_DIR, MAX_FENCED_DIRS);
  }
  // Every mount is asked once, however many of the directories reached it shows.
  for (const Mount& mount : table.mounts()) {
    if (!walk.shows(mount)) continue;
    if (const auto id = id_at(mount.at)) out.ids.push_back(*id);
  }
  std::ranges::sort(out.ids, by_identity);
  const auto [first, last] = std::ranges::unique(out.ids, same_identity);
  out.ids.erase(first, last);
  return out;
}

}  // namespace tintra::library::backend::files
