#include "library/detect/configuration.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "library/backend.hpp"
#include "support/fake_env.hpp"
#include "support/long_chain.hpp"
#include "support/tempdir.hpp"

namespace tintra::library::detect {
namespace {

using testing::fake_env;
using testing::TempDir;

// A chain on disk, the file the resolution reports and the configuration it came from, and the
// colours the terminal ends with.
struct Case {
  const char* label;
  const char* format;
  std::map<std::string, std::string> files;
  std::string file;
  std::optional<std::string> config;
  core::SlotMap shown;
};

// A chain written out in a fresh directory, which is also the configuration home of its
// environment (so that Ghostty's themes directory lies in it).
struct OnDisk {
  explicit OnDisk(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files)
      dir.write(name, text);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::optional<std::string> path(const std::optional<std::string>& name) const {
    return name ? std::optional(path(*name)) : std::nullopt;
  }
  TempDir dir;
  EnvLookup env = fake_env(
      {{"XDG_CONFIG_HOME", dir.str()}, {"GHOSTTY_RESOURCES_DIR", (dir / "shipped").string()}});
};

TEST(ConfigurationColours, EachTerminalReadsItsChainInItsOwnOrder) {
  const Case cases[] = {
      {"kitty: a line after the include wins",
       "kitty",
       {{"kitty.conf", "include theme.conf\nbackground #000000\n"},
        {"theme.conf", "background #111111\ncolor5 #555555\n"}},
       "theme.conf",
       "kitty.conf",
       {{"background", "#000000"}, {"palette-5", "#555555"}}},
      {"kitty: the include wins over the lines before it",
       "kitty",
       {{"kitty.conf", "background #101820\nforeground #c8d0d8\ninclude palette.conf\n"},
        {"palette.conf", "foreground #222222\ncolor1 #aa0000\ncolor16 #00ff00\n"}},
       "palette.conf",
       "kitty.conf",
       {{"background", "#101820"}, {"foreground", "#222222"}, {"palette-1", "#aa0000"}}},
      {"kitty: nested includes are read where they stand",
       "kitty",
       {{"kitty.conf", "color1 #010101\ninclude a.conf\ncolor2 #020202\n"},
        {"a.conf", "include b.conf\ncolor1 #0a0a0a\ncolor2 #0a0a0a\n"},
        {"b.conf", "color1 #0b0b0b\ncolor3 #0b0b0b\n"}},
       "a.conf",
       "kitty.conf",
       {{"palette-1", "#0a0a0a"}, {"palette-2", "#020202"}, {"palette-3", "#0b0b0b"}}},
      {"kitty: a globinclude cuts the file too",
       "kitty",
       {{"kitty.conf", "color1 #010101\nglobinclude t/*.conf\ncolor2 #020202\n"},
        {"t/a.conf", "color1 #0a0a0a\ncolor2 #0a0a0a\n"}},
       "t/a.conf",
       "kitty.conf",
       {{"palette-1", "#0a0a0a"}, {"palette-2", "#020202"}}},
      {"kitty: a file alone, its later line winning",
       "kitty",
       {{"kitty.conf", "background #010101\nbackground #020202\n"}},
       "kitty.conf",
       std::nullopt,
       {{"background", "#020202"}}},
      {"ghostty: a config-file is read after the file that names it",
       "ghostty",
       {{"config", "config-file = a\nbackground = #000000\nforeground = #ffffff\n"},
        {"a", "background = #aaaaaa\n"}},
       "a",
       "config",
       {{"background", "#aaaaaa"}, {"foreground", "#ffffff"}}},
      {"ghostty: config-files in the order they are named, nested ones after",
       "ghostty",
       {{"config", "config-file = a\nconfig-file = b\n"},
        {"a", "config-file = c\npalette = 1=#aaaaaa\n"},
        {"b", "palette = 1=#bbbbbb\npalette = 2=#bbbbbb\n"},
        {"c", "palette = 2=#cccccc\n"}},
       "a",
       "config",
       {{"palette-1", "#bbbbbb"}, {"palette-2", "#cccccc"}}},
      {"ghostty: the theme file goes under the configuration's own lines",
       "ghostty",
       {{"config", "theme = t\nbackground = #000000\n"},
        {"themes/t", "background = #aaaaaa\nforeground = #bbbbbb\n"}},
       "themes/t",
       "config",
       {{"background", "#000000"}, {"foreground", "#bbbbbb"}}},
      {"ghostty: a theme line lays its theme under the whole chain",
       "ghostty",
       {{"config", "theme = t\nconfig-file = a\n"},
        {"a", "foreground = #222222\n"},
        {"ghostty/themes/t", "background = #aaaaaa\nforeground = #bbbbbb\n"}},
       "a",
       "config",
       {{"background", "#aaaaaa"}, {"foreground", "#222222"}}},
      {"ghostty: the last theme line of the chain wins, in a config-file too",
       "ghostty",
       {{"config", "config-file = a\ntheme = s\nbackground = #000000\n"},
        {"a", "theme = \"t\"\n"},
        {"ghostty/themes/s", "palette = 1=#111111\n"},
        {"ghostty/themes/t", "background = #aaaaaa\npalette = 2=#222222\n"}},
       "ghostty/themes/t",
       "config",
       {{"background", "#000000"}, {"palette-2", "#222222"}}},
      {"ghostty: a file given alone lays its own theme under it",
       "ghostty",
       {{"mine.conf", "theme = t\nforeground = #222222\n"},
        {"ghostty/themes/t", "background = #aaaaaa\nforeground = #bbbbbb\n"}},
       "mine.conf",
       "mine.conf",
       {{"background", "#aaaaaa"}, {"foreground", "#222222"}}},
      {"ghostty: a later empty theme line leaves no theme",
       "ghostty",
       {{"config", "theme = t\nconfig-file = a\nforeground = #222222\n"},
        {"a", "theme =\n"},
        {"ghostty/themes/t", "background = #aaaaaa\n"}},
       "config",
       "config",
       {{"foreground", "#222222"}}},
      {"ghostty: a config-file named twice is loaded once",
       "ghostty",
       {{"config", "config-file = a\nconfig-file = b\nconfig-file = a\n"},
        {"a", "background = #aaaaaa\n"},
        {"b", "background = #bbbbbb\n"}},
       "a",
       "config",
       {{"background", "#bbbbbb"}}},
      {"kitty: a file included twice is read at each include line",
       "kitty",
       {{"kitty.conf", "include a.conf\nbackground #000001\ninclude a.conf\n"},
        {"a.conf", "background #0a0a0a\n"}},
       "a.conf",
       "kitty.conf",
       {{"background", "#0a0a0a"}}},
      {"kitty: a file that includes itself or its includer stops there",
       "kitty",
       {{"kitty.conf", "include a.conf\ncolor1 #010101\n"},
        {"a.conf", "include a.conf\ninclude kitty.conf\ncolor1 #0a0a0a\ncolor2 #0a0a0a\n"}},
       "a.conf",
       "kitty.conf",
       {{"palette-1", "#010101"}, {"palette-2", "#0a0a0a"}}},
      {"alacritty: a file imported twice is merged again",
       "alacritty",
       {{"alacritty.toml", "[general]\nimport = [\"a.toml\", \"b.toml\", \"a.toml\"]\n"},
        {"a.toml", "[colors.primary]\nbackground = \"#aaaaaa\"\n"},
        {"b.toml", "[colors.primary]\nbackground = \"#bbbbbb\"\n"}},
       "a.toml",
       "alacritty.toml",
       {{"background", "#aaaaaa"}}},
      {"alacritty: the importing file wins over its imports",
       "alacritty",
       {{"alacritty.toml",
         "[general]\nimport = [\"a.toml\"]\n\n[colors.primary]\nbackground = \"#000000\"\n"},
        {"a.toml", "[colors.primary]\nbackground = \"#aaaaaa\"\nforeground = \"#bbbbbb\"\n"}},
       "a.toml",
       "alacritty.toml",
       {{"background", "#000000"}, {"foreground", "#bbbbbb"}}},
      {"alacritty: imports in order, each after its own imports",
       "alacritty",
       {{"alacritty.toml", "[general]\nimport = [\"a.toml\", \"b.toml\"]\n"},
        {"a.toml",
         "[general]\nimport = [\"c.toml\"]\n[colors.primary]\nbackground = \"#aaaaaa\"\n"
         "foreground = \"#aaaaaa\"\n"},
        {"b.toml", "[colors.primary]\nbackground = \"#bbbbbb\"\n"},
        {"c.toml",
         "[colors.primary]\nforeground = \"#cccccc\"\n[colors.normal]\nred = "
         "\"#cccccc\"\n"}},
       "c.toml",
       "alacritty.toml",
       {{"background", "#bbbbbb"}, {"foreground", "#aaaaaa"}, {"palette-1", "#cccccc"}}},
  };
  for (const Case& c : cases) {
    const OnDisk chain(c.files);
    EXPECT_EQ(configuration_colours(c.format, chain.path(c.file), chain.path(c.config), chain.env),
              c.shown)
        << c.label;
  }
}

// The file whose line the terminal reads last for each slot, as the chain's file names.
TEST(WinningFiles, EachSlotIsWonByTheFileItsTerminalReadsLast) {
  struct Winners {
    const char* label;
    const char* format;
    std::map<std::string, std::string> files;
    std::string file;
    std::optional<std::string> config;
    std::map<std::string, std::string> winners;
  } cases[] = {
      {"kitty: a theme browser's file after a downloaded theme",
       "kitty",
       {{"kitty.conf", "include themes/t.conf\ninclude current.conf\n"},
        {"themes/t.conf",
         "background #010101\nforeground #010101\ncolor1 #010101\nselection_background #010101\n"},
        {"current.conf", "background #020202\nforeground #020202\ncolor1 #020202\n"}},
       "themes/t.conf",
       "kitty.conf",
       {{"background", "current.conf"},
        {"foreground", "current.conf"},
        {"palette-1", "current.conf"},
        {"selection-background", "themes/t.conf"}}},
      {"kitty: a theme included after the file's own colours, a line after it",
       "kitty",
       {{"kitty.conf", "background #000000\ncolor1 #000000\ninclude t.conf\ncolor2 #000000\n"},
        {"t.conf", "background #111111\ncolor2 #111111\n"}},
       "t.conf",
       "kitty.conf",
       {{"background", "t.conf"}, {"palette-1", "kitty.conf"}, {"palette-2", "kitty.conf"}}},
      {"kitty: a file included twice wins where it is read last",
       "kitty",
       {{"kitty.conf", "include a.conf\nbackground #000001\ninclude a.conf\ncolor1 #000001\n"},
        {"a.conf", "background #0a0a0a\ncolor1 #0a0a0a\n"}},
       "a.conf",
       "kitty.conf",
       {{"background", "a.conf"}, {"palette-1", "kitty.conf"}}},
      {"ghostty: a config-file after the file that names it, the theme under both",
       "ghostty",
       {{"config", "theme = t\nconfig-file = a\nbackground = #000000\nforeground = #000000\n"},
        {"a", "background = #aaaaaa\n"},
        {"ghostty/themes/t", "background = #bbbbbb\npalette = 1=#bbbbbb\n"}},
       "a",
       "config",
       {{"background", "a"}, {"foreground", "config"}, {"palette-1", "ghostty/themes/t"}}},
      {"alacritty: the importing file over its imports, a file imported twice at its last place",
       "alacritty",
       {{"alacritty.toml",
         "[general]\nimport = [\"a.toml\", \"b.toml\", \"a.toml\"]\n[colors.primary]\n"
         "foreground = \"#000000\"\n"},
        {"a.toml", "[colors.primary]\nbackground = \"#aaaaaa\"\nforeground = \"#aaaaaa\"\n"},
        {"b.toml",
         "[colors.primary]\nbackground = \"#bbbbbb\"\n[colors.normal]\nred = \"#bbbbbb\"\n"}},
       "a.toml",
       "alacritty.toml",
       {{"background", "a.toml"}, {"foreground", "alacritty.toml"}, {"palette-1", "b.toml"}}},
  };
  for (const auto& c : cases) {
    const OnDisk chain(c.files);
    const TakeBytes read = [](std::string_view path) { return backend::read_file(path); };
    const std::string file = chain.path(c.file);
    const auto config = chain.path(c.config);
    const auto files = read_configuration(c.format, file, config, read, chain.env);
    SlotFiles expected;
    for (const auto& [slot, name] : c.winners)
      expected.emplace(slot, chain.path(name));
    EXPECT_EQ(winning_files(c.format, file, config, files, chain.env), expected) << c.label;
  }
}

// Files that name themselves or each other over and over are read in full all the same: a name
// leading back to a file still being read adds nothing, and one read before is read again to the
// same effect, so the chain is worked through without reading it again at every name.
TEST(ConfigurationColours, ChainsThatNameTheirFilesOverAndOverAreReadToTheEnd) {
  const auto lines = [](const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
      out += line;
    return out;
  };
  // Alacritty: each file imports itself and every later file, over and over.
  std::map<std::string, std::string> alacritty;
  const std::vector<std::string> names = {"alacritty.toml", "b", "c", "d", "e"};
  for (std::size_t at = 0; at < names.size(); ++at) {
    std::string imports;
    for (int round = 0; round < 30; ++round) {
      for (std::size_t next = std::max<std::size_t>(at, 1); next < names.size(); ++next)
        imports += "\"" + names[next] + "\",";
    }
    alacritty[names[at]] =
        "import = [" + imports + "]\n" +
        (at == 0 ? "" : fmt::format("[colors.normal]\nred = \"#0000{:02x}\"\n", at));
  }
  const Case cases[] = {
      {"kitty: a file that names itself on every line",
       "kitty",
       {{"kitty.conf", lines("include b.conf\n", 4097)},
        {"b.conf", "background #0b0b0b\n" + lines("include b.conf\n", 4097)}},
       "b.conf",
       "kitty.conf",
       {{"background", "#0b0b0b"}}},
      {"kitty: two files that name each other on every line",
       "kitty",
       {{"kitty.conf", lines("include a.conf\n", 2000)},
        {"a.conf", "color1 #0a0a0a\n" + lines("include b.conf\n", 2000)},
        {"b.conf", lines("include a.conf\n", 2000) + "color1 #0b0b0b\n"}},
       "a.conf",
       "kitty.conf",
       {{"palette-1", "#0b0b0b"}}},
      {"alacritty: five files importing themselves and the later ones",
       "alacritty",
       alacritty,
       "b",
       "alacritty.toml",
       {{"palette-1", "#000004"}}},
  };
  for (const Case& c : cases) {
    const OnDisk chain(c.files);
    EXPECT_EQ(configuration_colours(c.format, chain.path(c.file), chain.path(c.config), chain.env),
              c.shown)
        << c.label;
  }
}

// A chain as long as memory allows is read to its end, each file's reading running on to the
// chain's last file, whose colours win wherever it sets them.
TEST(ConfigurationColours, AChainOfTwentyThousandFilesIsReadToItsEnd) {
  constexpr std::size_t LENGTH = 20'000;
  const OnDisk chain(testing::long_kitty_chain(LENGTH));
  core::SlotMap shown;
  SlotFiles winners;
  for (std::size_t at = LENGTH - testing::LONG_CHAIN_SLOTS; at < LENGTH; ++at) {
    const std::string slot = fmt::format("palette-{}", at % testing::LONG_CHAIN_SLOTS);
    shown.emplace(slot, testing::long_chain_colour(at));
    winners.emplace(slot, chain.path(testing::long_chain_name(at)));
  }
  const TakeBytes read = [](std::string_view path) { return backend::read_file(path); };
  const std::string file = chain.path(testing::long_chain_name(0));
  const std::string config = chain.path(std::string("kitty.conf"));
  const auto texts = read_configuration("kitty", file, config, read, chain.env);
  ASSERT_EQ(texts.size(), LENGTH + 1);
  EXPECT_EQ(effective_colours("kitty", file, config, texts, chain.env), shown);
  EXPECT_EQ(winning_files("kitty", file, config, texts, chain.env), winners);
}

// Globinclude fans of thousands of files, named over and over (on every line of kitty.conf, or by
// every file of the set, itself included) are read to their end as kitty reads them.
TEST(ConfigurationColours, GlobincludeFansOfTwoThousandFilesAreReadToTheirEnd) {
  constexpr std::size_t COUNT = 2'000;
  const struct {
    const char* label;
    testing::Fan shape;
  } cases[] = {
      {"kitty.conf naming the set on every line", testing::Fan::LINES},
      {"each file naming the set before its colour", testing::Fan::EACH_GLOB_FIRST},
      {"each file naming the set after its colour", testing::Fan::EACH_COLOUR_FIRST},
  };
  const TakeBytes read = [](std::string_view path) { return backend::read_file(path); };
  for (const auto& c : cases) {
    const OnDisk fan(testing::kitty_fan(c.shape, COUNT));
    const std::size_t winner = testing::fan_winner(c.shape, COUNT);
    const std::string file = fan.path(testing::fan_name(1));
    const std::string config = fan.path(std::string("kitty.conf"));
    const auto texts = read_configuration("kitty", file, config, read, fan.env);
    ASSERT_EQ(texts.size(), COUNT + 1) << c.label;
    EXPECT_EQ(effective_colours("kitty", file, config, texts, fan.env),
              (core::SlotMap{{testing::FAN_SLOT, testing::fan_colour(winner)}}))
        << c.label;
    EXPECT_EQ(winning_files("kitty", file, config, texts, fan.env),
              (SlotFiles{{testing::FAN_SLOT, fan.path(testing::fan_name(winner))}}))
        << c.label;
  }
}

TEST(ReadConfiguration, TheFileThatHoldsTheColoursFirstThenTheChainEachFileOnce) {
  TempDir dir;
  dir.write("kitty.conf", "include a.conf\nbackground #000000\ninclude gone.conf\n");
  dir.write("a.conf", "include kitty.conf\ninclude b.conf\n");
  dir.write("b.conf", "color1 #aa0000\n");
  std::vector<std::string> walked;
  const TakeBytes read = [&](std::string_view path) {
    walked.emplace_back(path);
    return backend::read_file(path);
  };
  const auto files = read_configuration("kitty", (dir / "b.conf").string(),
                                        (dir / "kitty.conf").string(), read, fake_env({}));
  const std::vector<std::string> expected = {
      (dir / "b.conf").string(), (dir / "kitty.conf").string(), (dir / "a.conf").string()};
  EXPECT_EQ(walked, expected);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1].bytes, "include a.conf\nbackground #000000\ninclude gone.conf\n");
  EXPECT_EQ(effective_colours("kitty", expected[0], expected[1], files, fake_env({})),
            (core::SlotMap{{"background", "#000000"}, {"palette-1", "#aa0000"}}));
  EXPECT_EQ(
      configuration_colours("kitty", (dir / "gone.conf").string(), std::nullopt, fake_env({})),
      core::SlotMap{});
}

}  // namespace
}  // namespace tintra::library::detect
