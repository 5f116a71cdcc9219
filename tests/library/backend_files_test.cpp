// The byte-level file effects under faults: files replaced whole or not at all, readers that
// never wait on a FIFO or read a device, and what a killed writer leaves behind.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/backend.hpp"
#include "support/fenced_dir.hpp"
#include "support/no_exclusive_rename.hpp"
#include "support/private_mounts.hpp"
#include "support/temp_names.hpp"
#include "support/tempdir.hpp"

namespace tintra::library::backend {
namespace {

namespace fs = std::filesystem;
using testing::in_private_mounts;
using testing::mount_or_leave;
using testing::NO_MOUNTS;
using testing::TempDir;

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir))
    out.push_back(entry.path().filename().string());
  std::ranges::sort(out);
  return out;
}

// The process id of a child that has exited and been reaped: a pid no process holds now.
pid_t dead_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Moves the file's modification time `ago` into the past, as for a file left long ago.
void age(const fs::path& path, std::chrono::seconds ago) {
  struct timespec times[2] = {};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= ago.count();
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Older than any write takes, and than `STALE_TEMP_AGE`.
constexpr std::chrono::hours LONG_AGO{1};

// Runs `body` in a child and gives its exit status, or -1 when it had not ended within the
// limit (it is killed then): a reader that blocks fails the test instead of hanging it.
template <class Body>
int in_child_within(std::chrono::milliseconds limit, Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SafeRead, RefusesWhatIsNoRegularFileWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.toml").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.toml");
  fs::create_directories(dir / "dir.toml");
  for (const std::string name : {"fifo.toml", "zero.toml", "dir.toml"}) {
    const std::string path = (dir / name).string();
    const int status = in_child_within(std::chrono::seconds(5), [&] {
      const auto read = read_file(path);
      const auto checked = check_readable(path);
      return !read && read.error().kind == NOT_REGULAR && !checked &&
                     checked.error().kind == NOT_REGULAR &&
                     read_failure(path, read.error()) == "not a regular file: " + path
                 ? 0
                 : 1;
    });
    EXPECT_EQ(status, 0) << name << (status < 0 ? ": the read blocked" : ": not refused");
  }
}

TEST(SafeRead, BoundsTheSize) {
  TempDir dir;
  const auto small = dir.write("small", std::string(100, 'x'));
  const auto large = dir.write("large", std::string(SMALL_FILE_LIMIT + 1, 'x'));
  EXPECT_EQ(read_file(small.string(), 100).value_or("?"), std::string(100, 'x'));
  const auto refused = read_file(large.string(), SMALL_FILE_LIMIT);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(read_failure(large.string(), refused.error()), large.string() + ": file too large");
  EXPECT_EQ(read_file(large.string()).value_or("").size(), SMALL_FILE_LIMIT + 1);
}

// Without a limit of its own a read takes `CONFIG_FILE_LIMIT`: a sparse file far beyond it is
// refused by its size, and a /proc file, which reports no size and goes on for gigabytes, once
// it has given that much.
// The kind of a failed check, or nothing for a file that can be read.
std::optional<std::errc> check_fails(std::string_view path, std::size_t limit = CONFIG_FILE_LIMIT) {
  const auto checked = check_readable(path, limit);
  if (checked) return std::nullopt;
  return checked.error().kind;
}

TEST(SafeRead, EveryReadIsBounded) {
  TempDir dir;
  const auto sparse = dir / "sparse";
  { std::ofstream{sparse}; }
  std::error_code no_room;
  fs::resize_file(sparse, std::uintmax_t{64} << 30, no_room);
  if (no_room) GTEST_SKIP() << "no sparse file of 64 GB here: " << no_room.message();
  const auto by_size = read_file(sparse.string());
  ASSERT_FALSE(by_size.has_value());
  EXPECT_EQ(by_size.error().kind, TOO_LARGE);
  EXPECT_EQ(check_fails(sparse.string()), TOO_LARGE);

  // The same path with a small limit, to keep this test's own memory small.
  const std::string endless = "/proc/self/pagemap";
  if (::access(endless.c_str(), R_OK) != 0) GTEST_SKIP() << endless << " cannot be read here";
  const auto read = read_file(endless, std::size_t{1} << 20);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind, TOO_LARGE);
  EXPECT_EQ(check_fails(endless, std::size_t{1} << 20), TOO_LARGE);
  EXPECT_EQ(check_fails("/proc/self/stat"), std::nullopt) << "a short /proc file is read";
}

// A path that ends in a slash or in "." names a directory: a regular file there is refused as
// the system refuses it, a directory as no regular file, whatever way the read opens the file.
TEST(SafeRead, APathThatNamesADirectoryIsNoRegularFile) {
  TempDir dir;
  const std::string file = dir.write("kitty.conf", "color0 #000000\n").string();
  fs::create_directories(dir / "sub");
  for (const std::string suffix : {"/", "/.", "//", "/./"}) {
    const auto read = read_file_id(file + suffix);
    ASSERT_FALSE(read.has_value()) << suffix;
    EXPECT_EQ(read_failure(file + suffix, read.error()), file + suffix + ": Not a directory")
        << suffix;
    const auto sub = read_file_id((dir / "sub").string() + suffix);
    ASSERT_FALSE(sub.has_value()) << suffix;
    EXPECT_EQ(sub.error().kind, NOT_REGULAR) << suffix;
  }
  EXPECT_TRUE(read_file_id(file).has_value());
}

TEST(SafeRead, NamesTheRealCause) {
  if (::geteuid() == 0 && ::access("/", W_OK) == 0) {
    // Root reads a file of mode 000 all the same; only the message form is checked here.
    EXPECT_EQ(read_failure("/x", format::system_error(EACCES)), "/x: Permission denied");
    return;
  }
  TempDir dir;
  const auto locked = dir.write("locked", "x");
  fs::permissions(locked, fs::perms::none);
  const auto read = read_file(locked.string());
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read_failure(locked.string(), read.error()), locked.string() + ": Permission denied");
}

TEST(RewriteFile, KeepsLinkModeAndOwnerAndLeavesOnlyTheFile) {
  TempDir dir;
  const auto real = dir.write("dotfiles/kitty.conf", "old\n");
  fs::create_directories(dir / "config");
  fs::create_symlink(real, dir / "config/kitty.conf");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(::stat(real.c_str(), &before), 0);

  ASSERT_TRUE(rewrite_file((dir / "config/kitty.conf").string(), "new\n").has_value());

  EXPECT_TRUE(fs::is_symlink(dir / "config/kitty.conf")) << "the link stays a link";
  EXPECT_EQ(testing::read_file(real), "new\n");
  struct stat after {};
  ASSERT_EQ(::stat(real.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
  EXPECT_EQ(entries(dir / "dotfiles"), std::vector<std::string>{"kitty.conf"});
}

// An access ACL as the system stores it: a version, then (tag, permissions, id) entries.
// `copy_file` as the other writers answer: done, or why not.
std::expected<void, format::FsError> copied(const std::string& from, const std::string& to) {
  const auto copy = copy_file(from, to);
  if (!copy) return std::unexpected(copy.error());
  return {};
}

std::string stored_acl(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string out;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  put(2, 4);
  for (const auto& [tag, perm, id] : entries) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return out;
}

std::optional<std::string> attribute(const fs::path& path, const char* name) {
  char value[4096];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  if (n < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(n));
}

// A 640 configuration that another user may write through an ACL entry: with the ACL, the
// mode's group bits are the ACL's mask, so a new file given the mode alone would let the group
// write it, and the other user could not.
TEST(RewriteFile, KeepsTheAccessAclAndUserAttributes) {
  TempDir dir;
  const auto file = dir.write("kitty.conf", "old\n");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  constexpr std::uint32_t NO_ID = 0xffffffff, OTHER_USER = 4242;
  const std::string acl = stored_acl({{0x01, 6, NO_ID},
                                      {0x02, 6, OTHER_USER},
                                      {0x04, 4, NO_ID},
                                      {0x10, 6, NO_ID},
                                      {0x20, 0, NO_ID}});
  if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the file system under " << dir.str()
                 << " keeps no ACLs: " << std::strerror(errno);
  }
  if (::setxattr(file.c_str(), "user.origin", "dotfiles", 8, 0) != 0) {
    GTEST_SKIP() << "the file system under " << dir.str()
                 << " keeps no user attributes: " << std::strerror(errno);
  }
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  ASSERT_EQ(before.st_mode & 07777, 0660u) << "the mask stands in the group bits";
  const auto acl_before = attribute(file, "system.posix_acl_access");
  ASSERT_TRUE(acl_before.has_value());

  ASSERT_TRUE(rewrite_file(file.string(), "new\n").has_value());

  EXPECT_EQ(testing::read_file(file), "new\n");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_EQ(attribute(file, "system.posix_acl_access"), acl_before)
      << "the other user's entry and the group's read-only access stay";
  EXPECT_EQ(attribute(file, "user.origin"), std::optional<std::string>("dotfiles"));
}

// A name too long to take ".<pid>.<random>.tmp" within NAME_MAX is still written, through a
// shorter temporary name that its clean-up knows as its own and no other file's; so are the
// leftovers that older runs named "<name>.<pid>.tmp", whose names kept more of the file's name.
TEST(TemporaryFile, ALongNameIsWrittenAndItsLeftoversKnown) {
  // Shortened in either form, and shortened now but whole in the older form.
  for (const std::size_t length : {250, 235}) {
    TempDir dir;
    const std::string name = std::string(length - 5, 'k') + ".conf";
    const std::string sibling = std::string(length - 5, 'k') + ".cong";
    const auto file = dir.write(name, "old\n");
    dir.write(sibling, "old\n");
    const std::string dead = std::to_string(dead_pid());
    const auto leftovers_of = [&](const std::string& of) {
      const std::string temp = fs::path(temp_path((dir / of).string())).filename().string();
      EXPECT_LE(temp.size(), std::size_t{NAME_MAX}) << of;
      // "<stem>.<pid>.<random>.tmp", with the stem written as the file's temporary names have it.
      const std::string own = "." + std::to_string(::getpid()) + ".";
      const std::size_t at = temp.rfind(own);
      EXPECT_EQ(temp.size() - at, own.size() + 16 + 4) << temp;
      std::vector<std::string> left{temp.substr(0, at) + "." + dead + ".0123456789abcdef.tmp"};
      if (const std::string old = of + "." + dead + ".tmp"; old.size() <= NAME_MAX) {
        left.push_back(old);
      }
      for (const std::string& leftover : left) {
        dir.write(leftover, "half a file");
        age(dir / leftover, LONG_AGO);
      }
      return left;
    };
    const std::vector<std::string> own = leftovers_of(name);
    std::vector<std::string> kept = leftovers_of(sibling);
    ASSERT_EQ(own.size(), length == 235 ? 2u : 1u);
    for (const std::string& leftover : own)
      ASSERT_EQ(std::ranges::count(kept, leftover), 0) << leftover;

    const auto written = rewrite_file(file.string(), "new\n");

    ASSERT_TRUE(written.has_value()) << written.error().message;
    EXPECT_EQ(testing::read_file(file), "new\n");
    kept.insert(kept.end(), {name, sibling});
    std::ranges::sort(kept);
    EXPECT_EQ(entries(dir.path()), kept) << length;
  }
  // A normal name keeps the plain form.
  EXPECT_TRUE(testing::is_own_temp_name(temp_path("/d/kitty.conf"), "/d/kitty.conf"));
}

TEST(RewriteFile, ChoosesAtomicityOverHardLinks) {
  TempDir dir;
  const auto file = dir.write("kitty.conf", "old\n");
  fs::create_hard_link(file, dir / "other-name.conf");
  ASSERT_TRUE(rewrite_file(file.string(), "new\n").has_value());
  EXPECT_EQ(testing::read_file(file), "new\n");
  EXPECT_EQ(testing::read_file(dir / "other-name.conf"), "old\n");
}

TEST(RewriteFile, NeverCreatesAndRefusesWhatItCouldNotWrite) {
  TempDir dir;
  EXPECT_FALSE(rewrite_file((dir / "missing.conf").string(), "x").has_value());
  fs::create_symlink(dir / "nowhere", dir / "dangling.conf");
  EXPECT_FALSE(rewrite_file((dir / "dangling.conf").string(), "x").has_value());
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"dangling.conf"});
}

