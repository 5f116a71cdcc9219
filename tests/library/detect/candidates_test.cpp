#include "library/detect/candidates.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/backend.hpp"
#include "support/fake_env.hpp"
#include "support/fenced_dir.hpp"
#include "support/tempdir.hpp"

namespace tintra::library::detect {
namespace {

using backend::RealBackend;
using testing::EnvTable;
using testing::read_file;
using testing::TempDir;
using Paths = std::vector<std::string>;
using Opt = std::optional<std::string>;

constexpr const char* COLOURS = "background #000000\n";

// A home, a configuration home and system directories of its own under a temporary directory.
class Candidates : public ::testing::Test {
 protected:
  Candidates() {
    env_.set("HOME", path("home"));
    env_.set("XDG_CONFIG_HOME", path("cfg"));
    env_.set("XDG_CONFIG_DIRS", path("sys1") + ":rel:" + path("sys2"));
  }
  std::string path(const std::string& rel) const { return (dir_ / rel).string(); }
  std::string write(const std::string& rel, const std::string& text) const {
    return dir_.write(rel, text).string();
  }

  TempDir dir_;
  EnvTable env_;
};

TEST_F(Candidates, KittyOrder) {
  for (const char* rel : {"home/.kitty.conf", "sys2/kitty/kitty.conf", "sys1/kitty/kitty.conf",
                          "home/.config/kitty/kitty.conf", "cfg/kitty/kitty.conf",
                          "envdir/kitty.conf", "beside/kitty.conf"})
    write(rel, "");
  const auto env = env_.with(
      {{"KITTY_CONFIG_DIRECTORY", path("envdir")}, {"KITTY_CONFIG_DIR", path("beside/x.conf")}});
  const Paths got = candidate_paths<RealBackend>("kitty", env);
  const Paths expected = {path("envdir/kitty.conf"),
                          path("beside/kitty.conf"),
                          path("cfg/kitty/kitty.conf"),
                          path("cfg/kitty/kitty.conf"),
                          path("home/.config/kitty/kitty.conf"),
                          path("sys1/kitty/kitty.conf"),
                          path("sys2/kitty/kitty.conf"),
                          path("home/.kitty.conf")};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(candidate_paths<RealBackend>(
                "kitty", env_.with({{"KITTY_CONFIG_DIRECTORY", path("none/other.conf")}}))
                .front(),
            path("cfg/kitty/kitty.conf"));
  EXPECT_TRUE(candidate_paths<RealBackend>("foot", env).empty());
}

TEST_F(Candidates, GhosttyAndAlacrittyOrder) {
  for (const char* rel :
       {"home/.config/ghostty/config", "cfg/ghostty/config", "cfg/ghostty/config.ghostty",
        "home/.alacritty.toml", "cfg/alacritty.toml", "cfg/alacritty/alacritty.yml"})
    write(rel, "");
  std::filesystem::create_directories(dir_ / "cfg/alacritty/alacritty.toml");
  EXPECT_EQ(candidate_paths<RealBackend>("ghostty", env_.with({})),
            (Paths{path("cfg/ghostty/config.ghostty"), path("cfg/ghostty/config"),
                   path("home/.config/ghostty/config")}));
  EXPECT_EQ(candidate_paths<RealBackend>("alacritty", env_.with({})),
            (Paths{path("cfg/alacritty.toml"), path("cfg/alacritty/alacritty.yml"),
                   path("home/.alacritty.toml")}));
}

TEST_F(Candidates, AnIncludedFileWinsOverItsIncluder) {
  const auto theme = write("cfg/kitty/theme.conf", COLOURS);
  for (const char* own : {"include theme.conf\n", "background #ffffff\ninclude theme.conf\n"}) {
    write("cfg/kitty/kitty.conf", own);
    EXPECT_EQ(resolve_inner<RealBackend>("kitty", std::nullopt, true, env_.with({})),
              (Resolution{"kitty", theme, std::nullopt}))
        << own;
  }
}

TEST_F(Candidates, GhosttyThemeFileTakesTheCandidatesPlace) {
  const auto env = env_.with({{"GHOSTTY_RESOURCES_DIR", path("res")}});
  write("cfg/ghostty/themes/Full", "background = #101010\n");
  write("cfg/ghostty/themes/Empty", "font-size = 12\n");
  const auto first = write("cfg/ghostty/config.ghostty", "background = #000000\ntheme = Full\n");
  EXPECT_EQ(resolve_inner<RealBackend>("ghostty", std::nullopt, true, env).path,
            path("cfg/ghostty/themes/Full"));
  write("cfg/ghostty/config.ghostty", "background = #000000\ntheme = Empty\n");
  EXPECT_EQ(resolve_inner<RealBackend>("ghostty", std::nullopt, true, env).error,
            "no ghostty config with colours found");
  const auto second = write("cfg/ghostty/config", "background = #000000\n");
  EXPECT_EQ(resolve_inner<RealBackend>("ghostty", std::nullopt, true, env).path, second);
  EXPECT_TRUE(config_holds_colours<RealBackend>("ghostty", first, env));
}

// Ghostty follows the last theme line of the whole chain, a config-file's included.
TEST_F(Candidates, GhosttyFollowsTheChainsLastThemeLine) {
  const auto env = env_.with({{"GHOSTTY_RESOURCES_DIR", path("res")}});
  write("cfg/ghostty/themes/Night", "background = #101010\n");
  write("cfg/ghostty/themes/Empty", "font-size = 12\n");
  const auto config = write("cfg/ghostty/config", "theme = Empty\nconfig-file = ?\"inc\"\n");
  const auto inc = write("cfg/ghostty/inc", "theme = \"Night\"\n");
  EXPECT_EQ(resolve_rooted(ops_of<RealBackend>(), "ghostty", std::nullopt, true, env).resolution,
            (Resolution{"ghostty", path("cfg/ghostty/themes/Night"), std::nullopt}));
  EXPECT_TRUE(config_holds_colours<RealBackend>("ghostty", config, env));
  write("cfg/ghostty/inc", "theme = Empty\n");
  EXPECT_FALSE(config_holds_colours<RealBackend>("ghostty", config, env));
  // Pointing a configuration at a theme rewrites the line Ghostty follows.
  EXPECT_EQ(ensure_config_file<RealBackend>("ghostty", config, "Day", env), config);
  EXPECT_EQ(read_file(inc), "theme = Day\n");
  EXPECT_EQ(read_file(config), "theme = Empty\nconfig-file = ?\"inc\"\n");
}

TEST_F(Candidates, HoldingColoursAnywhere) {
  const auto env = env_.with({{"GHOSTTY_RESOURCES_DIR", path("res")}});
  write("res/themes/Shipped", "background = #101010\n");
  write("g/inc", "palette = 1=#000000\n");
  write("k/theme.conf", COLOURS);
  struct Case {
    const char* format;
    const char* rel;
    const char* text;
    bool expected;
  } cases[] = {
      {"ghostty", "g/own", "background = #000000\n", true},
      {"ghostty", "g/inc-only", "config-file = inc\n", true},
      {"ghostty", "g/theme-only", "theme = Shipped\n", true},
      {"ghostty", "g/none", "theme = Missing\nfont-size = 3\n", false},
      {"kitty", "k/kitty.conf", "include theme.conf\n", true},
      {"kitty", "k/ghostty-lines", "config-file = ../g/inc\n", false},
      {"foot", "k/foot", COLOURS, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config_holds_colours<RealBackend>(c.format, write(c.rel, c.text), env), c.expected)
        << c.rel;
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "cfg/ghostty/themes/Shipped"));
}

TEST_F(Candidates, DetectionOrderPicksTheFormat) {
  write("cfg/ghostty/config", "background = #000000\n");
  const auto kitty = write("cfg/kitty/kitty.conf", COLOURS);
  EXPECT_EQ(
      resolve_inner<RealBackend>(std::nullopt, std::nullopt, true,
                                 env_.with({{"KITTY_WINDOW_ID", "1"}, {"WEZTERM_PANE", "1"}})),
      (Resolution{"kitty", kitty, std::nullopt}));
  EXPECT_EQ(resolve_inner<RealBackend>(std::nullopt, std::nullopt, true, env_.with({})).format,
            "ghostty");
}

TEST_F(Candidates, ResolutionMessages) {
  const auto colours_txt = write("colors.txt", "color0 #000000\ncolor1 #111111\n");
  const auto named = write("any/KITTY.CONF", "not read");
  struct Case {
    Opt format;
    Opt config;
    Resolution expected;
  } cases[] = {
      {"foot", std::nullopt, {std::nullopt, std::nullopt, "unknown format 'foot'"}},
      {"foot", named, {std::nullopt, std::nullopt, "unknown format 'foot'"}},
      {"kitty", "~/x.conf", {"kitty", std::nullopt, "no such file: " + path("home/x.conf")}},
      {std::nullopt, named, {"kitty", named, std::nullopt}},
      {"alacritty", named, {"alacritty", named, std::nullopt}},
      {std::nullopt, colours_txt, {"kitty", colours_txt, std::nullopt}},
      {"kitty", std::nullopt, {"kitty", std::nullopt, "no kitty config with colours found"}},
      {std::nullopt,
       std::nullopt,
       {std::nullopt, std::nullopt,
        "found no terminal config with colours; pass --format with one of ghostty, kitty, "
        "alacritty"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_inner<RealBackend>(c.format, c.config, false, env_.with({})), c.expected)
        << c.format.value_or("-") << " " << c.config.value_or("-");
  }
}

TEST_F(Candidates, InferFormat) {
  struct Case {
    std::string rel;
    std::string text;
    Opt expected;
  } cases[] = {
      {"a/Config", "", "ghostty"},
      {"a/.kitty.conf", "", "kitty"},
      {"a/alacritty.YML", "", "alacritty"},
      {"colors.txt", "color0 #000000\ncolor1 #111111\n", "kitty"},
      {"colors.txt", "color0 #000000\ncolor16 #111111\n", "kitty"},
      {"colors.txt", "background = #000000\n", std::nullopt},
      {"colors.txt", "palette = 0=#000000\nbackground = #000000\n", "ghostty"},
      {"colors.txt", "hello\n", std::nullopt},
      // A TOML table header is never a Ghostty line: the quoted colours under one are Alacritty's.
      {"x/theme.toml", "[colors.primary]\nbackground = \"#000000\"\n", "alacritty"},
      {"x/theme.toml", "[colors.primary]\nbackground = \"#000000\"\nforeground = \"#ffffff\"\n",
       "alacritty"},
      {"x/theme.toml", "[colors.primary]\nbackground = '#000000'\n", "alacritty"},
      {"x/theme.toml", "[colors]\nprimary.background = \"#000000\"\n", "alacritty"},
      {"x/theme.toml", "colors.primary.background = \"#000000\"\n", "alacritty"},
      // Quoted values with no table are Ghostty's; bare ones count for Ghostty under a header too.
      {"colors.txt", "background = \"#000000\"\npalette = \"1=#ff0000\"\n", "ghostty"},
      {"colors.txt", "[x]\npalette = 0=#000000\nbackground = #000000\n", "ghostty"},
  };
  for (const auto& c : cases) {
    write(c.rel, c.text);
    EXPECT_EQ(infer_format<RealBackend>(path(c.rel)), c.expected) << c.rel << ": " << c.text;
  }
  EXPECT_EQ(infer_format<RealBackend>(path("missing.txt")), std::nullopt);
  EXPECT_EQ(infer_format<RealBackend>("/"), std::nullopt);
  EXPECT_EQ(infer_format<RealBackend>(path("a/..")), std::nullopt);
}

TEST_F(Candidates, DefaultConfigPath) {
  EXPECT_EQ(default_config_path("ghostty", env_.with()), path("cfg/ghostty/config"));
  EXPECT_EQ(default_config_path("alacritty", env_.with()), path("cfg/alacritty/alacritty.toml"));
  EXPECT_EQ(default_config_path("foot", env_.with()), path("cfg/foot/config"));
}

TEST_F(Candidates, GhosttyMainConfig) {
  EXPECT_EQ(ghostty_main_config<RealBackend>(std::nullopt, env_.with({})), std::nullopt);
  const auto found = write("cfg/ghostty/config", "");
  const auto given = write("home/g.conf", "");
  EXPECT_EQ(ghostty_main_config<RealBackend>(std::nullopt, env_.with({})), found);
  EXPECT_EQ(ghostty_main_config<RealBackend>("~/g.conf", env_.with({})), given);
  EXPECT_EQ(ghostty_main_config<RealBackend>("~/none.conf", env_.with({})), std::nullopt);
}

TEST_F(Candidates, EnsureConfigFile) {
  const auto env = env_.with({{"GHOSTTY_RESOURCES_DIR", path("res")}});
  const auto fresh = path("cfg/ghostty/config");
  EXPECT_EQ(ensure_config_file<RealBackend>("ghostty", fresh, "Night", env), fresh);
  EXPECT_EQ(read_file(fresh), "theme = Night\n");

  const auto coloured = write("c2/config", "background = #000000\n");
  EXPECT_EQ(ensure_config_file<RealBackend>("ghostty", coloured, "Night", env), coloured);
  EXPECT_EQ(read_file(coloured), "background = #000000\n");

  const auto kitty = path("k/kitty.conf");
  EXPECT_EQ(ensure_config_file<RealBackend>("kitty", kitty, "Night", env), kitty);
  EXPECT_EQ(read_file(kitty), "");

  std::filesystem::create_directories(dir_ / "adir");
  EXPECT_EQ(ensure_config_file<RealBackend>("kitty", path("adir"), std::nullopt, env),
            std::unexpected("cannot create " + path("adir") + ": Is a directory"));
  EXPECT_EQ(ensure_config_file<RealBackend>("ghostty", fresh, "x#y", env),
            std::unexpected(fresh + ": not a usable theme name: 'x#y'"));
}

// The colours of every file are whatever the test wants; only the defaults and reads are fake.
struct FakeBackend : RealBackend {
  static inline std::vector<std::string> defaults;
  static std::vector<std::string> default_paths(std::string_view) { return defaults; }
  static core::SlotMap read(std::string_view, std::string_view) {
    return {{"background", "#000000"}};
  }
};

TEST_F(Candidates, SystemFilesArePassedOverForAPush) {
  FakeBackend::defaults = {"/etc/passwd"};
  EXPECT_EQ(resolve_inner<FakeBackend>("kitty", std::nullopt, false, env_.with({})).path,
            "/etc/passwd");
  EXPECT_EQ(resolve_for_push<FakeBackend>("kitty", std::nullopt, env_.with({})).error,
            "no kitty config with colours found");

  const auto own = write("own/kitty.conf", "include /etc/passwd\n");
  FakeBackend::defaults = {own};
  EXPECT_EQ(resolve_inner<FakeBackend>("kitty", std::nullopt, false, env_.with({})).path,
            "/etc/passwd");
  EXPECT_EQ(resolve_for_push<FakeBackend>("kitty", std::nullopt, env_.with({})).path, own);
}

TEST_F(Candidates, PushRefusesExplicitSystemPaths) {
  std::filesystem::create_directories(dir_ / "home");
  std::filesystem::create_symlink("/etc/passwd", dir_ / "home/link.conf");
  const std::string given[] = {"/etc/kitty/kitty.conf", path("home/link.conf"), "~/link.conf",
                               "/tmp/../etc/kitty.conf"};
  for (const auto& config : given) {
    EXPECT_EQ(resolve_for_push<RealBackend>("kitty", config, env_.with({})),
              (Resolution{"kitty", std::nullopt, "refusing to push to system path: " + config}))
        << config;
  }
  env_.set("HOME", "/etc");
  EXPECT_EQ(resolve_for_push<RealBackend>(std::nullopt, "~/kitty.conf", env_.with({})).error,
            "refusing to push to system path: ~/kitty.conf");
}

TEST_F(Candidates, NewConfigurationsNeverLandInEtc) {
  std::filesystem::create_directory_symlink("/etc", dir_ / "etclink");
  const std::string refused[] = {"/etc/ghostty/config", path("etclink/ghostty/config"),
                                 path("etclink/passwd")};
  for (const auto& config : refused) {
    EXPECT_EQ(ensure_config_file<RealBackend>("ghostty", config, "Night", env_.with({})),
              std::unexpected("refusing to write system path: " + config))
        << config;
  }
  EXPECT_FALSE(std::filesystem::exists("/etc/ghostty/config"));
}

// The editor's save with no configuration makes the default one: a link planted at its name that
// leads into the fence (dangling, or to a file there) is refused, and nothing is made or emptied
// there.
TEST_F(Candidates, ANewConfigurationIsNeverMadeThroughALinkIntoTheFence) {
  const testing::SystemDir system;
  const auto victim = system.dir().write("passwd", "root:x:0:0\n");
  const std::string config = default_config_path("ghostty", env_.with({}));
  std::filesystem::create_directories(std::filesystem::path(config).parent_path());
  for (const std::filesystem::path& target :
       {std::filesystem::path(system.path()) / "nologin", std::filesystem::path(victim)}) {
    std::filesystem::create_symlink(target, config);
    EXPECT_EQ(ensure_config_file<RealBackend>("ghostty", config, "Night", env_.with({})),
              std::unexpected("refusing to write system path: " + config))
        << target;
    EXPECT_EQ(read_file(victim), "root:x:0:0\n") << target;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(system.path()) / "nologin"));
    std::filesystem::remove(config);
  }
  // A link to the user's own dotfiles is followed, and the file made there.
  const std::string kept = path("dotfiles/ghostty");
  std::filesystem::create_directories(std::filesystem::path(kept).parent_path());
  std::filesystem::create_symlink(kept, config);
  EXPECT_EQ(ensure_config_file<RealBackend>("ghostty", config, "Night", env_.with({})), config);
  EXPECT_EQ(read_file(kept), "theme = Night\n");
  EXPECT_TRUE(std::filesystem::is_symlink(config));
}

}  // namespace
}  // namespace tintra::library::detect
