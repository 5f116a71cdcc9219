// The byte-level file effects under faults: files replaced whole or not at all, readers that
// never wait on a FIFO or read a device, and what a killed writer leaves behind.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "library/backend.hpp"
#include "support/tempdir.hpp"

namespace tintra::library::backend {
namespace {

namespace fs = std::filesystem;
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
  EXPECT_EQ(refused.error().message, "File too large");
  EXPECT_EQ(read_file(large.string()).value_or("").size(), SMALL_FILE_LIMIT + 1);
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

TEST(StaleTemps, OnlyDeadProcessesOwnLeftoversGoOnTheNextWrite) {
  TempDir dir;
  const std::string dead = std::to_string(dead_pid());
  const std::string alive = std::to_string(::getpid());
  const auto config = dir.write("kitty.conf", "old\n");
  dir.write("kitty.conf." + dead + ".tmp", "half a file");
  dir.write("theme.toml." + dead + ".tmp", "half a theme");
  dir.write("kitty.conf." + alive + "1.tmp.keep", "not a temporary file of ours");
  dir.write("other.conf.1.tmp", "pid 1 is alive");
  fs::create_directories(dir / ("adir." + dead + ".tmp"));
  fs::create_symlink(config, dir / ("link." + dead + ".tmp"));

  ASSERT_TRUE(rewrite_file(config.string(), "new\n").has_value());

  EXPECT_EQ(entries(dir.path()),
            (std::vector<std::string>{"adir." + dead + ".tmp", "kitty.conf",
                                      "kitty.conf." + alive + "1.tmp.keep", "link." + dead + ".tmp",
                                      "other.conf.1.tmp"}));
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