TEST(StaleTemps, OnlyOldLeftoversOfTheFileWrittenGo) {
  TempDir dir;
  const std::string dead = std::to_string(dead_pid());
  const std::string self = std::to_string(::getpid());
  const auto config = dir.write("kitty.conf", "old\n");
  const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  struct Case {
    std::string name;
    bool old;
    bool goes;
    std::function<void(const fs::path&)> make = {};
  } cases[] = {
      {"kitty.conf." + dead + ".tmp", true, true},
      {"kitty.conf." + dead + ".0123456789abcdef.tmp", true, true},
      // This process's own id: a dead run's, that had the same id in another pid namespace.
      {"kitty.conf." + self + ".tmp", true, true},
      {"kitty.conf." + self + ".fedcba9876543210.tmp", true, true},
      // Fresh: it may be a live write of a tintra in another pid namespace.
      {"kitty.conf." + std::to_string(dead_pid()) + ".tmp", false, false},
      {"kitty.conf." + std::to_string(dead_pid()) + ".0123456789abcdef.tmp", false, false},
      {"kitty.conf." + self + ".fedcba9876543211.tmp", false, false},
      // A live process other than this one may be writing it.
      {"kitty.conf.1.0123456789abcdef.tmp", true, false},
      // Another file's leftover, and the user's own files that merely look alike.
      {"theme.toml." + dead + ".tmp", true, false},
      {"notes.20240101.tmp", true, false},
      {"thesis.99999.tmp", true, false},
      {"other.conf.123.tmp", true, false},
      // Numbers no process id takes, or that tintra never writes so.
      {"kitty.conf.20240101.tmp", true, false},
      {"kitty.conf.0" + dead + ".tmp", true, false},
      {"kitty.conf..tmp", true, false},
      {"kitty.conf." + self + "1.tmp.keep", true, false},
      {"kitty.conf.1.tmp", true, false},
      {"kitty.conf." + dead + ".0123456789ABCDEF.tmp", true, false},
      {"kitty.conf." + dead + ".0123456789abcde.tmp", true, false},
      {"kitty.conf." + dead + ".0123456789abcdef0.tmp", true, false},
      {"kitty.conf.0123456789abcdef.tmp", true, false},
      {"kitty.conf." + dead + ".0123456789abcdef.tmp.keep", true, false},
      {"theme.toml." + dead + ".0123456789abcdef.tmp", true, false},
      {"kitty.conf." + std::to_string(dead_pid()) + ".tmp", true, false,
       [](const fs::path& p) { fs::create_directories(p); }},
      {"kitty.conf." + std::to_string(dead_pid()) + ".tmp", true, false,
       [&](const fs::path& p) { fs::create_symlink(config, p); }},
      {"kitty.conf." + self + ".00000000000000aa.tmp", true, false,
       [&](const fs::path& p) { fs::create_symlink(config, p); }},
      {"kitty.conf." + std::to_string(dead_pid()) + ".tmp", true, nobody == nullptr,
       [&](const fs::path& p) {
         std::ofstream(p) << "someone else's";
         if (nobody != nullptr) {
           ASSERT_EQ(::chown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
         }
       }},
  };
  for (const Case& c : cases) {
    const fs::path p = dir / c.name;
    if (c.make) {
      c.make(p);
    } else {
      dir.write(c.name, "half a file");
    }
    if (c.old) age(p, LONG_AGO);
  }

  ASSERT_TRUE(rewrite_file(config.string(), "new\n").has_value());

  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.goes) << c.name;
  }
}

// A configuration in a directory someone else may write, and a file standing for one under
// "/etc" that the swaps below point at.
struct SwapScene {
  TempDir dir;
  fs::path config = dir.write("shared/k.conf", "color0 #000000\n");
  fs::path victim = dir.write("etc/k.conf", "root:x:0:0\n");
  std::string changed() const { return config.string() + " changed while pushing - not written"; }
};

TEST(RewriteFile, ReplacesOnlyTheFileThatWasRead) {
  struct Case {
    const char* label;
    std::function<void(const SwapScene&)> swap;
  } cases[] = {
      {"the file swapped for a link",
       [](const SwapScene& s) {
         fs::remove(s.config);
         fs::create_symlink(s.victim, s.config);
       }},
      {"its directory swapped for a link",
       [](const SwapScene& s) {
         fs::rename(s.dir / "shared", s.dir / "shared.old");
         fs::create_directory_symlink(s.dir / "etc", s.dir / "shared");
       }},
      {"the file replaced by another",
       [](const SwapScene& s) {
         s.dir.write("shared/other", "color0 #111111\n");
         fs::rename(s.dir / "shared/other", s.config);
       }},
      {"the file removed", [](const SwapScene& s) { fs::remove(s.config); }},
  };
  for (const Case& c : cases) {
    const SwapScene scene;
    const auto read = read_file_id(scene.config.string());
    ASSERT_TRUE(read.has_value()) << c.label;
    c.swap(scene);
    const bool there = fs::exists(scene.config);
    const std::string there_before = there ? testing::read_file(scene.config) : "";

    const auto written = rewrite_same_file(scene.config.string(), "color0 #ffffff\n", read->id);

    ASSERT_FALSE(written.has_value()) << c.label;
    EXPECT_EQ(written.error().kind, CHANGED) << c.label;
    EXPECT_EQ(written.error().message, scene.changed()) << c.label;
    EXPECT_EQ(write_failure(scene.config.string(), written.error()), scene.changed()) << c.label;
    EXPECT_EQ(testing::read_file(scene.victim), "root:x:0:0\n") << c.label;
    EXPECT_EQ(fs::exists(scene.config), there) << c.label;
    if (there) {
      EXPECT_EQ(testing::read_file(scene.config), there_before) << c.label;
    }
    EXPECT_EQ(entries(scene.dir / "etc"), std::vector<std::string>{"k.conf"}) << c.label;
  }

  // Unchanged, it is written, and the new file is the one to check against next time.
  const SwapScene scene;
  const auto read = read_file_id(scene.config.string());
  ASSERT_TRUE(read.has_value());
  const auto written = rewrite_same_file(scene.config.string(), "color0 #ffffff\n", read->id);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(testing::read_file(scene.config), "color0 #ffffff\n");
  EXPECT_EQ(written->id, read_file_id(scene.config.string())->id);
  EXPECT_FALSE(rewrite_same_file(scene.config.string(), "again\n", read->id).has_value());
  EXPECT_TRUE(rewrite_same_file(scene.config.string(), "again\n", written->id).has_value());
}

// What the rename hook runs in this process, while a test sets it.
std::function<void(const std::string&)> at_rename;

void run_at_rename(const std::string& path) {
  if (at_rename) at_rename(path);
}

// The file's change time as it stands.
std::pair<std::int64_t, std::int64_t> change_time(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {-1, -1};
  return {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

// Runs `touch` on the file until its change time has moved: a clock that ticks coarsely can leave
// it where it was for a few milliseconds.
void until_the_change_time_moves(const std::string& path, const std::function<void()>& touch) {
  const auto before = change_time(path);
  for (int i = 0; i < 1'000'000 && change_time(path) == before; ++i)
    touch();
  ASSERT_NE(change_time(path), before) << path;
}

// Puts a new file with the bytes at the path by a rename. The file that stood there is kept under
// another name for the rest of the run, so that its inode number is not handed to the new file.
void replace_with(const std::string& path, const std::string& bytes) {
  static const TempDir kept;
  static int count = 0;
  const std::string keep = (kept / std::to_string(count++)).string();
  ASSERT_EQ(::link(path.c_str(), keep.c_str()), 0) << std::strerror(errno);
  std::ofstream(path + ".copy") << bytes;
  ASSERT_EQ(::rename((path + ".copy").c_str(), path.c_str()), 0);
  struct stat before {
  }, now{};
  ASSERT_EQ(::stat(keep.c_str(), &before), 0);
  ASSERT_EQ(::stat(path.c_str(), &now), 0);
  ASSERT_NE(before.st_ino, now.st_ino);
}

// Ways to change a file after it was read, in place (keeping its device and inode) or by putting
// another file at its name, each run until its change time has moved, as an edit made a moment
// after the read would move it.
struct InPlace {
  const char* label;
  std::function<void(const std::string& path)> change;
  // Whether bytes change: only then is the file no longer the file that was read.
  bool bytes_change;
};

const InPlace IN_PLACE[] = {
    {"a line appended",
     [](const std::string& path) {
       until_the_change_time_moves(path,
                                   [&] { std::ofstream(path, std::ios::app) << "font_size 12\n"; });
     },
     true},
    {"the same number of bytes written over",
     [](const std::string& path) {
       until_the_change_time_moves(
           path, [&] { std::fstream(path, std::ios::in | std::ios::out) << "color0 #00000f"; });
     },
     true},
    {"bytes written over and the modification time put back",
     [](const std::string& path) {
       struct stat st {};
       ASSERT_EQ(::stat(path.c_str(), &st), 0);
       until_the_change_time_moves(path, [&] {
         std::fstream(path, std::ios::in | std::ios::out) << "color0 #00000f";
         const struct timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       });
     },
     true},
    {"touched",
     [](const std::string& path) {
       until_the_change_time_moves(
           path, [&] { ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); });
     },
     false},
    {"its mode set to the mode it has",
     [](const std::string& path) {
       until_the_change_time_moves(path, [&] { ASSERT_EQ(::chmod(path.c_str(), 0644), 0); });
     },
     false},
    // As a FUSE mount that hands out a new inode number for the same file shows it.
    {"replaced by a file holding the bytes read",
     [](const std::string& path) { replace_with(path, "color0 #000000\n"); }, false},
    {"replaced by a file of other bytes",
     [](const std::string& path) { replace_with(path, "color0 #00000f\n"); }, true},
};

// A rewrite of the file read as "color0 #000000\n", changed so after the read: before the
// rewrite begins, or right before the rename. Its result, with the file's bytes after it and
// what the directory holds.
struct RewriteAfter {
  std::string label;
  std::string path;
  std::expected<Replaced, format::FsError> written;
  std::string edited;
  std::string after;
  std::vector<std::string> entries;
};

// `prepare` runs on the file before it is read, `look` on it once the rewrite is done.
RewriteAfter rewrite_after(const InPlace& edit, bool at_the_rename,
                           const std::function<void(const std::string&)>& prepare = {},
                           const std::function<void(const std::string&)>& look = {}) {
  RewriteAfter out{fmt::format("{}, {}", edit.label,
                               at_the_rename ? "right before the rename" : "before the rewrite"),
                   "",
                   std::unexpected(format::FsError{}),
                   "",
                   "",
                   {}};
  TempDir dir;
  const auto config = dir.write("kitty.conf", "color0 #000000\n");
  out.path = config.string();
  ::chmod(config.c_str(), 0644);
  if (prepare) prepare(out.path);
  const auto read = read_file_id(config.string());
  if (!read) return out;
  before_rename_for_tests(&run_at_rename);
  if (at_the_rename) {
    at_rename = [&](const std::string& path) {
      edit.change(path);
      out.edited = testing::read_file(path);
    };
  } else {
    edit.change(config.string());
    out.edited = testing::read_file(config);
  }
  out.written = rewrite_same_file(config.string(), "color0 #ffffff\n", read->id);
  at_rename = nullptr;
  before_rename_for_tests(nullptr);
  out.after = testing::read_file(config);
  out.entries = entries(dir.path());
  if (look) look(out.path);
  return out;
}

// An editor that saves into the file itself, or a `>>`, keeps its device and inode; its bytes
// tell, as they do for another file put at the name. A file changed so after it was read, before
// the rewrite begins or right before the rename, is left as it stands, and the rewrite says so,
// naming the file once.
TEST(RewriteFile, AFileChangedInPlaceSinceItWasReadIsLeftAsItStands) {
  for (const InPlace& edit : IN_PLACE) {
    if (!edit.bytes_change) continue;
    for (const bool at_the_rename : {false, true}) {
      const RewriteAfter r = rewrite_after(edit, at_the_rename);
      ASSERT_FALSE(r.written.has_value()) << r.label;
      EXPECT_EQ(r.written.error().kind, CHANGED) << r.label;
      EXPECT_EQ(write_failure(r.path, r.written.error()),
                r.path + " changed while pushing - not written")
          << r.label;
      EXPECT_NE(r.edited, "color0 #000000\n") << r.label;
      EXPECT_EQ(r.after, r.edited) << r.label;
      EXPECT_EQ(r.entries, std::vector<std::string>{"kitty.conf"}) << r.label;
    }
  }
}

// A file whose change time or inode number alone moved since it was read (a touch, a chmod that
// changes nothing, or a FUSE mount's caches, which move them with no byte written) still holds
// the bytes read, and is written.
TEST(RewriteFile, AFileThatStillHoldsTheBytesReadIsWritten) {
  for (const InPlace& edit : IN_PLACE) {
    if (edit.bytes_change) continue;
    for (const bool at_the_rename : {false, true}) {
      const RewriteAfter r = rewrite_after(edit, at_the_rename);
      ASSERT_TRUE(r.written.has_value()) << r.label << ": " << r.written.error().message;
      EXPECT_EQ(r.edited, "color0 #000000\n") << r.label;
      EXPECT_EQ(r.after, "color0 #ffffff\n") << r.label;
      EXPECT_EQ(r.entries, std::vector<std::string>{"kitty.conf"}) << r.label;
    }
  }
}

// How a file's access stands: its mode, owner, group, access ACL and one user attribute.
struct Access {
  unsigned mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::optional<std::string> acl;
  std::optional<std::string> origin;
  friend bool operator==(const Access&, const Access&) = default;
};

void PrintTo(const Access& a, std::ostream* out) {
  *out << fmt::format("mode {:o}, owner {}, group {}, {} ACL, origin {}", a.mode, a.uid, a.gid,
                      a.acl ? "an" : "no", a.origin.value_or("none"));
}

Access access_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return Access{st.st_mode & 07777u, st.st_uid, st.st_gid,
                attribute(path, "system.posix_acl_access"), attribute(path, "user.origin")};
}

