#include "library/detect/paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/env_guard.hpp"
#include "support/fake_env.hpp"
#include "support/tempdir.hpp"

namespace tintra::library::detect {
namespace {

using testing::CwdGuard;
using testing::EnvTable;
using testing::TempDir;
using Opt = std::optional<std::string>;

std::string canonical_str(const std::filesystem::path& p) {
  return std::filesystem::canonical(p).string();
}

TEST(PathText, Join) {
  struct Case {
    const char* base;
    const char* part;
    const char* expected;
  } cases[] = {
      {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "/b"},    {"", "b", "b"},
      {"/", "b", "/b"},  {"a", "", "a/"},    {"a//", "b", "a//b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(join(c.base, c.part), c.expected) << c.base << " + " << c.part;
}

TEST(PathText, ParentNameStemExtension) {
  struct Case {
    const char* path;
    Opt parent, name, stem, ext;
  } cases[] = {
      {"/a/b.conf", "/a", "b.conf", "b", "conf"},
      {"b.conf", "", "b.conf", "b", "conf"},
      {"/a", "/", "a", "a", std::nullopt},
      {"a/b/", "a", "b", "b", std::nullopt},
      {"a//b/.", "a", "b", "b", std::nullopt},
      {"/", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"a/..", "a", std::nullopt, std::nullopt, std::nullopt},
      {".hidden", "", ".hidden", ".hidden", std::nullopt},
      {"d/.hidden.toml", "d", ".hidden.toml", ".hidden", "toml"},
      {"x.toml.bak", "", "x.toml.bak", "x.toml", "bak"},
      {"x.", "", "x.", "x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parent(c.path), c.parent) << c.path;
    EXPECT_EQ(file_name(c.path), c.name) << c.path;
    EXPECT_EQ(file_stem(c.path), c.stem) << c.path;
    EXPECT_EQ(extension(c.path), c.ext) << c.path;
  }
}

TEST(PathText, StartsWithComparesComponents) {
  struct Case {
    const char* path;
    const char* base;
    bool expected;
  } cases[] = {
      {"/etc", "/etc", true},     {"/etc/x", "/etc", true}, {"//etc//x/", "/etc", true},
      {"/etcx/a", "/etc", false}, {"etc/a", "/etc", false}, {"/", "/etc", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(starts_with(c.path, c.base), c.expected) << c.path;
}

TEST(PathText, AbsoluteAndLexical) {
  TempDir dir;
  std::filesystem::create_directories(dir / "w/u");
  const std::string root = canonical_str(dir.path());
  CwdGuard cwd(dir / "w/u");
  struct Case {
    const char* path;
    Opt absolute;
    std::string lexical;
  } cases[] = {
      {"a/../../b", root + "/w/u/a/../../b", root + "/w/b"},
      {"/..", "/..", "/"},
      {"/x/./y/", "/x/y/", "/x/y"},
      {"//x//y", "/x/y", "/x/y"},
      {"./k", root + "/w/u/k", root + "/w/u/k"},
      {"", std::nullopt, "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(absolute(c.path), c.absolute) << c.path;
    EXPECT_EQ(absolute_lexical(c.path), c.lexical) << c.path;
  }
}

TEST(PathText, HoldingDir) {
  TempDir dir;
  std::filesystem::create_directories(dir / "w");
  const std::string root = canonical_str(dir.path());
  CwdGuard cwd(dir / "w");
  struct Case {
    const char* path;
    std::string expected;
  } cases[] = {
      {"/a/b.conf", "/a"},
      {"sub/b.conf", root + "/w/sub"},
      {"../b.conf", root + "/w/.."},
      {"b.conf", ""},
      {"/", "."},
      {"", "."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(holding_dir(c.path), c.expected) << c.path;
}

TEST(SystemPath, WrittenOrRealPlaceUnderEtc) {
  TempDir dir;
  std::filesystem::create_symlink("/etc/passwd", dir / "k.conf");
  std::filesystem::create_symlink("/etc/no-such-tintra-file", dir / "dangling.conf");
  struct Case {
    std::string path;
    bool expected;
  } cases[] = {
      {"/etc", true},
      {"/etc/xdg/kitty/no-such-tintra.conf", true},
      {"/etcx/a", false},
      {"/tmp/../etc/a", true},
      {(dir / "k.conf").string(), true},
      {(dir / "dangling.conf").string(), false},
      {dir.str(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_system_path(c.path), c.expected) << c.path;

  CwdGuard cwd("/etc");
  EXPECT_TRUE(is_system_path("k.conf"));
  EXPECT_FALSE(is_system_path("../tmp/k.conf"));
}

TEST(Environment, CountsAsSetOnlyWhenNonEmptyUtf8) {
  EnvTable env;
  env.set("TINTRA_TEST_VAR", "x");
  EXPECT_EQ(env_set(env.with(), "TINTRA_TEST_VAR"), "x");
  env.set("TINTRA_TEST_VAR", "");
  EXPECT_EQ(env_set(env.with(), "TINTRA_TEST_VAR"), std::nullopt);
  env.set("TINTRA_TEST_VAR", "a\xFF");
  EXPECT_EQ(env_set(env.with(), "TINTRA_TEST_VAR"), std::nullopt);
  env.unset("TINTRA_TEST_VAR");
  EXPECT_EQ(env_set(env.with(), "TINTRA_TEST_VAR"), std::nullopt);
}

TEST(Environment, ExpandUserWithHome) {
  EnvTable env;
  struct Case {
    const char* home;
    const char* text;
    const char* expected;
  } cases[] = {
      {"/home/u", "~", "/home/u"},       {"/home/u", "~/", "/home/u/"},
      {"/home/u", "~/x", "/home/u/x"},   {"/home/u", "~user/x", "~user/x"},
      {"/home/u", "x/~", "x/~"},         {"/home/u", "", ""},
      {"/home/u/", "~/x", "/home/u//x"},
  };
  for (const auto& c : cases) {
    env.set("HOME", c.home);
    EXPECT_EQ(expanduser(c.text, env.with()), c.expected) << c.home << " " << c.text;
  }
}

TEST(Environment, ExpandUserWithoutHomeUsesUserDatabase) {
  EnvTable env;
  env.unset("XDG_CONFIG_HOME");
  for (const bool empty : {false, true}) {
    if (empty) {
      env.set("HOME", "");
    } else {
      env.unset("HOME");
    }
    const std::string expanded = expanduser("~/x", env.with());
    EXPECT_FALSE(expanded.starts_with("~")) << expanded;
    EXPECT_TRUE(expanded.ends_with("/x")) << expanded;
    EXPECT_EQ(config_home(env.with()), expanduser("~/.config", env.with()));
    EXPECT_FALSE(config_home(env.with()).starts_with("~"));
  }
}

TEST(Environment, ConfigHome) {
  EnvTable env;
  env.set("HOME", "/home/u");
  struct Case {
    Opt xdg;
    const char* expected;
  } cases[] = {
      {std::nullopt, "/home/u/.config"},
      {"", "/home/u/.config"},
      {"~/cfg", "~/cfg"},
      {"rel", "rel"},
      {"/x", "/x"},
  };
  for (const auto& c : cases) {
    if (c.xdg) {
      env.set("XDG_CONFIG_HOME", *c.xdg);
    } else {
      env.unset("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(config_home(env.with()), c.expected) << c.xdg.value_or("(unset)");
  }
}

TEST(ConfigPaths, PreferXdg) {
  const std::vector<std::string> in = {"~/.config/kitty/kitty.conf", "~/.kitty.conf",
                                       "~/.configx/a", "~/.config"};
  const std::vector<std::string> expected = {"/x/kitty/kitty.conf", "~/.config/kitty/kitty.conf",
                                             "~/.kitty.conf", "~/.configx/a", "~/.config"};
  EXPECT_EQ(prefer_xdg(in, "/x"), expected);
}

TEST(ConfigPaths, ExpandConfigDirs) {
  EnvTable env;
  using List = std::vector<std::string>;
  struct Case {
    Opt dirs;
    const char* text;
    List expected;
  } cases[] = {
      {"/a::rel:/b/",
       "$XDG_CONFIG_DIRS/kitty/kitty.conf",
       {"/a/kitty/kitty.conf", "/b//kitty/kitty.conf"}},
      {"/a:/a", "$XDG_CONFIG_DIRS/k", {"/a/k", "/a/k"}},
      {"rel", "$XDG_CONFIG_DIRS/kitty/kitty.conf", {"/etc/xdg/kitty/kitty.conf"}},
      {"", "$XDG_CONFIG_DIRS/kitty/kitty.conf", {"/etc/xdg/kitty/kitty.conf"}},
      {std::nullopt, "$XDG_CONFIG_DIRS/kitty/kitty.conf", {"/etc/xdg/kitty/kitty.conf"}},
      {"/a", "$xdg_config_dirs/k", {"$xdg_config_dirs/k"}},
      {"/a", "~/k", {"~/k"}},
  };
  for (const auto& c : cases) {
    if (c.dirs) {
      env.set("XDG_CONFIG_DIRS", *c.dirs);
    } else {
      env.unset("XDG_CONFIG_DIRS");
    }
    EXPECT_EQ(expand_config_dirs(c.text, env.with()), c.expected)
        << c.dirs.value_or("(unset)") << " " << c.text;
  }
}

TEST(ConfigPaths, JoinLines) {
  using List = std::vector<std::string>;
  struct Case {
    List lines;
    const char* expected;
  } cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b"}, "a\nb"},
      {{"a", ""}, "a\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(join_lines(c.lines), c.expected) << c.expected;
}

}  // namespace
}  // namespace tintra::library::detect
