#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/backend.hpp"

// Used only by the fence (library/files/fence.hpp): the mount table as /proc/self/mountinfo gives
// it, indexed by where each mount is, and where the fenced directories show, worked out from the
// table alone. Nothing here reads the system: the identity of a path is asked of a function
// given, so that a table of any size can be handed in.
namespace tintra::library::backend::files {

// The directory that is never written, by whatever path it is reached.
inline constexpr std::string_view FENCED_DIR = "/etc";

// Overlay layers lead to further fenced directories, and those may hold overlays of their own:
// far more than an overlay takes layers, and a bound on a table whose layers lead back round.
inline constexpr std::size_t MAX_FENCED_DIRS = 1024;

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

// The mounts of a mountinfo text in its order, a line that is none skipped, with what the fence
// asks of them found without a walk through them all.
class MountTable {
 public:
  explicit MountTable(std::string_view mountinfo);

  const std::vector<Mount>& mounts() const { return mounts_; }

  // The mount that holds the absolute directory `dir`: the last one at the longest leading part
  // of its path, or none.
  const Mount* holder(std::string_view dir) const;

  // The mounts at the absolute directory `dir` or below it, in the table's order.
  std::vector<const Mount*> at_or_below(std::string_view dir) const;

 private:
  std::vector<Mount> mounts_;
  // Each mount's place in the table by its mount point, the points in sorted order, so that the
  // mounts below a directory are one range.
  std::vector<std::pair<std::string, std::size_t>> by_point_;
  // The last mount at each mount point.
  std::unordered_map<std::string, std::size_t> last_at_;
};

// The identity of the directory at a path, links followed, or nothing when it cannot be told.
using IdAt = std::function<std::optional<FileId>(const std::string& path)>;

// What the fence knows: the identities of the fenced directories and of every place that shows a
// part of them, and why root cannot tell where they show when it cannot.
struct Fences {
  // Sorted, each once, by device and inode.
  std::vector<FileId> ids;
  // Each fenced directory, as the overlays on them lead to further ones, with the identity it had
  // (none when it had none): the answer holds while the table and these identities do.
  std::vector<std::pair<std::string, std::optional<FileId>>> dirs;
  std::optional<std::string> unknown;

  // Whether the device and inode of `id` are among `ids`.
  bool holds(const FileId& id) const;
};

// Where the directories `fenced` (absolute, resolved) show by the table: each itself; every
// mount of the file system that holds one, of a directory at or below it; every file system
// mounted at or below one, by each of its mounts; and the same directories in the layers of an
// overlay among those, fenced in turn. Each mount point found is asked for its identity once.
Fences fences_of(const MountTable& table, std::span<const std::string> fenced, const IdAt& id_at);

}  // namespace tintra::library::backend::files