constexpr std::uint32_t NO_ID = 0xffffffff, OTHER_USER = 4242;

// An ACL that lets another user write the file.
const std::string WRITABLE_BY_ANOTHER = stored_acl({{0x01, 6, NO_ID},
                                                    {0x02, 6, OTHER_USER},
                                                    {0x04, 4, NO_ID},
                                                    {0x10, 6, NO_ID},
                                                    {0x20, 4, NO_ID}});

bool set_acl(const std::string& path, const std::string& acl) {
  return ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
}

// A change of a file's access that leaves its bytes, as its owner may make one while a push runs;
// false where it cannot be made here (a chown needs root). The file starts as 0644 with the
// attribute user.origin, and with `prepare` as it says.
struct AccessChange {
  const char* label;
  std::function<bool(const std::string&)> change;
  std::function<bool(const std::string&)> prepare = {};
};

const AccessChange ACCESS_CHANGES[] = {
    {"its mode narrowed", [](const std::string& p) { return ::chmod(p.c_str(), 0600) == 0; }},
    {"given to another group",
     [](const std::string& p) { return ::geteuid() == 0 && ::chown(p.c_str(), -1, 65534) == 0; }},
    {"given to another owner",
     [](const std::string& p) { return ::geteuid() == 0 && ::chown(p.c_str(), 65534, -1) == 0; }},
    {"an ACL entry added", [](const std::string& p) { return set_acl(p, WRITABLE_BY_ANOTHER); }},
    {"its ACL taken away",
     [](const std::string& p) {
       return ::removexattr(p.c_str(), "system.posix_acl_access") == 0 &&
              ::chmod(p.c_str(), 0640) == 0;
     },
     [](const std::string& p) { return set_acl(p, WRITABLE_BY_ANOTHER); }},
    {"a user attribute set",
     [](const std::string& p) { return ::setxattr(p.c_str(), "user.origin", "mine", 4, 0) == 0; }},
    {"a user attribute taken away",
     [](const std::string& p) { return ::removexattr(p.c_str(), "user.origin") == 0; }},
};

// A change of the file's access alone, made after it was read: made before the rewrite begins,
// the new file takes the access as changed; made while the file is written, the access the new
// file was given is no longer the file's, and the file is left as it stands rather than have the
// change undone. Either way the file ends with its access as its owner left it.
TEST(RewriteFile, AChangeOfItsAccessMadeWhileItIsWrittenIsNeverUndone) {
  for (const AccessChange& c : ACCESS_CHANGES) {
    for (const bool at_the_rename : {false, true}) {
      bool made = true, supported = true;
      Access changed_to, ended;
      const InPlace edit{c.label,
                         [&](const std::string& path) {
                           made = c.change(path);
                           changed_to = access_of(path);
                         },
                         false};
      const RewriteAfter r = rewrite_after(
          edit, at_the_rename,
          [&](const std::string& path) {
            supported = ::setxattr(path.c_str(), "user.origin", "dotfiles", 8, 0) == 0 &&
                        (!c.prepare || c.prepare(path));
          },
          [&](const std::string& path) { ended = access_of(path); });
      if (!supported) GTEST_SKIP() << "no ACLs or user attributes under " << r.path;
      if (!made) continue;
      if (at_the_rename) {
        ASSERT_FALSE(r.written.has_value()) << r.label;
        EXPECT_EQ(r.written.error().kind, CHANGED) << r.label;
        EXPECT_EQ(r.after, "color0 #000000\n") << r.label;
      } else {
        ASSERT_TRUE(r.written.has_value()) << r.label << ": " << r.written.error().message;
        EXPECT_EQ(r.after, "color0 #ffffff\n") << r.label;
      }
      EXPECT_EQ(ended, changed_to) << r.label;
      EXPECT_EQ(r.entries, std::vector<std::string>{"kitty.conf"}) << r.label;
    }
  }
}

// rclone reports a file's modification time as its change time and keeps its inode number, so an
// edit of the same size whose modification time is put back (`cp -p`, `touch -d`, a sync tool)
// leaves the file's status as it was read. Such an edit is left as it stands all the same: the
// last look before the rename reads the bytes.
TEST(RewriteFile, AnEditItsStatusDoesNotShowIsLeftAsItStands) {
  TempDir dir;
  const auto config = dir.write("kitty.conf", "font_size 12\ncolor0 #000000\n");
  const auto read = read_file_id(config.string());
  ASSERT_TRUE(read.has_value());
  std::fstream(config, std::ios::in | std::ios::out) << "font_size 13";
  // The status as such a file system shows it now, with the bytes as read.
  struct stat st {};
  ASSERT_EQ(::stat(config.c_str(), &st), 0);
  FileId shown = read->id;
  shown.ctime_sec = st.st_ctim.tv_sec;
  shown.ctime_nsec = st.st_ctim.tv_nsec;

  const auto written = rewrite_same_file(config.string(), "font_size 12\ncolor0 #ffffff\n", shown);

  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind, CHANGED);
  EXPECT_EQ(testing::read_file(config), "font_size 13\ncolor0 #000000\n");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kitty.conf"});
}

// tintra's own files (a theme, the state file, an exported Ghostty theme) are replaced whole
// without a read to check against. A change of the access of the file replaced, made while it is
// written, is taken over by the new file, which holds the new bytes; a copy, which takes its
// source's access, is refused instead. Either way the file ends with the access its owner left it.
TEST(AtomicReplace, AChangeOfTheReplacedFilesAccessMadeWhileItIsWrittenIsKept) {
  for (const AccessChange& c : ACCESS_CHANGES) {
    for (const bool copy : {false, true}) {
      const std::string label = fmt::format("{}, {}", c.label, copy ? "a copy" : "a file");
      TempDir dir;
      const auto target = dir.write("own.toml", "old\n");
      const auto source = dir.write("source", "new\n");
      ::chmod(target.c_str(), 0644);
      ::chmod(source.c_str(), 0644);
      if (::setxattr(target.c_str(), "user.origin", "dotfiles", 8, 0) != 0 ||
          (c.prepare && !c.prepare(target.string()))) {
        GTEST_SKIP() << "no ACLs or user attributes under " << dir.path();
      }
      bool made = true;
      Access changed_to;
      at_rename = [&](const std::string& path) {
        if (path != target.string()) return;
        made = c.change(path);
        changed_to = access_of(path);
      };
      before_rename_for_tests(&run_at_rename);
      const auto written = copy ? copied(source.string(), target.string())
                                : atomic_replace(target.string(), "new\n");
      before_rename_for_tests(nullptr);
      at_rename = nullptr;
      if (!made) continue;
      if (copy) {
        ASSERT_FALSE(written.has_value()) << label;
        EXPECT_EQ(written.error().kind, CHANGED) << label;
        // No push: the word says what was done, and the path is named once.
        EXPECT_EQ(write_failure(target.string(), written.error()),
                  target.string() + " changed while writing - not written")
            << label;
        EXPECT_EQ(testing::read_file(target), "old\n") << label;
      } else {
        ASSERT_TRUE(written.has_value()) << label << ": " << written.error().message;
        EXPECT_EQ(testing::read_file(target), "new\n") << label;
      }
      EXPECT_EQ(access_of(target.string()), changed_to) << label;
      EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"own.toml", "source"})) << label;
    }
  }
}

// Names swapped as fast as a thread can while writes run: whatever the timing, the file the link
// leads to is never written with the bytes read from the configuration.
TEST(RewriteFile, ASwappingThreadNeverGetsTheLinkedFileWritten) {
  const SwapScene scene;
  const std::string link = (scene.dir / "shared/k.conf.link").string();
  const std::string file = (scene.dir / "shared/k.conf.file").string();
  const std::string config = scene.config.string();
  // In turn a link to the other file and a regular file of the user's are renamed into place,
  // each made afresh, so that a write of ours in between never ends the game. A rewrite that only
  // resolved the path again writes the linked file within a few hundred tries.
  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    while (!stop) {
      static_cast<void>(::symlink(scene.victim.c_str(), link.c_str()));
      static_cast<void>(::rename(link.c_str(), config.c_str()));
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        static_cast<void>(::write(fd, "color0 #000000\n", 15));
        ::close(fd);
      }
      static_cast<void>(::rename(file.c_str(), config.c_str()));
    }
  });
  int written = 0, refused = 0;
  for (int i = 0; i < 100'000 && written + refused < 400; ++i) {
    const auto read = read_file_id(scene.config.string());
    // Read through the link, the bytes are the other file's: a push would write them back there
    // only as that file's own, and never below "/etc" (next test).
    if (!read || read->bytes == "root:x:0:0\n") continue;
    const auto done = rewrite_same_file(scene.config.string(), "color0 #ffffff\n", read->id);
    if (done) {
      ++written;
    } else {
      ++refused;
      EXPECT_EQ(done.error().kind, CHANGED) << done.error().message;
    }
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(testing::read_file(scene.victim), "root:x:0:0\n")
      << written << " written, " << refused << " refused";
}

