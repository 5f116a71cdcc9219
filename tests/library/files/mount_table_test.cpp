// Where the fenced directories show, worked out from a mount table alone: the table of cases
// below is what the fence has always found, and must find however the table is searched.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "library/files/mount_table.hpp"

namespace tintra::library::backend::files {
namespace {

// A system where every path but the missing ones is a directory of its own, each told by the
// identity it was first given; and which paths were given which.
class FakeSystem {
 public:
  explicit FakeSystem(std::set<std::string> missing) : missing_(std::move(missing)) {}

  std::optional<FileId> id_at(const std::string& path) {
    ++asked_[path];
    if (missing_.contains(path)) return std::nullopt;
    const auto [at, made] = ids_.try_emplace(path, FileId{1, ids_.size() + 1});
    return at->second;
  }

  // The paths whose identities are among `ids`, sorted.
  std::vector<std::string> paths_of(const std::vector<FileId>& ids) const {
    std::vector<std::string> out;
    for (const auto& [path, id] : ids_) {
      if (std::ranges::find(ids, id) != ids.end()) out.push_back(path);
    }
    return out;
  }

  // The most times a path was asked for.
  int most_asked() const {
    int most = 0;
    for (const auto& [path, times] : asked_)
      most = std::max(most, times);
    return most;
  }

