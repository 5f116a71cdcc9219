// `new` as a user runs it off a terminal: the seeded theme file, the state, the hint and summary.
#include <gtest/gtest.h>

#include "support/run_binary.hpp"
#include "support/sandbox_paths.hpp"
#include "support/theme_file.hpp"

namespace tintra::testing {
namespace {

class NewCommand : public ::testing::Test {
 protected:
  std::string path(const std::string& rel) const { return (sandbox.dir() / rel).string(); }
  std::string theme(const std::string& name) const {
    return read_file(sandbox.dir() / (THEMES + name + ".toml"));
  }
  std::string summary(const std::string& name, const std::string& seeded) const {
    return "  new theme " + name + "  " + path(THEMES + name + ".toml") + "\n  seeded from " +
           seeded + "\n\n";
  }
  static std::string hint(const std::string& name) {
    return "tintra: not a terminal - run `tintra edit " + name + "` in a terminal\n";
  }
  BinaryRun sandbox;
};

TEST_F(NewCommand, SeedsFromTheFirstConfigurationWithColoursAndMakesTheThemeCurrent) {
  sandbox.dir().write(KITTY, "background #202020\ncolor4 #0000AA\ncolor16 #00ff00\n");
  const RunResult r = sandbox.run({"new", "mine"});
  const std::string origin = "kitty:" + path(KITTY);
  EXPECT_EQ(r.out, summary("mine", origin));
  EXPECT_EQ(r.err, "tintra: 20 slots not found in " + path(KITTY) +
                       " - they hold #808080: palette-0, palette-1, palette-2, palette-3, "
                       "palette-5, palette-6, palette-7, palette-8, palette-9, palette-10, "
                       "palette-11, palette-12, palette-13, palette-14, palette-15, foreground, "
                       "cursor-color, cursor-text, selection-background, selection-foreground\n" +
                       hint("mine"));
  EXPECT_EQ(r.status, 0);
  const std::string text = theme("mine");
  EXPECT_EQ(text, theme_file_like(text, "mine", origin,
                                  {{"background", "#202020"}, {"palette-4", "#0000aa"}}));
  EXPECT_EQ(read_file(sandbox.dir() / STATE), "current = \"mine\"\n");
}

TEST_F(NewCommand, AConfigurationThatSetsEverySlotSeedsWithoutANote) {
  std::string alacritty =
      "[colors.primary]\nbackground = \"#000001\"\nforeground = \"#000002\"\n"
      "[colors.cursor]\ntext = \"#000003\"\ncursor = \"#000004\"\n"
      "[colors.selection]\ntext = \"#000005\"\nbackground = \"#000006\"\n";
  for (const char* table : {"normal", "bright"}) {
    alacritty += std::string("[colors.") + table + "]\n";
    for (const char* name : {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"})
      alacritty += std::string(name) + " = \"#111111\"\n";
  }
  sandbox.dir().write(ALACRITTY, alacritty);
  const RunResult r = sandbox.run({"new", "full", "--from", "alacritty"});
  EXPECT_EQ(r.err, hint("full"));
  EXPECT_EQ(r.out, summary("full", "alacritty:" + path(ALACRITTY)));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(theme_key(theme("full"), "selection-background"), "#000006");
}

TEST_F(NewCommand, WithNothingToReadSeedsTheRampQuietly) {
  const RunResult r = sandbox.run({"new", "fresh"});
  EXPECT_EQ(r.out, summary("fresh", "the built-in ramp"));
  EXPECT_EQ(r.err, hint("fresh"));
  EXPECT_EQ(r.status, 0);
  const std::string text = theme("fresh");
  EXPECT_EQ(text, theme_file_like(text, "fresh", std::nullopt, RAMP_COLOURS));
}

TEST_F(NewCommand, AnUnreadableExplicitSourceFallsBackToTheRampWithANote) {
  sandbox.dir().write(KITTY, "# no colours\ncolor16 #00ff00\n");
  sandbox.dir().write(ALACRITTY, "[colors.primary]\nbackground = \"#abcdef\"\n");
  struct Case {
    std::vector<std::string> options;
    std::string note;
  } cases[] = {
      {{"--from", "kitty"}, "no colours in " + path(KITTY)},
      {{"--format", "kitty"}, "no colours in " + path(KITTY)},
      {{"--config", "gone.conf"}, "no such file: gone.conf"},
      {{"--from", "kitty", "--format", "alacritty"}, "no colours in " + path(KITTY)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"new", "t", "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = sandbox.run(args);
    EXPECT_EQ(r.err, "tintra: " + c.note + " - seeding from the ramp\n" + hint("t"));
    EXPECT_EQ(r.out, summary("t", "the built-in ramp"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(theme_key(theme("t"), "palette-1"), "#a83232");
  }
}

TEST_F(NewCommand, FromWinsOverFormat) {
  sandbox.dir().write(KITTY, "background #111111\n");
  sandbox.dir().write(ALACRITTY, "[colors.primary]\nbackground = \"#abcdef\"\n");
  const RunResult r = sandbox.run({"new", "t", "--from", "alacritty", "--format", "kitty"});
  EXPECT_EQ(r.out, summary("t", "alacritty:" + path(ALACRITTY)));
  EXPECT_EQ(theme_key(theme("t"), "background"), "#abcdef");
}

TEST_F(NewCommand, AnExistingThemeNeedsForceAndKeepsItsCreationTime) {
  const std::string old =
      theme_file("t", "2001-02-03T04:05:06", "2001-02-03T04:05:06", std::string("kitty:/old"), {});
  sandbox.dir().write(THEMES + "t.toml", old);
  RunResult r = sandbox.run({"new", "T"});
  EXPECT_EQ(r.err, "tintra: theme T already exists (--force replaces it)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(theme("t"), old);
  EXPECT_FALSE(std::filesystem::exists(sandbox.dir() / STATE));

  r = sandbox.run({"new", "t", "--force"});
  EXPECT_EQ(r.status, 0);
  const std::string text = theme("t");
  EXPECT_EQ(theme_key(text, "created"), "2001-02-03T04:05:06");
  EXPECT_EQ(theme_key(text, "source"), "kitty:/old") << "the ramp gives no source of its own";
  EXPECT_EQ(theme_key(text, "background"), "#101014");
}

// The clash test ignores letter case, so the replacement does too: the theme that clashed gives
// way, and one theme remains, under the name given.
TEST_F(NewCommand, ForceReplacesTheThemeThatClashedUnderTheNameGiven) {
  sandbox.dir().write(THEMES + "mygh.toml", theme_file("mygh", "2001-02-03T04:05:06",
                                                       "2001-02-03T04:05:06", std::nullopt, {}));
  sandbox.dir().write(STATE, "current = \"mygh\"\n");
  const RunResult r = sandbox.run({"new", "MyGh", "--force"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(std::filesystem::exists(sandbox.dir() / (THEMES + "mygh.toml")));
  EXPECT_EQ(theme_key(theme("MyGh"), "created"), "2001-02-03T04:05:06");
  EXPECT_EQ(read_file(sandbox.dir() / STATE), "current = \"MyGh\"\n");
  EXPECT_EQ(sandbox.run({"list", "--porcelain"}).out.find("mygh"), std::string::npos);
}

// A directory of the theme's file name counts as the theme, and stays in the way of --force: the
// failure names it.
TEST_F(NewCommand, ADirectoryWhereTheThemeFileGoesIsNamed) {
  std::filesystem::create_directories(sandbox.dir() / (THEMES + "odd.toml"));
  const RunResult r = sandbox.run({"new", "odd", "--force"});
  EXPECT_EQ(r.err, "tintra: " + path(THEMES + "odd.toml") + ": Is a directory\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::filesystem::is_directory(sandbox.dir() / (THEMES + "odd.toml")));
  EXPECT_FALSE(std::filesystem::exists(sandbox.dir() / STATE));
}

TEST_F(NewCommand, Refusals) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"new"}, "tintra: new needs a theme name\n"},
      {{"new", "a.b"}, "tintra: invalid theme name\n"},
      {{"new", "_x"}, "tintra: invalid theme name\n"},
      {{"new", "a b"}, "tintra: invalid theme name\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.err, c.err) << c.args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_FALSE(std::filesystem::exists(sandbox.dir() / THEMES));
}

}  // namespace
}  // namespace tintra::testing