TEST(RewriteFile, NeverWritesAFileUnderEtc) {
  const testing::SystemDir system;
  const fs::path victim = fs::path(system.path()) / "k.conf";
  std::ofstream(victim) << "root:x:0:0\n";
  TempDir dir;
  const fs::path link = dir / "k.conf";
  fs::create_symlink(victim, link);
  fs::create_directory_symlink(system.path(), dir / "etc");
  for (const fs::path& path : {link, dir / "etc/k.conf"}) {
    const auto written = rewrite_file(path.string(), "color0 #ffffff\n");
    ASSERT_FALSE(written.has_value()) << path;
    EXPECT_EQ(written.error().message, "refusing to write system path: " + path.string());
  }
  // Read while it was the user's own file, swapped for a link into "/etc" before the write.
  const auto config = dir.write("shared/k.conf", "color0 #000000\n");
  const auto read = read_file_id(config.string());
  ASSERT_TRUE(read.has_value());
  fs::remove(config);
  fs::create_symlink(victim, config);
  const auto written = rewrite_same_file(config.string(), "color0 #ffffff\n", read->id);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, config.string() + " changed while pushing - not written");
  EXPECT_EQ(testing::read_file(victim), "root:x:0:0\n");
  EXPECT_EQ(entries(system.path()), std::vector<std::string>{"k.conf"});
}

// The random parts of a test's temporary names: the first draw gives `PLANTED_DRAW`, the name a
// test plants a file at, and so does every later one while `draws_repeat` holds.
constexpr std::uint64_t PLANTED_DRAW = 0x5eed;
bool draws_repeat = true;
int draws = 0;

std::uint64_t planted_draw() {
  return draws++ == 0 || draws_repeat ? PLANTED_DRAW : PLANTED_DRAW + draws;
}

