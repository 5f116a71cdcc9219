// A push reaches every file the terminal itself reads through its include lines: kitty's
// variables and globs in any part of a path, and Alacritty's imports as TOML reads them.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "support/run_binary.hpp"
#include "support/sandbox_paths.hpp"
#include "support/theme_file.hpp"
#include "support/toml_check.hpp"

namespace tintra::testing {
namespace {

const core::SlotMap DUSK = [] {
  core::SlotMap colours = RAMP_COLOURS;
  colours["background"] = "#0c0c10";
  colours["palette-1"] = "#aa1111";
  return colours;
}();

const std::string KITTY_DIR = "home/.config/kitty/";
const std::string ALACRITTY_DIR = "home/.config/alacritty/";

// A sandbox with the theme dusk in its library.
class Pushing : public ::testing::Test {
 protected:
  static void add_dusk(const BinaryRun& run) {
    run.dir().write(THEMES + "dusk.toml",
                    theme_file("dusk", "2001-01-01T00:00:00", "2001-01-01T00:00:00", {}, DUSK));
  }
  static std::string path(const BinaryRun& run, const std::string& rel) {
    return (run.dir() / rel).string();
  }
};

// Each file sets a palette slot of its own and the background; the background takes the push only
// in the file kitty reads last, where it takes effect.
TEST_F(Pushing, KittyIncludeFormsReachEveryFile) {
  struct Case {
    const char* line;
    // In the order kitty reads them.
    std::vector<std::string> files;
  } cases[] = {
      {"include ${XDG_CONFIG_HOME}/kitty/colors.conf", {KITTY_DIR + "colors.conf"}},
      {"include $HOME/x.conf", {"home/x.conf"}},
      {"include ~/x.conf", {"home/x.conf"}},
      {"globinclude */colors.conf", {KITTY_DIR + "a/colors.conf", KITTY_DIR + "b/colors.conf"}},
      {"globinclude themes/**/*.conf",
       {KITTY_DIR + "themes/dark/deep/two.conf", KITTY_DIR + "themes/one.conf"}},
  };
  for (const Case& c : cases) {
    BinaryRun run;
    add_dusk(run);
    const std::string main = std::string(c.line) + "\n";
    run.dir().write(KITTY, main);
    const auto text = [&](std::size_t i, bool pushed) {
      const bool last = i + 1 == c.files.size();
      return fmt::format("color{} {}\nbackground {}\n", i + 1,
                         pushed ? DUSK.at(fmt::format("palette-{}", i + 1)) : "#111111",
                         pushed && last ? "#0c0c10" : "#000000");
    };
    for (std::size_t i = 0; i < c.files.size(); ++i)
      run.dir().write(c.files[i], text(i, false));
    const RunResult r = run.run({"use", "dusk", "--to", "kitty", "--no-reload"});
    EXPECT_EQ(r.status, 0) << c.line << "\n" << r.err;
    EXPECT_EQ(read_file(run.dir() / KITTY), main) << c.line;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      const std::string& file = c.files[i];
      EXPECT_EQ(read_file(run.dir() / file), text(i, true)) << c.line << ": " << file;
      EXPECT_NE(r.err.find("tintra: kitty: pushed to " + path(run, file) + "\n"), std::string::npos)
          << c.line << "\n"
          << r.err;
    }
  }
}

TEST_F(Pushing, AKittyEnvincludeLineIsReportedOnce) {
  BinaryRun run;
  add_dusk(run);
  run.dir().write(KITTY, "envinclude KITTY_CONF_*\nbackground #000000\n");
  RunResult r = run.run({"use", "dusk", "--to", "kitty", "--no-reload"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(run.dir() / KITTY), "envinclude KITTY_CONF_*\nbackground #0c0c10\n");
  const std::string line = "tintra: kitty: " + path(run, KITTY) +
                           " has an envinclude line; colours set through the environment are not "
                           "written\n";
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;

  // Several such lines in several files of the chain still make one report line.
  run.dir().write(KITTY, "include a.conf\nenvinclude X_*\nenvinclude Y_*\nbackground #000000\n");
  run.dir().write(KITTY_DIR + "a.conf", "envinclude Z_*\ncolor1 #111111\n");
  r = run.run({"use", "dusk", "--to", "kitty", "--no-reload"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t lines = 0;
  for (std::size_t at = r.err.find("envinclude"); at != std::string::npos;
       at = r.err.find("envinclude", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << r.err;
  EXPECT_EQ(read_file(run.dir() / (KITTY_DIR + "a.conf")), "envinclude Z_*\ncolor1 #aa1111\n");
}

// kitty refuses a globinclude whose pattern is absolute, and a pattern ending in "/" names only
// directories: the files they seem to name are left alone, and the first is said once.
TEST_F(Pushing, KittyGlobincludeLinesKittyDoesNotFollowAreNotWritten) {
  const std::string colours = "color1 #111111\n";
  struct Case {
    const char* line;
    std::string file;
    bool reported;
  } cases[] = {
      {"globinclude ${HOME}/colours/*.conf", "home/colours/x.conf", true},
      {"globinclude ~/colours/x.conf", "home/colours/x.conf", true},
      {"globinclude themes/*.conf/", KITTY_DIR + "themes/x.conf", false},
  };
  for (const Case& c : cases) {
    BinaryRun run;
    add_dusk(run);
    const std::string main = std::string(c.line) + "\nbackground #000000\n";
    run.dir().write(KITTY, main);
    run.dir().write(c.file, colours);
    const RunResult r = run.run({"use", "dusk", "--to", "kitty", "--no-reload"});
    EXPECT_EQ(r.status, 0) << c.line << "\n" << r.err;
    EXPECT_EQ(read_file(run.dir() / KITTY), std::string(c.line) + "\nbackground #0c0c10\n")
        << c.line;
    EXPECT_EQ(read_file(run.dir() / c.file), colours) << c.line;
    const std::string line = "tintra: kitty: " + path(run, KITTY) +
                             " has a globinclude line with an absolute pattern, which kitty does "
                             "not follow\n";
    EXPECT_EQ(r.err.find(line) != std::string::npos, c.reported) << c.line << "\n" << r.err;
  }
}

// When a globinclude that kitty refuses was the only way to the colours, each command that finds
// none says why next to its failure: in auto mode, with --format kitty and with --config alike.
TEST_F(Pushing, ARefusedGlobincludeIsNamedWhenItHidesTheOnlyColours) {
  BinaryRun run;
  add_dusk(run);
  run.dir().write(KITTY, "globinclude ~/themes/*.conf\n");
  run.dir().write("home/themes/dark.conf", "background #000000\n");
  const std::string kitty = path(run, KITTY);
  const std::string none =
      "tintra: found no terminal config with colours; pass --format with one of ghostty, kitty, "
      "alacritty\n";
  struct Case {
    std::vector<std::string> args;
    std::string failure;
  } cases[] = {
      {{"show"}, none},
      {{"show", "--format", "kitty", "--dump"}, "tintra: no kitty config with colours found\n"},
      {{"show", "--config", kitty}, "tintra: no colours found in " + kitty + "\n"},
      {{"import", "mine"}, none},
      {{"use", "dusk", "--no-reload"}, none},
      {{"use", "dusk", "--format", "kitty", "--no-reload"},
       "tintra: kitty: no kitty config with colours found\n"},
  };
  const std::string why = "tintra: kitty: " + kitty +
                          " has a globinclude line with an absolute pattern, which kitty does not "
                          "follow\n";
  for (const Case& c : cases) {
    const RunResult r = run.run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << "\n" << r.err;
    const std::size_t failure = r.err.find(c.failure);
    EXPECT_NE(failure, std::string::npos) << c.args[0] << "\n" << r.err;
    EXPECT_EQ(r.err.find(why), failure + c.failure.size()) << c.args[0] << "\n" << r.err;
  }
  // new falls back on the ramp rather than fail, with or without a configuration asked for.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"new", "plain"}, {"new", "asked", "--from", "kitty"}}) {
    const RunResult r = run.run(args);
    EXPECT_EQ(r.status, 0) << args.size() << "\n" << r.err;
    EXPECT_NE(r.out.find("seeded from the built-in ramp"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(why), std::string::npos) << args.size() << "\n" << r.err;
    EXPECT_EQ(r.err.find(why), r.err.rfind(why)) << r.err;
  }
  EXPECT_EQ(read_file(run.dir() / "home/themes/dark.conf"), "background #000000\n");
}

// kitty takes a byte order mark that opens kitty.conf for the first character of its first line,
// which is then no option: an include there is not followed and a colour there is not set, by
// show and use alike. The mark survives the push.
TEST_F(Pushing, AKittyFileOpeningWithAByteOrderMarkIsReadAsKittyReadsIt) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string included = "color1 #111111\nbackground #222222\n";
  struct Case {
    std::string main;
    std::string after;
  } cases[] = {
      {bom + "include colors.conf\nbackground #000000\n",
       bom + "include colors.conf\nbackground #0c0c10\n"},
      {bom + "color1 #111111\nbackground #000000\n", bom + "color1 #111111\nbackground #0c0c10\n"},
  };
  for (const Case& c : cases) {
    BinaryRun run;
    add_dusk(run);
    run.dir().write(KITTY, c.main);
    run.dir().write(KITTY_DIR + "colors.conf", included);
    const std::string kitty = path(run, KITTY);
    RunResult r = run.run({"show", "--format", "kitty", "--dump"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "# kitty " + kitty + "\nbackground=#000000\n") << c.main;
    r = run.run({"use", "dusk", "--to", "kitty", "--no-reload"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(run.dir() / KITTY), c.after);
    EXPECT_EQ(read_file(run.dir() / (KITTY_DIR + "colors.conf")), included);
    EXPECT_NE(r.err.find("tintra: kitty: pushed to " + kitty + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("colors.conf"), std::string::npos) << r.err;
  }
  // With nothing after the include, kitty's configuration sets no colour at all.
  BinaryRun run;
  add_dusk(run);
  run.dir().write(KITTY, bom + "include colors.conf\n");
  run.dir().write(KITTY_DIR + "colors.conf", included);
  const RunResult r = run.run({"use", "dusk", "--to", "kitty", "--no-reload"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tintra: kitty: no kitty config with colours found\n");
  EXPECT_EQ(read_file(run.dir() / (KITTY_DIR + "colors.conf")), included);
}

// Each configuration imports colors.toml in its own way, or only seems to; tomllib says which.
TEST_F(Pushing, AlacrittyImportsAreFollowedAsTomlReadsThem) {
  const std::string colours = "[colors.normal]\nred = \"#111111\"\n";
  const std::string pushed = "[colors.normal]\nred = \"#aa1111\"\n";
  const std::string own = "[colors.primary]\nbackground = \"#000000\"\n";
  const std::string own_pushed = "[colors.primary]\nbackground = \"#0c0c10\"\n";
  struct Case {
    const char* name;
    std::string main;
    bool followed;
    std::string main_after;
  } cases[] = {
      {"an import line inside a multi-line string",
       own + "[general]\nnote = \"\"\"\nimport = [\"colors.toml\"]\n\"\"\"\n", false,
       own_pushed + "[general]\nnote = \"\"\"\nimport = [\"colors.toml\"]\n\"\"\"\n"},
      {"a header inside a multi-line string above the import",
       "[general]\nnote = \"\"\"\n[window]\n\"\"\"\nimport = [\"colors.toml\"]\n", true, ""},
      {"an inline table", "general = { import = [\"colors.toml\"] }\n", true, ""},
      {"a quoted key", "\"import\" = [\"colors.toml\"]\n", true, ""},
      {"a quoted part of a dotted key", "general.\"import\" = [\"colors.toml\"]\n", true, ""},
      {"an array over lines with comments and a literal string",
       "[general]\nimport = [\n  # the colours:\n  'colors.toml', # dark\n]\n", true, ""},
  };
  const bool python = have_tomllib();
  for (const Case& c : cases) {
    if (python) {
      EXPECT_EQ(toml_import_strings(c.main),
                c.followed ? std::vector<std::string>{"colors.toml"} : std::vector<std::string>{})
          << c.name;
    }
    BinaryRun run;
    add_dusk(run);
    run.dir().write(ALACRITTY, c.main);
    run.dir().write(ALACRITTY_DIR + "colors.toml", colours);
    const RunResult r = run.run({"use", "dusk", "--to", "alacritty"});
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(read_file(run.dir() / ALACRITTY), c.main_after.empty() ? c.main : c.main_after)
        << c.name;
    EXPECT_EQ(read_file(run.dir() / (ALACRITTY_DIR + "colors.toml")), c.followed ? pushed : colours)
        << c.name;
    EXPECT_EQ(r.err.find("colors.toml\n") != std::string::npos, c.followed) << c.name << r.err;
  }
}

}  // namespace
}  // namespace tintra::testing
