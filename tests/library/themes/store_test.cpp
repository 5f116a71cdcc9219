#include "library/themes/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/themes/names.hpp"
#include "support/library_home.hpp"
#include "support/temp_names.hpp"

namespace tintra::library::themes {
namespace {

using testing::LibraryHome;
using testing::TempDir;

std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    out.push_back(entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AtomicWrite, ReplacesTheTargetWhole) {
  TempDir dir;
  const std::string target = (dir / "state.toml").string();
  EXPECT_TRUE(testing::is_own_temp_name(temp_path(target), target)) << temp_path(target);
  EXPECT_NE(temp_path(target), temp_path(target));
  for (const std::string bytes : {"first, longer text\n", "second\n", ""}) {
    ASSERT_TRUE(atomic_write(target, bytes).has_value());
    EXPECT_EQ(testing::read_file(target), bytes);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"state.toml"});
  }
}

TEST(AtomicWrite, FailuresLeaveNoTemporaryFile) {
  TempDir dir;
  std::filesystem::create_directories(dir / "target/inside");
  dir.write("stale", "");
  // A leftover temporary file of this process's id stands in no write's way, as each write draws
  // a name of its own; it stays until it is stale, as while fresh it may be a live write of a
  // tintra in another pid namespace.
  const std::string leftover = "t.toml." + std::to_string(::getpid()) + ".tmp";
  dir.write(leftover, "old old old old");
  struct Case {
    std::string target;
    const char* message;
  } cases[] = {
      {(dir / "target").string(), "Is a directory"},
      {(dir / "missing/x.toml").string(), "No such file or directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(atomic_write(c.target, "x"), std::unexpected(std::string(c.message))) << c.target;
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"stale", leftover, "target"}));
  ASSERT_TRUE(atomic_write((dir / "t.toml").string(), "new").has_value());
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"stale", "t.toml", leftover, "target"}));
  EXPECT_EQ(testing::read_file(dir / leftover), "old old old old");
  EXPECT_EQ(testing::read_file(dir / "t.toml"), "new");
  struct timespec long_ago[2] = {{.tv_sec = 0, .tv_nsec = 0}, {.tv_sec = 0, .tv_nsec = 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / leftover).c_str(), long_ago, 0), 0);
  ASSERT_TRUE(atomic_write((dir / "t.toml").string(), "newer").has_value());
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"stale", "t.toml", "target"}));
  EXPECT_EQ(testing::read_file(dir / "t.toml"), "newer");
  EXPECT_EQ(entries(dir / "target"), std::vector<std::string>{"inside"});
}

TEST(CreateDirs, MakesParentsAndAcceptsExisting) {
  TempDir dir;
  const std::string deep = (dir / "a/b/c").string();
  EXPECT_TRUE(create_dirs(deep).has_value());
  EXPECT_TRUE(create_dirs(deep + "/").has_value());
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  dir.write("file", "");
  EXPECT_EQ(create_dirs((dir / "file").string()), std::unexpected(std::string("File exists")));
  EXPECT_EQ(create_dirs((dir / "file/x").string()),
            std::unexpected(std::string("Not a directory")));
}

TEST(CurrentTheme, SetWritesOneLine) {
  LibraryHome home;
  ASSERT_TRUE(set_current("dark", home.lookup()).has_value());
  EXPECT_EQ(testing::read_file(state_path(home.lookup())), "current = \"dark\"\n");
  EXPECT_EQ(current(home.lookup()), "dark");
  ASSERT_TRUE(set_current("Light-2", home.lookup()).has_value());
  EXPECT_EQ(current(home.lookup()), "Light-2");
  EXPECT_EQ(entries(home.config() + "/tintra"), std::vector<std::string>{"state.toml"});

  EXPECT_EQ(set_current("a b", home.lookup()), std::unexpected(std::string("invalid theme name")));
  EXPECT_EQ(current(home.lookup()), "Light-2");
}

TEST(CurrentTheme, ReadsHandWrittenStateFiles) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"current = 'dark'\n", "dark"},
      {"current = \"dark\" # picked last week\n", "dark"},
      {"current = dark", "dark"},
      {"current = \"a\"\ncurrent = \"b\"\n", "b"},
      {"current = \"my theme\"\n", std::nullopt},
      {"current = \"\"\n", std::nullopt},
      {"[state]\ncurrent = \"dark\"\n", std::nullopt},
      {"current = \"dark\"\n[state]\ncurrent = \"x\"\n", "dark"},
  };
  for (const auto& c : cases) {
    LibraryHome home;
    if (c.text) home.dir.write("config/tintra/state.toml", *c.text);
    EXPECT_EQ(current(home.lookup()), c.expected) << c.text.value_or("(no file)");
  }
}

TEST(RealPath, ResolvesExistingPathsOnly) {
  TempDir dir;
  const auto theme = dir.write("themes/dark.toml", "x");
  std::filesystem::create_symlink(theme, dir / "link.toml");
  const std::string resolved = std::filesystem::canonical(theme).string();
  EXPECT_EQ(realpath((dir / "link.toml").string()), resolved);
  EXPECT_EQ(realpath((dir / "themes/../themes/./dark.toml").string()), resolved);
  EXPECT_EQ(realpath("/no/such/../file"), "/no/such/../file");
}

}  // namespace
}  // namespace tintra::library::themes
