// The targets of show, edit and --dump, seen through --dump of the built program, and the
// filling of a configuration without colours.
#include "cli/target.hpp"

#include <gtest/gtest.h>

#include "support/library_home.hpp"
#include "support/run_binary.hpp"
#include "support/sandbox_paths.hpp"
#include "support/theme_file.hpp"

namespace tintra::testing {
namespace {

// The --dump lines of a map, in slot order.
std::string dump_lines(const core::SlotMap& colours) {
  std::string out;
  for (const std::string_view slot : core::SLOT_NAMES)
    if (const auto it = colours.find(slot); it != colours.end())
      out += std::string(slot) + "=" + it->second + "\n";
  return out;
}

class Targets : public ::testing::Test {
 protected:
  std::string path(const std::string& rel) const { return (sandbox.dir() / rel).string(); }
  void add_theme(const std::string& name, const core::SlotMap& colours) {
    sandbox.dir().write(THEMES + name + ".toml", theme_file(name, "2001-01-01T00:00:00",
                                                            "2001-01-01T00:00:00", {}, colours));
  }
  BinaryRun sandbox;
};

TEST_F(Targets, NamedAndCurrentThemesDumpAllTwentyTwoSlots) {
  add_theme("dusk", {{"background", "#010101"}});
  core::SlotMap full;
  for (const std::string_view slot : core::SLOT_NAMES)
    full[std::string(slot)] = slot == "background" ? "#010101" : "#808080";
  const std::string expected =
      "# theme dusk " + path(THEMES + "dusk.toml") + "\n" + dump_lines(full);
  for (const auto& args : {std::vector<std::string>{"show", "dusk", "--dump"},
                           std::vector<std::string>{"dusk", "--dump"},
                           std::vector<std::string>{"edit", "dusk", "--dump"}}) {
    const RunResult r = sandbox.run(args);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  sandbox.dir().write(STATE, "current = \"dusk\"\n");
  EXPECT_EQ(sandbox.run({"--dump"}).out, expected);
}

TEST_F(Targets, ThemeRefusalsAndWarnings) {
  sandbox.dir().write(THEMES + "bad.toml", "[colors]\nbackground = \"nope\"\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  } cases[] = {
      {{"show", "a.b", "--dump"}, "tintra: invalid theme name\n", 1},
      {{"show", std::string(65, 'a'), "--dump"}, "tintra: invalid theme name\n", 1},
      {{"show", "", "--dump"}, "tintra: invalid theme name\n", 1},
      {{"show", "nope", "--dump"}, "tintra: no such theme: nope\n", 1},
      {{"edit", "nope"}, "tintra: no such theme: nope\n", 1},
      {{"bad", "--dump"},
       "tintra: bad: background = 'nope' is not a colour - ignored\n"
       "tintra: bad: 22 slot(s) have no value, shown grey until you save: palette-0, palette-1, "
       "palette-2, palette-3, palette-4, palette-5, palette-6, palette-7, palette-8, palette-9, "
       "palette-10, palette-11, palette-12, palette-13, palette-14, palette-15, background, "
       "foreground, cursor-color, cursor-text, selection-background, selection-foreground\n",
       0},
  };
  for (const Case& c : cases) {
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.err, c.err) << c.args[1];
    EXPECT_EQ(r.status, c.status) << c.args[1];
  }
}

TEST_F(Targets, TerminalConfigurationsDumpTheirSlotColoursOnly) {
  sandbox.dir().write(KITTY, "background #0A0A0A\ncolor16 #00ff00\ncolor3 #333333\n");
  const std::string expected = "# kitty " + path(KITTY) + "\n" +
                               dump_lines({{"background", "#0a0a0a"}, {"palette-3", "#333333"}});
  for (const auto& args :
       {std::vector<std::string>{"--dump"}, std::vector<std::string>{"show", "--dump"},
        std::vector<std::string>{"edit", "--dump", "-f", "kitty"}}) {
    const RunResult r = sandbox.run(args);
    EXPECT_EQ(r.out, expected) << args[0];
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// Alacritty's "0x" spelling in either kind of string, in a file that opens with a byte order mark,
// makes a configuration with colours like any other.
TEST_F(Targets, AlacrittyColoursSpeltWith0xAreDumped) {
  sandbox.dir().write(ALACRITTY,
                      "\xEF\xBB\xBF[colors.primary]\nbackground = '0x0A0A0A'\n"
                      "foreground = \"0xc0c0c0\"\n");
  const std::string expected = "# alacritty " + path(ALACRITTY) + "\n" +
                               dump_lines({{"background", "#0a0a0a"}, {"foreground", "#c0c0c0"}});
  for (const auto& args : {std::vector<std::string>{"--dump"},
                           std::vector<std::string>{"show", "--dump", "-f", "alacritty"}}) {
    const RunResult r = sandbox.run(args);
    EXPECT_EQ(r.out, expected) << args.size();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(Targets, ExplicitShowWithoutColoursFails) {
  sandbox.dir().write("only16.conf", "color16 #00ff00\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"show"},
       "tintra: found no terminal config with colours; pass --format with one of ghostty, kitty, "
       "alacritty\n"},
      {{"show", "-f", "alacritty"}, "tintra: no alacritty config with colours found\n"},
      {{"show", "-f", "kitty", "-c", "only16.conf"}, "tintra: no colours found in only16.conf\n"},
      {{"show", "-c", "~/nothing"}, "tintra: no such file: " + path("home/nothing") + "\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.err, c.err) << c.args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(SeededTargets, WithoutAConfigurationWithColoursTheDirectTargetIsTheRamp) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string format;
    std::string path;  // below the sandbox, unless it is the relative path given
  } cases[] = {
      {"inside kitty its own configuration wins",
       {"--dump"},
       {{"KITTY_WINDOW_ID", "1"}},
       "kitty",
       KITTY},
      {"kitty named by TERM_PROGRAM",
       {"edit", "--dump"},
       {{"TERM_PROGRAM", "Kitty"}},
       "kitty",
       KITTY},
      {"format and a home path",
       {"--dump", "-f", "kitty", "-c", "~/x.conf"},
       {},
       "kitty",
       "home/x.conf"},
      {"format told by the file name", {"--dump", "-c", "alacritty.toml"}, {}, "alacritty", ""},
  };
  for (const Case& c : cases) {
    BinaryRun sandbox;
    sandbox.dir().write(GHOSTTY, "background = #222222\n");
    sandbox.dir().write(KITTY, "# nothing yet\n");
    sandbox.dir().write("alacritty.toml", "");
    for (const auto& [name, value] : c.env)
      sandbox.set_env(name, value);
    const std::string path = c.path.empty() ? "alacritty.toml" : (sandbox.dir() / c.path).string();
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.out, "# " + c.format + " " + path + "\n" + dump_lines(RAMP_COLOURS)) << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
}

TEST_F(Targets, WithNothingAnywhereTheSeededTargetIsGhosttysDefaultFile) {
  const RunResult r = sandbox.run({"--dump"});
  EXPECT_EQ(r.out,
            "# ghostty " + path("home/.config/ghostty/config") + "\n" + dump_lines(RAMP_COLOURS));
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(sandbox.dir() / "home/.config/ghostty"))
      << "a seeded target creates nothing";
}

TEST(PopulateEmptyTarget, FillsOnlyAnEmptyNonGhosttyConfiguration) {
  const LibraryHome home;
  home.dir.write("config/tintra/themes/t.toml",
                 theme_file("t", "2001-01-01T00:00:00", "2001-01-01T00:00:00", {},
                            {{"background", "#0b0b0b"}}));
  const auto empty = home.dir.write("kitty.conf", "font_size 12\n");
  cli::populate_empty_target("kitty", empty.string(), "t", home.lookup());
  const std::string filled = read_file(empty);
  EXPECT_TRUE(filled.starts_with("font_size 12\n")) << filled;
  EXPECT_NE(filled.find("background #0b0b0b"), std::string::npos) << filled;
  EXPECT_NE(filled.find("selection_foreground #808080"), std::string::npos) << filled;

  const auto one = home.dir.write("one.conf", "color1 #111111\n");
  cli::populate_empty_target("kitty", one.string(), "t", home.lookup());
  EXPECT_EQ(read_file(one), "color1 #111111\n");

  const auto ghostty = home.dir.write("ghostty", "font-size = 12\n");
  cli::populate_empty_target("ghostty", ghostty.string(), "t", home.lookup());
  EXPECT_EQ(read_file(ghostty), "font-size = 12\n");

  const auto other = home.dir.write("other.conf", "");
  cli::populate_empty_target("kitty", other.string(), "missing", home.lookup());
  EXPECT_EQ(read_file(other), "");
}

TEST(ResolveTrio, AConfigWhoseFormatCannotBeToldGivesTheErrorAlone) {
  const LibraryHome home;
  const auto notes = home.dir.write("notes.txt", "hello\n");
  const auto found = cli::resolve_trio(std::nullopt, notes.string(), home.lookup());
  EXPECT_EQ(found, (library::detect::Resolution{
                       std::nullopt, std::nullopt,
                       "cannot tell which format this config is - pass --format with one of "
                       "ghostty, kitty, alacritty"}));
  const auto missing = cli::resolve_trio("kitty", (home.dir / "none").string(), home.lookup());
  EXPECT_EQ(missing.format, std::nullopt) << "a format that came with an error is dropped";
}

}  // namespace
}  // namespace tintra::testing