 private:
  std::set<std::string> missing_;
  std::map<std::string, FileId> ids_;
  std::map<std::string, int> asked_;
};

// A mountinfo line of a mount of `dev`'s directory `root` at `at`, both as the table escapes
// them, with the file system's type and options.
std::string line(int id, const char* dev, const char* root, const char* at,
                 const char* type = "ext4", const char* options = "rw") {
  return fmt::format("{} 1 {} {} {} rw,relatime shared:{} - {} src {}\n", id, dev, root, at, id,
                     type, options);
}

constexpr const char* ROOT = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";

// Overlays on "/etc" whose lower layer is the next one's mount point, `count` of them in a row.
std::string overlay_chain(int count) {
  std::string out = ROOT + line(23, "0:99", "/", "/etc", "overlay", "rw,lowerdir=/d0");
  for (int i = 0; i < count; ++i) {
    const std::string dev = fmt::format("0:{}", 100 + i);
    const std::string at = fmt::format("/d{}", i);
    const std::string options = fmt::format("rw,lowerdir=/d{}", i + 1);
    out += line(100 + i, dev.c_str(), "/", at.c_str(), "overlay", options.c_str());
  }
  return out;
}

// `count` bind mounts of one directory below "/etc".
std::string binds_inside(int count) {
  std::string out = ROOT + line(23, "0:50", "/", "/scratch", "tmpfs");
  for (int i = 0; i < count; ++i) {
    const std::string at = fmt::format("/etc/mounts/{}", i);
    out += line(100 + i, "0:50", "/shown", at.c_str(), "tmpfs");
  }
  return out;
}

// "/etc" and the `count` paths that `pattern` makes of 0, 1, 2..., sorted.
std::vector<std::string> etc_and(int count, std::string_view pattern) {
  std::vector<std::string> out{"/etc"};
  for (int i = 0; i < count; ++i)
    out.push_back(fmt::format(fmt::runtime(pattern), i));
  std::ranges::sort(out);
  return out;
}

TEST(FencesOf, FindsEveryPlaceThatShowsTheFencedDirectories) {
  struct Case {
    const char* label;
    std::string mountinfo;
    std::vector<std::string> fenced;
    std::set<std::string> missing;
    std::vector<std::string> shown;
    std::optional<std::string> unknown;
  } cases[] = {
      {"a bind mount of /etc and of a part of it; names that only begin alike are none",
       ROOT + line(30, "8:1", "/etc", "/srv/host-etc") +
           line(31, "8:1", "/etc/cron.d", "/srv/cron") +
           line(32, "8:1", "/etcetera", "/srv/not-etc") + line(33, "8:1", "/home", "/home") +
           line(34, "0:80", "/", "/etc-old", "tmpfs") +
           line(35, "0:80", "/", "/srv/etc-old-again", "tmpfs") + "not a mount line\n",
       {"/etc"},
       {},
       {"/etc", "/srv/cron", "/srv/host-etc"},
       std::nullopt},
      {"every mount of a file system mounted inside, whole or by a directory of it",
       ROOT + line(40, "0:50", "/", "/etc/mnt", "tmpfs") +
           line(41, "0:50", "/", "/srv/whole", "tmpfs") +
           line(42, "0:50", "/a", "/srv/deeper", "tmpfs") +
           line(43, "0:51", "/", "/srv/other", "tmpfs"),
       {"/etc"},
       {},
       {"/etc", "/etc/mnt", "/srv/deeper", "/srv/whole"},
       std::nullopt},
      {"a directory of another file system mounted inside: the mounts of that directory only",
       ROOT + line(40, "0:50", "/", "/srv/store", "tmpfs") +
           line(41, "0:50", "/shown", "/etc/part", "tmpfs") +
           line(42, "0:50", "/shown/x", "/srv/x", "tmpfs") +
           line(43, "0:50", "/shownot", "/srv/shownot", "tmpfs"),
       {"/etc"},
       {},
       {"/etc", "/etc/part", "/srv/x"},
       std::nullopt},
      {"mounts nested inside, each file system's other mounts",
       ROOT + line(40, "0:50", "/", "/etc/mnt", "tmpfs") +
           line(41, "0:51", "/sub", "/etc/mnt/inner", "tmpfs") +
           line(42, "0:51", "/", "/srv/all-of-inner", "tmpfs") +
           line(43, "0:51", "/sub/deep", "/srv/inner-deep", "tmpfs") +
           line(44, "0:50", "/inner", "/srv/under", "tmpfs"),
       {"/etc"},
       {},
       {"/etc", "/etc/mnt", "/etc/mnt/inner", "/srv/inner-deep", "/srv/under"},
       std::nullopt},
      {"the last mount at the longest leading part holds a directory; what it hides is no part",
       ROOT + line(40, "8:2", "/", "/data") + line(41, "0:50", "/", "/data", "tmpfs") +
           line(42, "8:2", "/fence", "/srv/old-fence") +
           line(43, "0:50", "/fence", "/srv/new-fence", "tmpfs") +
           line(44, "0:50", "/fencer", "/srv/fencer", "tmpfs"),
       {"/etc", "/data/fence"},
       {},
       {"/data/fence", "/etc", "/srv/new-fence"},
       std::nullopt},
      {"escaped blanks, tabs and backslashes in roots and mount points",
       ROOT + line(30, "8:1", "/etc/my\\040dir", "/srv/with\\040space") +
           line(31, "8:1", "/etc", "/srv/tab\\011and\\134backslash"),
       {"/etc"},
       {},
       {"/etc", "/srv/tab\tand\\backslash", "/srv/with space"},
       std::nullopt},
      {"an overlay on /etc: its layers, escaped or not, and the mounts of what they hold",
       ROOT +
           line(40, "0:60", "/", "/etc", "overlay",
                "rw,lowerdir=/l1:/l\\134:2:/l\\0403,upperdir=/up,workdir=/wk") +
           line(41, "8:1", "/up/sub", "/srv/up-sub") +
           line(42, "0:60", "/", "/srv/overlay-again", "overlay", "rw,lowerdir=/l1"),
       {"/etc"},
       {},
       {"/etc", "/l 3", "/l1", "/l:2", "/srv/overlay-again", "/srv/up-sub", "/up", "/wk"},
       std::nullopt},
      {"an overlay that holds /etc: /etc in each layer, a relative one lost",
       std::string("22 1 0:70 / / rw - overlay overlay "
                   "rw,lowerdir=/var/l1:lower-rel,upperdir=/var/u,workdir=/var/w\n") +
           line(23, "8:1", "/var", "/var") + line(24, "8:1", "/var/u/etc/ssh", "/srv/ssh") +
           line(25, "8:1", "/var/u/other", "/srv/other"),
       {"/etc"},
       {},
       {"/etc", "/srv/ssh", "/var/l1/etc", "/var/u/etc", "/var/w/etc"},
       std::nullopt},
      {"a relative layer of an overlay on /etc leaves the fence unknown",
       ROOT +
           line(40, "0:60", "/", "/etc", "overlay", "rw,lowerdir=lower,upperdir=/up,workdir=/wk"),
       {"/etc"},
       {},
       {"/etc", "/up", "/wk"},
       "cannot tell where the overlay on /etc keeps its layer lower"},
      {"a fenced directory that is not there leads nowhere",
       ROOT + line(30, "8:1", "/gone", "/srv/gone"),
       {"/etc", "/gone"},
       {"/gone"},
       {"/etc"},
       std::nullopt},
      {"layers that lead on and on stop at the bound",
       overlay_chain(1100),
       {"/etc"},
       {},
       etc_and(MAX_FENCED_DIRS - 1, "/d{}"),
       "cannot tell where /etc is written: more than 1024 directories show it"},
      {"many bind mounts of one directory inside, each asked once",
       binds_inside(40),
       {"/etc"},
       {},
       etc_and(40, "/etc/mounts/{}"),
       std::nullopt},
      {"no table", "", {"/etc"}, {}, {"/etc"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeSystem system(c.missing);
    const MountTable table(c.mountinfo);
    const Fences fences =
        fences_of(table, c.fenced, [&](const std::string& path) { return system.id_at(path); });
    EXPECT_EQ(system.paths_of(fences.ids), c.shown);
    EXPECT_EQ(fences.unknown, c.unknown);
    // Once as a fenced directory, once as a mount point, however many mounts show it.
    EXPECT_LE(system.most_asked(), 2);
  }
}

}  // namespace
}  // namespace tintra::library::backend::files