// Another user plants the temporary file's name in a shared sticky directory, hoping to receive
// a private configuration's bytes: the name is never opened nor followed, but passed over for
// another; only the user's own stale leftover gives way. A write whose every draw meets a planted
// name gives up, after a few.
TEST(TemporaryFile, APlantedNameIsNeverOpened) {
  const testing::TempRandom random(&planted_draw);
  TempDir dir;
  fs::create_directories(dir / "shared");
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
  const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  const std::string secret = "color0 #000000\nremote_control_password hunter2\n";
  struct Case {
    const char* label;
    bool foreign;
    bool link;
    bool old;
    bool repeat;
    bool written;
  } cases[] = {
      {"another user's file", true, false, false, true, false},
      {"another user's old file", true, false, true, true, false},
      {"a link", false, true, true, true, false},
      {"the user's own fresh file", false, false, false, true, false},
      {"the user's own stale leftover", false, false, true, true, true},
      {"another user's file, then a free name", true, false, false, false, true},
      {"a link, then a free name", false, true, true, false, true},
      {"the user's own fresh file, then a free name", false, false, false, false, true},
  };
  for (const Case& c : cases) {
    if (c.foreign && nobody == nullptr) continue;
    const auto config = dir.write("shared/k.conf", secret);
    ASSERT_EQ(::chmod(config.c_str(), 0600), 0);
    const fs::path planted = testing::temp_name_with(config.string(), PLANTED_DRAW);
    const auto bait = dir.write("bait", "");
    if (c.link) {
      fs::create_symlink(bait, planted);
    } else {
      std::ofstream(planted) << "planted";
      ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
    }
    if (c.foreign) {
      ASSERT_EQ(::lchown(planted.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    if (c.old) age(planted, LONG_AGO);
    draws_repeat = c.repeat;
    draws = 0;

    const auto written = rewrite_file(config.string(), "color0 #ffffff\n");

    EXPECT_EQ(written.has_value(), c.written) << c.label;
    EXPECT_EQ(testing::read_file(config), c.written ? "color0 #ffffff\n" : secret) << c.label;
    const bool goes = c.written && c.repeat;
    EXPECT_EQ(fs::exists(fs::symlink_status(planted)), !goes) << c.label;
    if (!written) {
      EXPECT_EQ(written.error().message,
                "cannot create temporary file " + planted.string() + ": File exists")
          << c.label;
      EXPECT_GT(draws, 1) << c.label << ": no other name was tried";
    }
    if (!goes) {
      EXPECT_EQ(testing::read_file(c.link ? bait : planted), c.link ? "" : "planted") << c.label;
      struct stat st {};
      ASSERT_EQ(::lstat(planted.c_str(), &st), 0) << c.label;
      EXPECT_EQ(S_ISLNK(st.st_mode), c.link) << c.label;
      if (c.foreign) {
        EXPECT_EQ(st.st_uid, nobody->pw_uid) << c.label;
      }
      fs::remove(planted);
    }
    EXPECT_EQ(entries(dir / "shared"), std::vector<std::string>{"k.conf"}) << c.label;
  }
  // Theme files and the state file are made the same way.
  draws_repeat = true;
  const auto state = dir.write("shared/state.toml", "current = \"a\"\n");
  dir.write(testing::temp_name_with("shared/state.toml", PLANTED_DRAW), "planted");
  EXPECT_FALSE(atomic_replace(state.string(), "current = \"b\"\n").has_value());
  EXPECT_EQ(testing::read_file(state), "current = \"a\"\n");
}

// An ending signal that arrives while a temporary file is being closed removes it only once it is
// closed: on a FUSE mount without a write cache, a file removed while still open comes back when
// the process's descriptors close. The directory's events tell which came first.
TEST(TemporaryFile, AnEndingSignalWhileItClosesRemovesItOnceClosed) {
  TempDir dir;
  const auto target = dir.write("kitty.conf", "color0 #000000\n");
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  const struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } guard{watch};
  ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CLOSE_WRITE | IN_DELETE), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    before_temp_close_for_tests([] { ::raise(SIGTERM); });
    static_cast<void>(atomic_replace(target.string(), "color0 #ffffff\n"));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;

  std::vector<std::string> events;
  alignas(struct inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      if (event->len > 0 && std::string_view(event->name) != "kitty.conf")
        events.emplace_back((event->mask & IN_DELETE) ? "removed" : "closed");
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
  EXPECT_EQ(events, (std::vector<std::string>{"closed", "removed"}));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kitty.conf"});
  EXPECT_EQ(testing::read_file(target), "color0 #000000\n");
}

// A leftover of this process's id, of an older run's form or the present one, blocks no write
// while it is fresh: a tintra that was pid 1 of a container and was killed mid-push leaves one
// for every later pid 1. It stays, as it may be a live write of a tintra in another pid namespace.
TEST(TemporaryFile, AFreshLeftoverOfThisProcessIdBlocksNoWrite) {
  TempDir dir;
  const auto config = dir.write("kitty.conf", "old\n");
  const std::vector<std::string> leftovers = {
      "kitty.conf." + std::to_string(::getpid()) + ".tmp",
      fs::path(temp_path(config.string())).filename().string()};
  for (const std::string& leftover : leftovers)
    dir.write(leftover, "a killed run's");

  const auto written = rewrite_file(config.string(), "new\n");

  ASSERT_TRUE(written.has_value()) << written.error().message;
  EXPECT_EQ(testing::read_file(config), "new\n");
  for (const std::string& leftover : leftovers)
    EXPECT_EQ(testing::read_file(dir / leftover), "a killed run's") << leftover;
  std::vector<std::string> left = leftovers;
  left.push_back("kitty.conf");
  std::ranges::sort(left);
  EXPECT_EQ(entries(dir.path()), left);
}

// ---- The fence, and what every writer keeps

// Runs `body` as the user nobody in a child and gives its exit status; -1 when the test cannot
// change users (it must run as root, and nobody must exist).
template <class Body>
int as_nobody(Body body) {
  const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  if (nobody == nullptr) return -1;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The process's umask, which a new file's mode honours.
unsigned current_umask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Root's copy of a user's set-user-ID program would run as root for that user: a copy keeps a
// set-id bit only when it has the owner or group the bit stands for.
TEST(CopyFile, KeepsASetIdBitOnlyWithTheOwnerOrGroupItStandsFor) {
  const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  if (nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody to own the copied file";
  TempDir dir;
  struct Case {
    const char* label;
    uid_t uid;
    gid_t gid;
    unsigned mode;
    unsigned copied;
  } cases[] = {
      {"another user's set-user-ID file", nobody->pw_uid, ::getegid(), 04755, 0755},
      {"another group's set-group-ID file", ::geteuid(), nobody->pw_gid, 02750, 0750},
      {"both", nobody->pw_uid, nobody->pw_gid, 06711, 0711},
      {"the copier's own", ::geteuid(), ::getegid(), 06755, 06755},
  };
  // A tree every class may search, so that only the set-id bits tell the copy from its source.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  for (const Case& c : cases) {
    const auto from = dir.write("kitty.conf", "#!/bin/sh\n");
    ASSERT_EQ(::chown(from.c_str(), c.uid, c.gid), 0) << c.label;
    ASSERT_EQ(::chmod(from.c_str(), c.mode), 0) << c.label;
    const fs::path to = dir / "kitty.conf.tintra.bak";

    ASSERT_TRUE(copy_file(from.string(), to.string()).has_value()) << c.label;

    EXPECT_EQ(testing::read_file(to), "#!/bin/sh\n") << c.label;
    EXPECT_EQ(mode_of(to), c.copied) << c.label;
    struct stat st {};
    ASSERT_EQ(::stat(to.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid()) << c.label << ": a copy is never given away";
    fs::remove(to);
  }
  // The same the other way round: nobody's copy of root's set-user-ID file.
  const auto root_program = dir.write("program", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(root_program.c_str(), 04755), 0);
  fs::create_directory(dir / "nobody");
  ASSERT_EQ(::chown((dir / "nobody").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const fs::path copy = dir / "nobody/program.bak";
  EXPECT_EQ(as_nobody([&] { return copy_file(root_program.string(), copy.string()) ? 0 : 1; }), 0);
  EXPECT_EQ(mode_of(copy), 0755u);
}

// The fence's refusal of `path`.
std::string refused(const fs::path& path) {
  return "refusing to write system path: " + path.string();
}

// Root copying a file that only root could read (a 0644 file in its 0700 home, planted as a link
// by a user) into that user's directory must not hand it over: a class of users that cannot
// reach or read the source gets nothing on the copy. What every class can read stays so.
TEST(CopyFile, NeverOpensToAClassWhatItCouldNotReachAtTheSource) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  struct Case {
    const char* label;
    unsigned dir_mode;
    unsigned file_mode;
    unsigned copied;
  } cases[] = {
      {"a readable file in a private directory", 0700, 0644, 0600},
      {"a readable file in a world-readable tree", 0755, 0644, 0644},
      {"a directory shut to others", 0750, 0664, 0660},
      {"a directory that others may only search", 0711, 0644, 0644},
      {"a file shut to its group", 0755, 0604, 0604},
      {"a file shut to others", 0755, 0640, 0640},
  };
  for (const Case& c : cases) {
    const fs::path from = dir.write("private/deeper/secret", "key = hunter2\n");
    ASSERT_EQ(::chmod(from.c_str(), c.file_mode), 0) << c.label;
    ASSERT_EQ(::chmod((dir / "private").c_str(), c.dir_mode), 0) << c.label;
    // Read through a link, as a planted shipped theme is: the path it resolves to counts.
    fs::create_directory_symlink(dir / "private/deeper", dir / "shipped");
    const fs::path to = dir / "copy";

    ASSERT_TRUE(copy_file((dir / "shipped/secret").string(), to.string()).has_value()) << c.label;

    EXPECT_EQ(testing::read_file(to), "key = hunter2\n") << c.label;
    EXPECT_EQ(mode_of(to), c.copied) << c.label;
    fs::remove(dir / "shipped");
    fs::remove(to);
  }
}

// The debug log is appended where it stands, made when missing, and never waited on: a line
// that cannot go without waiting is lost instead.
TEST(AppendFile, AppendsOrMakesTheFileAndNeverWaits) {
  TempDir dir;
  const fs::path log = dir.write("old.log", "old\n");
  ASSERT_TRUE(append_file(log.string(), "line\n").has_value());
  EXPECT_EQ(testing::read_file(log), "old\nline\n");

  const mode_t mask = ::umask(027);
  const auto made = append_file((dir / "new.log").string(), "line\n");
  ::umask(mask);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(testing::read_file(dir / "new.log"), "line\n");
  EXPECT_EQ(mode_of(dir / "new.log"), 0640u);

  // A link is followed once to where it leads: a log kept elsewhere, or a device.
  fs::create_symlink(log, dir / "elsewhere.log");
  ASSERT_TRUE(append_file((dir / "elsewhere.log").string(), "more\n").has_value());
  EXPECT_EQ(testing::read_file(log), "old\nline\nmore\n");
  fs::create_symlink("/dev/null", dir / "null.log");
  EXPECT_TRUE(append_file((dir / "null.log").string(), "gone\n").has_value());

  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(append_file(fifo.string(), "lost\n").has_value());
  EXPECT_FALSE(append_file(dir.str(), "lost\n").has_value());
}

// A log name planted as a link into the fenced directory, dangling or not, is refused: nothing
// is made or appended there ("/etc/ld.so.preload" would load a library into every program).
TEST(AppendFile, ALinkAtTheNameIntoTheFenceIsRefused) {
  const testing::SystemDir system;
  const fs::path victim = system.dir().write("passwd", "root:x:0:0\n");
  TempDir dir;
  for (const fs::path& into : {fs::path(system.path()) / "ld.so.preload", victim}) {
    const fs::path log = dir / "debug.log";
    fs::create_symlink(into, log);
    const auto appended = append_file(log.string(), "tintra.app: x\n");
    ASSERT_FALSE(appended.has_value()) << into;
    EXPECT_EQ(appended.error().message, refused(log)) << into;
    fs::remove(log);
  }
  EXPECT_EQ(entries(system.path()), std::vector<std::string>{"passwd"});
  EXPECT_EQ(testing::read_file(victim), "root:x:0:0\n");
}

// A removal takes the regular file at the name, never what a link there leads to, nor a directory.
TEST(RemoveFile, RemovesARegularFileOnlyAndNeverFollowsTheName) {
  TempDir dir;
  const fs::path file = dir.write("kitty.conf.tintra.bak", "x\n");
  ASSERT_TRUE(remove_file(file.string()).has_value());
  EXPECT_FALSE(fs::exists(file));

  const fs::path kept = dir.write("kept", "x\n");
  fs::create_symlink(kept, dir / "link");
  fs::create_directory(dir / "sub");
  for (const fs::path& other : {dir / "link", dir / "sub"}) {
    const auto removed = remove_file(other.string());
    ASSERT_FALSE(removed.has_value()) << other;
    EXPECT_EQ(removed.error().kind, NOT_REGULAR) << other;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  EXPECT_EQ(testing::read_file(kept), "x\n");
  EXPECT_FALSE(remove_file((dir / "missing").string()).has_value());
}

// A new configuration is made only where nothing stands, and never in the fence: a dangling link
// at its name is followed only to a place outside it, and no file is ever emptied.
TEST(CreateFile, MakesOnlyNewFilesAndNeverInTheFence) {
  const testing::SystemDir system;
  const fs::path victim = system.dir().write("passwd", "root:x:0:0\n");
  TempDir dir;
  fs::create_directories(dir / "dotfiles");
  const fs::path config = dir / "config";
  struct Case {
    const char* label;
    std::optional<fs::path> link;
    std::string error;
    fs::path made;
  } cases[] = {
      {"nothing at the name", std::nullopt, "", config},
      {"a dangling link into the fence", fs::path(system.path()) / "nologin", refused(config), ""},
      {"a link to a file in the fence", victim, refused(config), ""},
      {"a link to the fence's directory", fs::path(system.path()), "Is a directory", ""},
      {"a dangling link to the user's dotfiles", dir / "dotfiles/config", "",
       dir / "dotfiles/config"},
      {"a relative dangling link", fs::path("dotfiles/config"), "", dir / "dotfiles/config"},
  };
  for (const Case& c : cases) {
    if (c.link) fs::create_symlink(*c.link, config);

    const auto made = create_file(config.string(), "");

    EXPECT_EQ(made ? "" : made.error().message, c.error) << c.label;
    if (!c.made.empty()) {
      EXPECT_TRUE(fs::is_regular_file(c.made)) << c.label;
      EXPECT_EQ(mode_of(c.made), 0666u & ~current_umask()) << c.label;
    }
    EXPECT_EQ(testing::read_file(victim), "root:x:0:0\n") << c.label;
    EXPECT_EQ(entries(system.path()), std::vector<std::string>{"passwd"}) << c.label;
    fs::remove(config);
    fs::remove(dir / "dotfiles/config");
  }
  // An existing file is left as it is, however it is reached.
  const auto kept = dir.write("dotfiles/config", "background = #123456\n");
  fs::create_symlink(kept, config);
  EXPECT_TRUE(create_file(config.string(), "").has_value());
  EXPECT_TRUE(create_file(kept.string(), "").has_value());
  EXPECT_EQ(testing::read_file(kept), "background = #123456\n");
}

// Where the file system has neither a rename that never replaces nor hard links, a new file is
// made by an exclusive open of its name: with its bytes and a new file's mode, never over what
// stands there, never in the fence, and with no temporary file left beside it.
TEST(CreateFile, WithoutExclusiveRenameOrLinksAnExclusiveOpenMakesIt) {
  const testing::NoExclusiveRename no_exclusive_rename;
  const testing::SystemDir system;
  TempDir dir;
  const fs::path config = dir / "config";
  struct Case {
    const char* label;
    std::optional<fs::path> link;
    std::optional<std::string> existing;
    std::string error;
    std::string bytes;
  } cases[] = {
      {"nothing at the name", std::nullopt, std::nullopt, "", "theme = dusk\n"},
      {"a file at the name", std::nullopt, "font-size = 12\n", "", "font-size = 12\n"},
      {"a dangling link into the fence", fs::path(system.path()) / "nologin", std::nullopt,
       refused(config), ""},
  };
  for (const Case& c : cases) {
    if (c.link) fs::create_symlink(*c.link, config);
    if (c.existing) dir.write("config", *c.existing);

    const auto made = create_file(config.string(), "theme = dusk\n");

    EXPECT_EQ(made ? "" : made.error().message, c.error) << c.label;
    if (c.error.empty()) {
      EXPECT_EQ(testing::read_file(config), c.bytes) << c.label;
      if (!c.existing) {
        EXPECT_EQ(mode_of(config), 0666u & ~current_umask()) << c.label;
      }
    }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"config"}) << c.label;
    EXPECT_TRUE(fs::is_empty(system.path())) << c.label;
    fs::remove(config);
  }
}

// The name flips as fast as a thread can between nothing, a dangling link to the user's own
// directory, a link to a file in the fence and a dangling link into it: whatever the timing, no
// file in the fence is made or emptied.
TEST(CreateFile, AFlippingLinkNeverReachesTheFence) {
  const testing::SystemDir system;
  const fs::path victim = system.dir().write("passwd", "root:x:0:0\n");
  TempDir dir;
  const std::string config = (dir / "config").string();
  const std::string own = (dir / "own").string();
  const std::string next = (dir / "next").string();
  const std::string nologin = system.path() + "/nologin";
  std::atomic<bool> stop = false;
  std::thread flipper([&] {
    while (!stop) {
      static_cast<void>(::unlink(config.c_str()));
      static_cast<void>(::unlink(own.c_str()));
      static_cast<void>(::symlink(own.c_str(), next.c_str()));
      static_cast<void>(::rename(next.c_str(), config.c_str()));
      static_cast<void>(::symlink(victim.c_str(), next.c_str()));
      static_cast<void>(::rename(next.c_str(), config.c_str()));
      static_cast<void>(::symlink(nologin.c_str(), next.c_str()));
      static_cast<void>(::rename(next.c_str(), config.c_str()));
    }
  });
  int made = 0, refusals = 0;
  for (int i = 0; i < 2000; ++i) {
    const auto done = create_file(config, "");
    done ? ++made : ++refusals;
  }
  stop = true;
  flipper.join();
  EXPECT_EQ(testing::read_file(victim), "root:x:0:0\n")
      << made << " made, " << refusals << " refused";
  EXPECT_EQ(entries(system.path()), std::vector<std::string>{"passwd"});
}

// One writer, and the path it writes.
struct Writer {
  const char* label;
  fs::path path;
  std::function<std::expected<void, format::FsError>(const std::string&)> write;
};

// Every writer, each at its own path in `root`, where a file "passwd" stands; a copy is taken of
// `source`.
std::vector<Writer> every_writer(const fs::path& root, const fs::path& source) {
  return {
      {"atomic replace", root / "state.toml",
       [](const std::string& p) { return atomic_replace(p, "current = \"evil\"\n"); }},
      {"atomic replace of a file there", root / "passwd",
       [](const std::string& p) { return atomic_replace(p, "evil::0:0\n"); }},
      {"rewrite", root / "passwd",
       [](const std::string& p) { return rewrite_file(p, "evil::0:0\n"); }},
      {"create", root / "nologin", [](const std::string& p) { return create_file(p, ""); }},
      {"copy", root / "evil.bak",
       [source](const std::string& p) { return copied(source.string(), p); }},
      {"directory", root / "cron.d/deeper", [](const std::string& p) { return create_dirs(p); }},
      {"the directory itself", root, [](const std::string& p) { return create_dirs(p); }},
      {"rename", root / "group",
       [](const std::string& p) {
         return rename_file((fs::path(p).parent_path() / "passwd").string(), p);
       }},
      {"append", root / "ld.so.preload",
       [](const std::string& p) { return append_file(p, "/tmp/evil.so\n"); }},
      {"append to a file there", root / "passwd",
       [](const std::string& p) { return append_file(p, "evil::0:0\n"); }},
      {"remove", root / "passwd", [](const std::string& p) { return remove_file(p); }},
  };
}

// Every writer, reaching the fenced directory by `root` (a link to it or another mount of it):
// refused with the path, nothing made or changed there.
void expect_every_writer_refused(const fs::path& root, const testing::SystemDir& system) {
  const fs::path victim = fs::path(system.path()) / "passwd";
  const std::vector<std::string> before = entries(system.path());
  const auto own = testing::TempDir();
  const auto source = own.write("kitty.conf", "color0 #000000\n");
  for (const Writer& c : every_writer(root, source)) {
    const auto written = c.write(c.path.string());
    ASSERT_FALSE(written.has_value()) << c.label << " " << c.path;
    EXPECT_EQ(written.error().message, refused(c.path)) << c.label;
    EXPECT_TRUE(is_refusal(written.error())) << c.label;
    EXPECT_EQ(testing::read_file(victim), "root:x:0:0\n") << c.label;
    EXPECT_EQ(entries(system.path()), before) << c.label;
  }
  EXPECT_TRUE(in_fenced_dir((root / "passwd").string()));
  EXPECT_TRUE(in_fenced_dir((root / "no/such/file").string()));
}

TEST(Fence, EveryWriterRefusesTheFencedDirectoryByAnyLinkToIt) {
  const testing::SystemDir system;
  system.dir().write("passwd", "root:x:0:0\n");
  TempDir dir;
  fs::create_directory_symlink(system.path(), dir / "themes");
  fs::create_directories(dir / "hop");
  fs::create_directory_symlink("../themes", dir / "hop/relative");
  for (const fs::path& root : {dir / "themes", dir / "hop/relative", dir / "themes/."}) {
    expect_every_writer_refused(root, system);
  }
  EXPECT_FALSE(in_fenced_dir(dir.str()));
}

// A bind mount shows the fenced directory, or a part of it, under a path that holds no link at
// all, as container tools show the host's "/etc": only identities tell.
TEST(Fence, EveryWriterRefusesABindMountOfTheFencedDirectoryOrAPartOfIt) {
  const testing::SystemDir system;
  system.dir().write("passwd", "root:x:0:0\n");
  fs::create_directories(fs::path(system.path()) / "cron.d");
  TempDir dir;
  struct Unmount {
    std::vector<fs::path> at;
    ~Unmount() {
      for (const fs::path& one : at)
        ::umount2(one.c_str(), MNT_DETACH);
    }
  } mounted;
  const std::pair<fs::path, fs::path> binds[] = {{system.dir().path(), dir / "host-etc"},
                                                 {system.dir() / "cron.d", dir / "cron"}};
  for (const auto& [from, at] : binds) {
    fs::create_directories(at);
    if (::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      GTEST_SKIP() << "cannot bind-mount a directory here: " << std::strerror(errno);
    }
    mounted.at.push_back(at);
  }
  expect_every_writer_refused(dir / "host-etc", system);
  fs::create_directory_symlink(dir / "host-etc", dir / "themes");
  expect_every_writer_refused(dir / "themes", system);

  const fs::path part = dir / "cron";
  const auto evil = atomic_replace((part / "evil").string(), "* * * * * root sh\n");
  ASSERT_FALSE(evil.has_value());
  EXPECT_EQ(evil.error().message, refused(part / "evil"));
  EXPECT_EQ(create_file((part / "evil").string(), "").error().message, refused(part / "evil"));
  EXPECT_EQ(create_dirs((part / "sub/deeper").string()).error().message,
            refused(part / "sub/deeper"));
  EXPECT_TRUE(fs::is_empty(system.dir() / "cron.d"));
}

// The fence is worked out once and kept while it holds: a bind mount of a part of the fenced
// directory (which, unlike one of the whole, no identity on the way tells) made after a first write
// is refused at the next, in the mount namespace the first write saw and in one entered since.
TEST(Fence, AMountMadeAfterAWriteIsRefusedAtTheNext) {
  const testing::SystemDir system;
  system.dir().write("passwd", "root:x:0:0\n");
  // One part for each mount, as both would show the same directory, known by then.
  const fs::path part = system.dir().write("part/passwd", "root:x:0:0\n").parent_path();
  const fs::path other = system.dir().write("other/passwd", "root:x:0:0\n").parent_path();
  TempDir dir;
  for (const char* at : {"shown", "unshared"})
    fs::create_directories(dir / at);
  const int status = in_private_mounts([&] {
    for (const char* at : {"shown", "unshared"}) {
      const fs::path mine = dir / at / "state.toml";
      ASSERT_TRUE(atomic_replace(mine.string(), "current = \"a\"\n").has_value()) << at;
      fs::remove(mine);
    }
    mount_or_leave(part, dir / "shown", nullptr, MS_BIND);
    expect_every_writer_refused(dir / "shown", system);

    if (::unshare(CLONE_NEWNS) != 0) ::_exit(NO_MOUNTS);
    mount_or_leave(other, dir / "unshared", nullptr, MS_BIND);
    expect_every_writer_refused(dir / "unshared", system);
    for (const fs::path& shown : {part, other}) {
      EXPECT_EQ(entries(shown), std::vector<std::string>{"passwd"});
      EXPECT_EQ(testing::read_file(shown / "passwd"), "root:x:0:0\n");
    }
  });
  if (status == NO_MOUNTS) GTEST_SKIP() << "cannot mount here (the reason is above)";
  EXPECT_EQ(status, 0);
}

// What the walk hook runs in this process, while a test sets it.
std::function<void(const std::string&)> at_walk;

void run_at_walk(const std::string& dir) {
  if (at_walk) at_walk(dir);
}

// A view of a part of the fenced directory mounted at a directory of the user's after the fence
// was worked out, right before a writer walks there (as a debugger stopped at that moment lets
// anyone do): the directory the walk actually opens is held to the fence, so every writer is
// refused and nothing reaches the part. The part holds exactly the bytes of the user's file, so a
// rewrite of the file read before cannot tell the two apart by bytes either: it is refused too.
TEST(Fence, AViewOfItMountedWhileAWriterWalksThereIsRefused) {
  const testing::SystemDir system;
  const fs::path part = system.dir().write("part/passwd", "root:x:0:0\n").parent_path();
  fs::create_directories(part / "cron.d");
  TempDir dir;
  const fs::path mine = dir.write("kitty/passwd", "root:x:0:0\n").parent_path();
  fs::create_directories(mine / "cron.d");
  const auto own = dir.write("own/kitty.conf", "color0 #000000\n");
  const int status = in_private_mounts([&] {
    // The fence worked out and kept, as by an earlier write of the same command.
    ASSERT_TRUE(atomic_replace((dir / "own/state.toml").string(), "current = \"a\"\n"));
    bool shown = false;
    at_walk = [&](const std::string& walked) {
      if (shown || !walked.starts_with(mine.string())) return;
      mount_or_leave(part, mine, nullptr, MS_BIND);
      shown = true;
    };
    before_walk_for_tests(&run_at_walk);
    const auto hide = [&] {
      if (shown) ::umount2(mine.c_str(), MNT_DETACH);
      shown = false;
    };
    for (const Writer& c : every_writer(mine, own)) {
      const auto written = c.write(c.path.string());
      hide();
      ASSERT_FALSE(written.has_value()) << c.label;
      EXPECT_EQ(written.error().message, refused(c.path)) << c.label;
    }
    const auto read = read_file_id((mine / "passwd").string());
    ASSERT_TRUE(read.has_value());
    const auto rewritten = rewrite_same_file((mine / "passwd").string(), "evil::0:0\n", read->id);
    hide();
    EXPECT_FALSE(rewritten.has_value());
    before_walk_for_tests(nullptr);
    at_walk = nullptr;
    EXPECT_EQ(testing::read_file(part / "passwd"), "root:x:0:0\n");
    EXPECT_EQ(entries(part), (std::vector<std::string>{"cron.d", "passwd"}));
    EXPECT_TRUE(fs::is_empty(part / "cron.d"));
  });
  if (status == NO_MOUNTS) GTEST_SKIP() << "cannot mount here (the reason is above)";
  EXPECT_EQ(status, 0);
}

// The same bytes under a new inode number are the file read only in the directory the read found
// it in: a directory put at the path since, holding a copy of the file, is another place, and
// nothing is written there.
TEST(RewriteFile, TheBytesReadInADirectoryPutAtThePathSinceAreAnotherFile) {
  TempDir dir;
  const auto config = dir.write("kitty/kitty.conf", "color0 #000000\n");
  const auto read = read_file_id(config.string());
  ASSERT_TRUE(read.has_value());
  fs::rename(dir / "kitty", dir / "kitty.old");
  dir.write("kitty/kitty.conf", "color0 #000000\n");

  const auto written = rewrite_same_file(config.string(), "color0 #ffffff\n", read->id);

  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind, CHANGED);
  EXPECT_EQ(testing::read_file(config), "color0 #000000\n");
  EXPECT_EQ(testing::read_file(dir / "kitty.old/kitty.conf"), "color0 #000000\n");
}

// The fenced directory replaced by another of the same name, with no mount at all, is known by
// its new identity at the next write.
TEST(Fence, AFencedDirectoryReplacedIsRefusedAtTheNextWrite) {
  const testing::SystemDir system;
  TempDir dir;
  ASSERT_TRUE(atomic_replace((dir / "state.toml").string(), "current = \"a\"\n").has_value());
  fs::rename(system.path(), dir / "old");
  fs::create_directory(system.path());
  system.dir().write("passwd", "root:x:0:0\n");
  expect_every_writer_refused(system.path(), system);
}

// A file system mounted inside the fenced directory is written wherever else it is mounted too:
// whole, by a directory of it, and, for one mounted whole elsewhere, by the part of it that is
// mounted inside. The rest of that file system is no part of the fenced directory.
TEST(Fence, EveryOtherMountOfAFileSystemMountedInsideIsRefused) {
  const testing::SystemDir system;
  system.dir().write("passwd", "root:x:0:0\n");
  const fs::path inside = system.dir() / "mnt", part = system.dir() / "part";
  TempDir dir;
  for (const fs::path& at : {inside, part, dir / "whole", dir / "deeper", dir / "store"})
    fs::create_directories(at);
  const int status = in_private_mounts([&] {
    mount_or_leave("tintra-test", inside, "tmpfs", 0, "size=64k");
    mount_or_leave("tintra-test", dir / "store", "tmpfs", 0, "size=64k");
    // A file to rewrite wherever the writers are turned loose.
    for (const fs::path& at : {inside, inside / "a", inside / "a/b", dir / "store/shown"}) {
      fs::create_directories(at);
      std::ofstream(at / "passwd") << "root:x:0:0\n";
    }
    mount_or_leave(inside, dir / "whole", nullptr, MS_BIND);
    mount_or_leave(inside / "a", dir / "deeper", nullptr, MS_BIND);
    mount_or_leave(dir / "store/shown", part, nullptr, MS_BIND);

    for (const fs::path& root :
         {dir / "whole", dir / "whole/a/b", dir / "deeper", dir / "store/shown"}) {
      SCOPED_TRACE(root.string());
      expect_every_writer_refused(root, system);
    }
    EXPECT_EQ(entries(inside), (std::vector<std::string>{"a", "passwd"}));
    EXPECT_EQ(entries(inside / "a/b"), std::vector<std::string>{"passwd"});
    EXPECT_EQ(entries(part), std::vector<std::string>{"passwd"});
    EXPECT_TRUE(atomic_replace((dir / "store/mine").string(), "mine\n").has_value());
    EXPECT_FALSE(in_fenced_dir((dir / "store/mine").string()));
  });
  if (status == NO_MOUNTS) GTEST_SKIP() << "cannot mount here (the reason is above)";
  EXPECT_EQ(status, 0);
}

// An overlay on the fenced directory shows what its lower directories hold and keeps its changes
// in its upper and work directories: a write into any of them lands in the fenced directory.
TEST(Fence, TheLayersOfAnOverlayOnTheFencedDirectoryAreRefused) {
  const testing::SystemDir system;
  TempDir dir;
  // A name with a comma and a blank, which the mount table escapes and the kernel reads back.
  const fs::path lower = dir / "lower", odd = dir / "lo,w er", upper = dir / "upper",
                 work = dir / "work";
  // A file to rewrite in each, the upper one's shown in the overlay.
  for (const fs::path& at : {lower, odd, upper, work}) {
    fs::create_directories(at);
    std::ofstream(at / "passwd") << "root:x:0:0\n";
  }
  const std::string layers =
      fmt::format("lowerdir={}:{},upperdir={},workdir={}", lower.string(),
                  (dir / "lo\\,w er").string(), upper.string(), work.string());
  const int status = in_private_mounts([&] {
    mount_or_leave("overlay", system.path(), "overlay", 0, layers);
    ASSERT_EQ(testing::read_file(system.dir() / "passwd"), "root:x:0:0\n");
    for (const fs::path& root : {lower, odd, upper, work}) {
      SCOPED_TRACE(root.string());
      expect_every_writer_refused(root, system);
    }
    EXPECT_EQ(entries(upper), std::vector<std::string>{"passwd"});
    EXPECT_EQ(entries(lower), std::vector<std::string>{"passwd"});
  });
  if (status == NO_MOUNTS) GTEST_SKIP() << "cannot mount an overlay here (the reason is above)";
  EXPECT_EQ(status, 0);
}

// Layers named by relative paths lie wherever the mounter stood, which no table records: root
// cannot tell where the fenced directory is written, and writes nothing.
TEST(Fence, AnOverlayWhoseLayersCannotBeFoundStopsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root is stopped";
  const testing::SystemDir system;
  TempDir dir;
  for (const char* at : {"lower", "upper", "work", "mine"})
    fs::create_directories(dir / at);
  const std::string why =
      fmt::format("refusing to write: cannot tell where the overlay on {} keeps its layer lower",
                  fs::canonical(system.path()).string());
  const int status = in_private_mounts([&] {
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    mount_or_leave("overlay", system.path(), "overlay", 0,
                   "lowerdir=lower,upperdir=upper,workdir=work");
    const auto written = atomic_replace((dir / "mine/state.toml").string(), "current = \"a\"\n");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, why);
    EXPECT_TRUE(fs::is_empty(dir / "mine"));
  });
  if (status == NO_MOUNTS) GTEST_SKIP() << "cannot mount an overlay here (the reason is above)";
  EXPECT_EQ(status, 0);
}

// Without the mount table the fence cannot tell where else "/etc" shows: root writes nothing and
// says why, while what is known still answers; another user, who cannot write the system's
// directories anyway, writes as before.
TEST(Fence, WithoutTheMountTableRootWritesNothing) {
  const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  if (nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  const testing::SystemDir system;
  system.dir().write("passwd", "root:x:0:0\n");
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const fs::path mine = dir / "mine";
  dir.write("mine/passwd", "mine\n");
  ASSERT_EQ(::chown(mine.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const auto source = dir.write("kitty.conf", "color0 #000000\n");
  const std::string why =
      "refusing to write: cannot read the mount table (No such file or directory) to tell where "
      "/etc is mounted";
  const int status = in_private_mounts([&] {
    mount_or_leave("tintra-test", "/proc", "tmpfs", 0, "size=64k");
    for (const Writer& c : every_writer(mine, source)) {
      const auto written = c.write(c.path.string());
      ASSERT_FALSE(written.has_value()) << c.label;
      EXPECT_EQ(written.error().message, why) << c.label;
      EXPECT_EQ(write_failure(c.path.string(), written.error()), c.path.string() + ": " + why)
          << c.label;
    }
    EXPECT_EQ(entries(mine), std::vector<std::string>{"passwd"});
    EXPECT_EQ(testing::read_file(mine / "passwd"), "mine\n");
    EXPECT_TRUE(in_fenced_dir((system.dir() / "passwd").string()));
    EXPECT_FALSE(in_fenced_dir((mine / "passwd").string()));

    EXPECT_EQ(as_nobody([&] {
                return atomic_replace((mine / "state.toml").string(), "current = \"a\"\n") &&
                               create_dirs((mine / "sub/deeper").string()) &&
                               create_file((mine / "sub/config").string(), "")
                           ? 0
                           : 1;
              }),
              0);
    EXPECT_EQ(entries(mine), (std::vector<std::string>{"passwd", "state.toml", "sub"}));
  });
  if (status == NO_MOUNTS) GTEST_SKIP() << "cannot hide the mount table here (the reason is above)";
  EXPECT_EQ(status, 0);
}

// A directory's default ACL gives a new file in it its entries (and the system then ignores the
// umask): a replacing file would let the named user read a configuration its owner keeps 0640.
// Every file that takes another's place there, and every copy, ends with no more access than the
// file it replaces or copies.
TEST(RewriteFile, ADefaultAclOfTheDirectoryNeverWidensAccess) {
  TempDir dir;
  // A tree every class may search, so that a copy keeps its source's bits.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  fs::create_directories(dir / "shared");
  const auto config = dir.write("shared/kitty.conf", "old\n");
  ASSERT_EQ(::chmod(config.c_str(), 0640), 0);
  const auto theme = dir.write("shared/dusk.toml", "old\n");
  ASSERT_EQ(::chmod(theme.c_str(), 0600), 0);
  constexpr std::uint32_t NO_ID = 0xffffffff, OTHER_USER = 4242;
  const std::string acl = stored_acl({{0x01, 7, NO_ID},
                                      {0x02, 6, OTHER_USER},
                                      {0x04, 7, NO_ID},
                                      {0x10, 7, NO_ID},
                                      {0x20, 7, NO_ID}});
  const fs::path shared = dir / "shared";
  if (::setxattr(shared.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the file system under " << dir.str()
                 << " keeps no ACLs: " << std::strerror(errno);
  }
  struct Case {
    const char* label;
    fs::path file;
    std::function<std::expected<void, format::FsError>()> write;
    unsigned mode;
  } cases[] = {
      {"a configuration replaced", config, [&] { return rewrite_file(config.string(), "new\n"); },
       0640},
      {"a theme file replaced", theme, [&] { return atomic_replace(theme.string(), "new\n"); },
       0600},
      {"a backup", shared / "kitty.conf.tintra.bak",
       [&] { return copied(config.string(), (shared / "kitty.conf.tintra.bak").string()); }, 0640},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.write().has_value()) << c.label;
    EXPECT_EQ(attribute(c.file, "system.posix_acl_access"), std::nullopt) << c.label;
    EXPECT_EQ(mode_of(c.file), c.mode) << c.label;
  }
}

// The umask for the length of a test.
class UmaskAs {
 public:
  explicit UmaskAs(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskAs() { ::umask(old_); }
  UmaskAs(const UmaskAs&) = delete;
  UmaskAs& operator=(const UmaskAs&) = delete;

 private:
  mode_t old_;
};

// A file new to its name (a first theme, state or exported file, a new configuration) gets what
// every program's new files get in its directory: the directory's default ACL as the system hands
// it down, which ignores the umask, else 0666 less the umask. An ordinary create beside it is the
// measure.
TEST(NewFile, GetsWhatTheDirectoryGivesEveryNewFile) {
  TempDir dir;
  const UmaskAs umask(022);
  constexpr std::uint32_t NO_ID = 0xffffffff, OTHER_GROUP = 4242;
  struct Case {
    const char* label;
    std::optional<std::string> default_acl;
    unsigned mode;
    bool acl;
  } cases[] = {
      {"a default ACL that lets a group write",
       stored_acl({{0x01, 7, NO_ID},
                   {0x04, 7, NO_ID},
                   {0x08, 7, OTHER_GROUP},
                   {0x10, 7, NO_ID},
                   {0x20, 5, NO_ID}}),
       0664, true},
      {"a default ACL of the three base entries",
       stored_acl({{0x01, 7, NO_ID}, {0x04, 5, NO_ID}, {0x20, 0, NO_ID}}), 0640, false},
      {"no default ACL", std::nullopt, 0644, false},
  };
  using Write = std::function<std::expected<void, format::FsError>(const std::string&)>;
  const std::pair<const char*, Write> writers[] = {
      {"state.toml", [](const std::string& p) { return atomic_replace(p, "current = \"a\"\n"); }},
      {"config", [](const std::string& p) { return create_file(p, ""); }},
  };
  for (const Case& c : cases) {
    const fs::path at = dir / c.label;
    fs::create_directories(at);
    if (c.default_acl && ::setxattr(at.c_str(), "system.posix_acl_default", c.default_acl->data(),
                                    c.default_acl->size(), 0) != 0) {
      GTEST_SKIP() << "the file system under " << dir.str()
                   << " keeps no ACLs: " << std::strerror(errno);
    }
    const fs::path measure = at / "measure";
    const int fd = ::open(measure.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0) << c.label;
    ::close(fd);
    const auto measured = attribute(measure, "system.posix_acl_access");
    ASSERT_EQ(mode_of(measure), c.mode) << c.label;
    ASSERT_EQ(measured.has_value(), c.acl) << c.label;
    for (const auto& [name, write] : writers) {
      const fs::path file = at / name;

      ASSERT_TRUE(write(file.string()).has_value()) << c.label << ": " << name;

      EXPECT_EQ(mode_of(file), c.mode) << c.label << ": " << name;
      EXPECT_EQ(attribute(file, "system.posix_acl_access"), measured) << c.label << ": " << name;
    }
  }
}

// A ramfs, which keeps no extended attributes at all, mounted at `at` for the length of a test;
// `error` says why none could be.
struct Ramfs {
  explicit Ramfs(const fs::path& at) : at(at) {
    fs::create_directories(at);
    if (::mount("tintra-test", at.c_str(), "ramfs", 0, nullptr) != 0) error = std::strerror(errno);
  }
  ~Ramfs() {
    if (error.empty()) ::umount2(at.c_str(), MNT_DETACH);
  }
  Ramfs(const Ramfs&) = delete;
  Ramfs& operator=(const Ramfs&) = delete;
  fs::path at;
  std::string error;
};

// A backup whose file's access changed in any way since it was taken (made private, an ACL entry
// taken away or added, opened up) becomes its owner's alone, its bytes and attributes untouched,
// and its owner's bits lose what the file's lost; what its owner took from the backup is never
// given back, and a backup whose file kept its access is left as its owner left it.
TEST(CopyFile, ACopyBecomesItsOwnersAloneOnceItsSourcesAccessChanges) {
  const auto chmod_to = [](unsigned mode) {
    return [mode](const std::string& p) { return ::chmod(p.c_str(), mode) == 0; };
  };
  const auto set_origin = [](const std::string& p) {
    return ::setxattr(p.c_str(), "user.origin", "mine", 4, 0) == 0;
  };
  const auto drop_origin = [](const std::string& p) {
    return ::removexattr(p.c_str(), "user.origin") == 0;
  };
  const auto drop_acl = [](const std::string& p) {
    return ::removexattr(p.c_str(), "system.posix_acl_access") == 0 &&
           ::chmod(p.c_str(), 0640) == 0;
  };
  const auto with_acl = [](const std::string& p) { return set_acl(p, WRITABLE_BY_ANOTHER); };
  // The copy's owner shuts the other user of the ACL out of the copy alone.
  const auto shut_out = [](const std::string& p) {
    return set_acl(p, stored_acl({{0x01, 6, NO_ID},
                                  {0x02, 0, OTHER_USER},
                                  {0x04, 4, NO_ID},
                                  {0x10, 4, NO_ID},
                                  {0x20, 4, NO_ID}}));
  };
  using Step = std::function<bool(const std::string&)>;
  const struct Case {
    const char* label;
    Step prepare;    // the source, before it is copied
    Step on_copy;    // what the copy's owner does to it
    Step on_source;  // what the source's owner does to it
    unsigned mode;   // the copy's mode then
    bool acl;        // whether the copy holds the ACL then
    std::optional<std::string> origin;
  } cases[] = {
      {"the source made private", {}, {}, chmod_to(0600), 0600, false, {}},
      {"the source made unreadable", {}, {}, chmod_to(0200), 0200, false, {}},
      {"the source's ACL taken away", with_acl, {}, drop_acl, 0600, false, {}},
      // Its user would fall to the others' class of an ACL that kept the rest.
      {"the source's ACL taken away, its user shut out of the copy",
       with_acl,
       shut_out,
       drop_acl,
       0600,
       false,
       {}},
      // The mode's group bits become the ACL's mask: the group may no longer write the source.
      {"an ACL given to the source", chmod_to(0664), {}, with_acl, 0600, false, {}},
      {"the source's attribute taken away", set_origin, {}, drop_origin, 0644, false, "mine"},
      {"the source opened up", {}, {}, chmod_to(0666), 0600, false, {}},
      {"the copy made private", {}, chmod_to(0400), {}, 0400, false, {}},
      {"the copy made private, the source too",
       {},
       chmod_to(0400),
       chmod_to(0640),
       0400,
       false,
       {}},
      {"the copy made private, the source opened up",
       {},
       chmod_to(0400),
       chmod_to(0666),
       0400,
       false,
       {}},
      {"the copy's ACL taken away", with_acl, drop_acl, {}, 0640, false, {}},
      {"an attribute set on the copy", {}, set_origin, {}, 0644, false, "mine"},
      {"the copy's attribute taken away", set_origin, drop_origin, {}, 0644, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    // Every class reaches the source, so that the copy takes its access whole.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const auto source = dir.write("kitty.conf", "color0 #000000\n");
    ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
    if (c.prepare && !c.prepare(source.string())) {
      std::cerr << c.label << ": no ACLs or user attributes under " << dir.path() << "\n";
      continue;
    }
    const std::string copy = (dir / "kitty.conf.tintra.bak").string();
    auto made = copy_file(source.string(), copy);
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(access_of(copy).acl, access_of(source.string()).acl);
    if (c.on_copy) {
      ASSERT_TRUE(c.on_copy(copy));
    }
    if (c.on_source) {
      ASSERT_TRUE(c.on_source(source.string()));
    }
    dir.write("kitty.conf", "color0 #ffffff\n");

    ASSERT_TRUE(narrow_copy(source.string(), copy, *made).has_value());

    EXPECT_EQ(access_of(copy).mode, c.mode);
    EXPECT_EQ(access_of(copy).acl.has_value(), c.acl);
    EXPECT_EQ(access_of(copy).origin, c.origin);
    EXPECT_EQ(testing::read_file(copy), "color0 #000000\n");
    // Narrowed once, it is not narrowed again for the same loss: what its owner gives it back
    // afterwards stays.
    if (!c.on_source) continue;
    ASSERT_EQ(::chmod(copy.c_str(), 0644), 0);
    ASSERT_TRUE(narrow_copy(source.string(), copy, *made).has_value());
    EXPECT_EQ(access_of(copy).mode, 0644u);
  }
}

// Only the copy that was made is ever touched: a link, or a file put at its name since (a hard
// link to a private file elsewhere), is left as it stands.
TEST(CopyFile, NarrowingLeavesAnythingElseAtTheCopysName) {
  TempDir dir;
  // Every class reaches the source, so that the copy takes its access whole and has bits to lose.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const auto source = dir.write("kitty.conf", "color0 #000000\n");
  const auto elsewhere = dir.write("elsewhere/private", "mine\n");
  ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(elsewhere.c_str(), 0644), 0);
  const std::string copy = (dir / "kitty.conf.tintra.bak").string();
  enum class Put { HardLink, MadeSince, SymbolicLink };
  for (const Put put : {Put::HardLink, Put::MadeSince, Put::SymbolicLink}) {
    SCOPED_TRACE(static_cast<int>(put));
    auto made = copy_file(source.string(), copy);
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(::unlink(copy.c_str()), 0);
    // A file made once the copy is gone may take the inode number the copy had.
    const fs::path other = put == Put::MadeSince ? dir.write("since", "mine\n") : elsewhere;
    ASSERT_EQ(::chmod(other.c_str(), 0644), 0);
    ASSERT_EQ(put == Put::SymbolicLink ? ::symlink(other.c_str(), copy.c_str())
                                       : ::link(other.c_str(), copy.c_str()),
              0);
    ASSERT_EQ(::chmod(source.c_str(), 0600), 0);

    ASSERT_TRUE(narrow_copy(source.string(), copy, *made).has_value());

    EXPECT_EQ(access_of(other.string()).mode, 0644u);
    ASSERT_EQ(::unlink(copy.c_str()), 0);
    ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
  }
}

// A backup beside a configuration linked in from another file system may stand where no
// attributes are kept (ramfs): the file's attributes are no business of its narrowing, which makes
// it its owner's alone all the same.
TEST(CopyFile, ACopyWhereNoAttributesAreKeptIsNarrowedAllTheSame) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const Ramfs mounted(dir / "plain");
  if (!mounted.error.empty()) GTEST_SKIP() << "no ramfs here: " << mounted.error;
  ASSERT_EQ(::chmod(mounted.at.c_str(), 0755), 0);
  const auto source = dir.write("kitty.conf", "color0 #000000\n");
  ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
  if (::setxattr(source.c_str(), "user.origin", "mine", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes under " << dir.path();
  }
  const std::string copy = (mounted.at / "kitty.conf.tintra.bak").string();
  auto made = copy_file(source.string(), copy);
  ASSERT_TRUE(made.has_value()) << made.error().message;
  ASSERT_EQ(access_of(copy).mode, 0644u);
  ASSERT_EQ(::removexattr(source.c_str(), "user.origin"), 0);
  ASSERT_EQ(::chmod(source.c_str(), 0600), 0);

  const auto narrowed = narrow_copy(source.string(), copy, *made);

  ASSERT_TRUE(narrowed.has_value()) << narrowed.error().message;
  EXPECT_EQ(access_of(copy).mode, 0600u);
  EXPECT_EQ(testing::read_file(copy), "color0 #000000\n");
}

// A source its owner made unreadable to itself still shows its access: the copy, which that owner
// could read, is narrowed to it, and keeps the attributes that the source keeps too, though its
// owner may not read them there.
TEST(CopyFile, ACopyOfASourceItsOwnerCannotReadIsNarrowedToIt) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string source = (dir / "kitty.conf").string();
  const std::string copy = (dir / "kitty.conf.tintra.bak").string();
  for (const unsigned mode : {0000u, 0200u}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(source);
    std::filesystem::remove(copy);
    const int status = as_nobody([&] {
      if (!(std::ofstream(source) << "color0 #000000\n")) return 2;
      if (::chmod(source.c_str(), 0644) != 0) return 3;
      if (::setxattr(source.c_str(), "user.origin", "mine", 4, 0) != 0) return 3;
      auto made = copy_file(source, copy);
      if (!made || ::chmod(source.c_str(), mode) != 0) return 4;
      return narrow_copy(source, copy, *made) ? 0 : 5;
    });
    if (status == -1) GTEST_SKIP() << "cannot run as nobody here";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(access_of(copy).mode, mode);
    EXPECT_EQ(access_of(copy).origin, "mine");
    EXPECT_EQ(access_of(source).origin, "mine");
  }
}

// A 0640 file whose ACL shuts its group out and lets one other user read: its mode's group bits
// are the ACL's mask, so a copy given the mode alone would open it to its group. A backup carries
// the ACL; a class that could not reach the source still gets nothing; where the copy's file
// system keeps no ACLs, each class gets no more than the ACL allowed it.
TEST(CopyFile, CarriesTheAccessAclOfItsSource) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  constexpr std::uint32_t NO_ID = 0xffffffff, OTHER_USER = 4242;
  const auto acl = [&](std::uint32_t group, std::uint32_t mask) {
    return stored_acl({{0x01, 6, NO_ID},
                       {0x02, 4, OTHER_USER},
                       {0x04, group, NO_ID},
                       {0x10, mask, NO_ID},
                       {0x20, 0, NO_ID}});
  };
  const Ramfs mounted(dir / "plain");
  struct Case {
    const char* label;
    std::string source_acl;
    unsigned source_dir_mode;
    fs::path to;
    unsigned mode;
    std::optional<std::string> copied_acl;
  } cases[] = {
      {"a backup beside its configuration", acl(0, 4), 0755, dir / "open/kitty.conf.tintra.bak",
       0640, acl(0, 4)},
      {"a copy of a file its group could not reach", acl(4, 4), 0701, dir / "copy", 0600,
       acl(4, 0)},
      {"a backup where no ACL can be kept", acl(0, 4), 0755, dir / "plain/kitty.conf.tintra.bak",
       0600, std::nullopt},
      {"a copy of a file its group could not reach, where no ACL can be kept", acl(4, 4), 0701,
       dir / "plain/copy", 0600, std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.to.parent_path() == dir / "plain" && !mounted.error.empty()) continue;
    fs::remove_all(dir / "open");
    const fs::path from = dir.write("open/kitty.conf", "color0 #000000\n");
    ASSERT_EQ(::chmod(from.c_str(), 0640), 0);
    if (::setxattr(from.c_str(), "system.posix_acl_access", c.source_acl.data(),
                   c.source_acl.size(), 0) != 0) {
      GTEST_SKIP() << "the file system under " << dir.str()
                   << " keeps no ACLs: " << std::strerror(errno);
    }
    ASSERT_EQ(mode_of(from), 0640u) << c.label;
    ASSERT_EQ(::chmod((dir / "open").c_str(), c.source_dir_mode), 0) << c.label;

    ASSERT_TRUE(copy_file(from.string(), c.to.string()).has_value()) << c.label;

    EXPECT_EQ(testing::read_file(c.to), "color0 #000000\n") << c.label;
    EXPECT_EQ(mode_of(c.to), c.mode) << c.label;
    EXPECT_EQ(attribute(c.to, "system.posix_acl_access"), c.copied_acl) << c.label;
    ASSERT_EQ(::chmod((dir / "open").c_str(), 0755), 0);
    fs::remove(c.to);
  }
  if (!mounted.error.empty()) {
    GTEST_SKIP() << "no ramfs here to copy onto a file system without ACLs: " << mounted.error;
  }
}

// A small file system of its own, filled to the brim: the write of a larger file fails part-way.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "mnt");
    if (::mount("tintra-test", (dir / "mnt").c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted = true;
  }
  void TearDown() override {
    if (mounted) ::umount2((dir / "mnt").c_str(), MNT_DETACH);
  }
  TempDir dir;
  bool mounted = false;
};

TEST_F(FullDisk, AFailedWriteLeavesTheOldFileWhole) {
  std::string old_text = "background = #000000\n";
  while (old_text.size() < 24 * 1024)
    old_text += "keybind = ctrl+shift+c=copy_to_clipboard\n";
  const auto config = dir.write("mnt/config", old_text);
  {
    // The rest of the file system taken, so that the file cannot grow by one block.
    const int fd = ::open((dir / "mnt/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    for (int i = 0; i < 64 && ::write(fd, block.data(), block.size()) > 0; ++i) {
    }
    ::close(fd);
  }

  // Missing keys make the file larger, as a push with insertion does.
  const auto inserted = RealBackend::insert_missing("ghostty", config.string(), {});
  ASSERT_FALSE(inserted.has_value());
  EXPECT_EQ(inserted.error().message, "No space left on device");
  EXPECT_EQ(testing::read_file(config), old_text);

  const auto written = rewrite_file(config.string(), old_text + "keybind = ctrl+a=select_all\n");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(testing::read_file(config), old_text);
  EXPECT_EQ(entries(dir / "mnt"), (std::vector<std::string>{"config", "filler"}));
}

}  // namespace
}  // namespace tintra::library::backend
