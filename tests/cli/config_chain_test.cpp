// A configuration spread over several files, read by the commands as its terminal reads it and
// written back by the push without losing a colour.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "support/long_chain.hpp"
#include "support/run_binary.hpp"
#include "support/sandbox_paths.hpp"
#include "support/theme_file.hpp"

namespace tintra::testing {
namespace {

using Files = std::map<std::string, std::string>;

const std::string KITTY_DIR = "home/.config/kitty/";
const std::string GHOSTTY_DIR = "home/.config/ghostty/";
const std::string ALACRITTY_DIR = "home/.config/alacritty/";

// A distinct colour for each palette index.
std::string colour(int i) {
  return fmt::format("#{:02x}{:02x}{:02x}", 16 * i, 255 - 16 * i, 8 * i);
}

// The palette and the cursor and selection colours, in each format's own lines.
std::string kitty_palette() {
  std::string text;
  for (int i = 0; i < 16; ++i)
    text += fmt::format("color{} {}\n", i, colour(i));
  return text + "cursor #c0c0c0\nselection_background #404040\nselection_foreground #e0e0e0\n";
}
std::string ghostty_palette() {
  std::string text;
  for (int i = 0; i < 16; ++i)
    text += fmt::format("palette = {}={}\n", i, colour(i));
  return text +
         "cursor-color = #c0c0c0\ncursor-text = #101010\nselection-background = #404040\n"
         "selection-foreground = #e0e0e0\n";
}

class ConfigChain : public ::testing::Test {
 protected:
  ConfigChain() {
    sandbox.dir().write(THEMES + "other.toml", theme_file("other", "2001-01-01T00:00:00",
                                                          "2001-01-01T00:00:00", {}, RAMP_COLOURS));
  }
  std::string path(const std::string& rel) const { return (sandbox.dir() / rel).string(); }
  void write(const Files& files) const {
    for (const auto& [rel, text] : files)
      sandbox.dir().write(rel, text);
  }
  Files now(const Files& files) const {
    Files out;
    for (const auto& [rel, text] : files)
      out[rel] = read_file(sandbox.dir() / rel);
    return out;
  }
  BinaryRun sandbox;
};

// The colours of the including file survive an import, and pushing another theme and then the
// imported one puts every file back byte for byte.
TEST_F(ConfigChain, AnImportedChainComesBackWhole) {
  struct Case {
    const char* format;
    Files files;
  } cases[] = {
      {"kitty",
       {{KITTY, "background #101820\nforeground #c8d0d8\ninclude palette.conf\n"},
        {KITTY_DIR + "palette.conf", kitty_palette()}}},
      {"ghostty",
       {{GHOSTTY, "background = #101820\nforeground = #c8d0d8\nconfig-file = palette\n"},
        {GHOSTTY_DIR + "palette", ghostty_palette()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::filesystem::remove_all(sandbox.config_home() / "kitty");
    std::filesystem::remove_all(sandbox.config_home() / "ghostty");
    write(c.files);
    const RunResult imported = sandbox.run({"import", "orig", "--from", c.format, "--force"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::string theme = read_file(sandbox.dir() / (THEMES + "orig.toml"));
    EXPECT_EQ(theme_key(theme, "background"), "#101820");
    EXPECT_EQ(theme_key(theme, "foreground"), "#c8d0d8");
    EXPECT_EQ(theme_key(theme, "palette-5"), colour(5));
    for (const char* name : {"other", "orig"}) {
      const RunResult used = sandbox.run({"use", name});
      EXPECT_EQ(used.status, 0) << name << used.err;
    }
    EXPECT_EQ(now(c.files), c.files);
  }
}

// `--dump` shows the colour the terminal ends with where a later definition overrides another,
// under the label and file it has always named.
TEST_F(ConfigChain, DumpShowsTheWinningDefinition) {
  struct Case {
    const char* format;
    Files files;
    std::string holder;
    std::string background;
  } cases[] = {
      {"kitty",
       {{KITTY, "include theme.conf\nbackground #000000\n"},
        {KITTY_DIR + "theme.conf", "background #111111\ncolor5 #555555\n"}},
       KITTY_DIR + "theme.conf",
       "#000000"},
      {"ghostty",
       {{GHOSTTY, "config-file = colours\nbackground = #000000\n"},
        {GHOSTTY_DIR + "colours", "background = #111111\npalette = 5=#555555\n"}},
       GHOSTTY_DIR + "colours",
       "#111111"},
      {"alacritty",
       {{ALACRITTY,
         "[general]\nimport = [\"colours.toml\"]\n\n[colors.primary]\nbackground = \"#000000\"\n"},
        {ALACRITTY_DIR + "colours.toml",
         "[colors.primary]\nbackground = \"#111111\"\n\n[colors.normal]\nmagenta = \"#555555\"\n"}},
       ALACRITTY_DIR + "colours.toml",
       "#000000"},
  };
  for (const Case& c : cases) {
    write(c.files);
    const RunResult r = sandbox.run({"show", "--dump", "--format", c.format});
    EXPECT_EQ(r.status, 0) << c.format << r.err;
    EXPECT_EQ(r.out, fmt::format("# {} {}\npalette-5=#555555\nbackground={}\n", c.format,
                                 path(c.holder), c.background))
        << c.format;
  }
}

// A chain of thousands of files is read to its end: `--dump` shows the colours of the chain's last
// files, under the first file that holds any.
TEST_F(ConfigChain, DumpReadsALongChainToItsEnd) {
  constexpr std::size_t LENGTH = 5'000;
  write(long_kitty_chain(LENGTH, KITTY_DIR));
  std::string dumped = fmt::format("# kitty {}\n", path(KITTY_DIR + long_chain_name(0)));
  for (std::size_t at = LENGTH - LONG_CHAIN_SLOTS; at < LENGTH; ++at)
    dumped += fmt::format("palette-{}={}\n", at % LONG_CHAIN_SLOTS, long_chain_colour(at));
  const RunResult r = sandbox.run({"--dump", "-f", "kitty"});
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  EXPECT_EQ(r.out, dumped);
}

// `--dump` reads globinclude fans of thousands of files to their end, whether kitty.conf names the
// set on each of as many lines or each file of the set names it again.
TEST_F(ConfigChain, DumpReadsGlobincludeFansToTheirEnd) {
  constexpr std::size_t COUNT = 2'000;
  for (const Fan shape : {Fan::LINES, Fan::EACH_COLOUR_FIRST}) {
    write(kitty_fan(shape, COUNT, KITTY_DIR));
    const RunResult r = sandbox.run({"--dump", "-f", "kitty"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.out, fmt::format("# kitty {}\n{}={}\n", path(KITTY_DIR + fan_name(1)), FAN_SLOT,
                                 fan_colour(fan_winner(shape, COUNT))));
  }
}

// kitty reads a file again at every include line naming it, and Alacritty merges a file imported
// twice again: the colour shown is the one of its last place. The push still writes it once.
TEST_F(ConfigChain, AFileNamedTwiceTakesEffectAtEachPlace) {
  struct Case {
    const char* format;
    Files files;
    std::string twice;
  } cases[] = {
      {"kitty",
       {{KITTY, "include a.conf\nbackground #000001\ninclude a.conf\n"},
        {KITTY_DIR + "a.conf", "background #0a0a0a\ncolor5 #555555\n"}},
       KITTY_DIR + "a.conf"},
      {"alacritty",
       {{ALACRITTY, "[general]\nimport = [\"a.toml\", \"b.toml\", \"a.toml\"]\n"},
        {ALACRITTY_DIR + "a.toml",
         "[colors.primary]\nbackground = \"#0a0a0a\"\n\n[colors.normal]\nmagenta = \"#555555\"\n"},
        {ALACRITTY_DIR + "b.toml", "[colors.primary]\nbackground = \"#0b0b0b\"\n"}},
       ALACRITTY_DIR + "a.toml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    write(c.files);
    const RunResult shown = sandbox.run({"show", "--dump", "--format", c.format});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, fmt::format("# {} {}\npalette-5=#555555\nbackground=#0a0a0a\n", c.format,
                                     path(c.twice)));
    const RunResult used = sandbox.run({"use", "other", "--to", c.format, "--no-reload"});
    EXPECT_EQ(used.status, 0) << used.err;
    const std::string pushed = fmt::format("tintra: {}: pushed to {}\n", c.format, path(c.twice));
    const std::size_t first = used.err.find(pushed);
    EXPECT_NE(first, std::string::npos) << used.err;
    EXPECT_EQ(used.err.find(pushed, first + 1), std::string::npos) << used.err;
    EXPECT_NE(read_file(sandbox.dir() / c.twice).find(RAMP_COLOURS.at("background")),
              std::string::npos);
  }
}

// A push writes each colour where the terminal reads it last. A file whose line a later file
// overrides keeps that line byte for byte (a downloaded theme keeps its own colours), takes what
// it alone sets, and is not written, nor named, when that is nothing.
TEST_F(ConfigChain, TheLinesALaterFileOverridesKeepTheirBytes) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    Files before;
    Files after;
  } cases[] = {
      {"kitty: a theme browser's file after a downloaded theme",
       {"--to", "kitty"},
       {{KITTY, "include themes/tokyonight.conf\ninclude current-theme.conf\n"},
        {KITTY_DIR + "themes/tokyonight.conf",
         "background #1a1b26\nforeground #c0caf5\ncolor1 #f7768e\nselection_background #283457\n"},
        {KITTY_DIR + "current-theme.conf",
         "background #1a1b26\nforeground #c0caf5\ncolor1 #f7768e\n"}},
       {{KITTY_DIR + "themes/tokyonight.conf",
         "background #1a1b26\nforeground #c0caf5\ncolor1 #f7768e\nselection_background #2a2a34\n"},
        {KITTY_DIR + "current-theme.conf",
         "background #101014\nforeground #e6e6ea\ncolor1 #a83232\n"}}},
      {"kitty: a theme included after the configuration's own colours",
       {"--to", "kitty"},
       {{KITTY, "background #000000\ncolor1 #000000\ninclude theme.conf\n"},
        {KITTY_DIR + "theme.conf", "background #111111\ncolor1 #111111\ncolor2 #111111\n"}},
       {{KITTY_DIR + "theme.conf", "background #101014\ncolor1 #a83232\ncolor2 #3f7a3f\n"}}},
      {"ghostty: a config-file read after the file that names it",
       {"--to", "ghostty", "--ghostty-in-place"},
       {{GHOSTTY, "config-file = colours\nbackground = #000000\nforeground = #000000\n"},
        {GHOSTTY_DIR + "colours", "background = #111111\npalette = 1=#111111\n"}},
       {{GHOSTTY, "config-file = colours\nbackground = #000000\nforeground = #e6e6ea\n"},
        {GHOSTTY_DIR + "colours", "background = #101014\npalette = 1=#a83232\n"}}},
      {"alacritty: the importing file overrides its import",
       {"--to", "alacritty"},
       {{ALACRITTY,
         "[general]\nimport = [\"colours.toml\"]\n\n[colors.primary]\nbackground = \"#000000\"\n"
         "foreground = \"#000000\"\n"},
        {ALACRITTY_DIR + "colours.toml", "[colors.primary]\nbackground = \"#111111\"\n"}},
       {{ALACRITTY,
         "[general]\nimport = [\"colours.toml\"]\n\n[colors.primary]\nbackground = \"#101014\"\n"
         "foreground = \"#e6e6ea\"\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* dir : {"kitty", "ghostty", "alacritty"})
      std::filesystem::remove_all(sandbox.config_home() / dir);
    write(c.before);
    std::vector<std::string> args = {"use", "other", "--no-reload"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult used = sandbox.run(args);
    EXPECT_EQ(used.status, 0) << used.err;
    Files expected = c.before;
    for (const auto& [rel, text] : c.after)
      expected[rel] = text;
    EXPECT_EQ(now(c.before), expected);
    for (const auto& [rel, text] : c.before) {
      EXPECT_EQ(used.err.find(": pushed to " + path(rel) + "\n") != std::string::npos,
                c.after.contains(rel))
          << rel << "\n"
          << used.err;
    }
  }
}

}  // namespace
}  // namespace tintra::testing
