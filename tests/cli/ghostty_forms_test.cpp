// Ghostty's own ways of writing a configuration: values in double quotes, quoted config-file
// paths behind the "?" of an optional file, and theme lines in any file of the chain. Each is
// shown as Ghostty reads it and pushed where Ghostty reads it from.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <vector>

#include "support/run_binary.hpp"
#include "support/sandbox_paths.hpp"
#include "support/theme_file.hpp"

namespace tintra::testing {
namespace {

using Files = std::map<std::string, std::string>;

const std::string DIR = "home/.config/ghostty/";
const std::string NIGHT = DIR + "themes/Night";

const core::SlotMap DUSK = [] {
  core::SlotMap colours = RAMP_COLOURS;
  colours["background"] = "#0c0c10";
  colours["palette-1"] = "#aa1111";
  return colours;
}();

// A sandbox with the theme dusk in its library.
class GhosttyForms : public ::testing::Test {
 protected:
  GhosttyForms() {
    // Ghostty's shipped themes are none of the machine's.
    sandbox.set_env("GHOSTTY_RESOURCES_DIR", path("resources"));
    sandbox.dir().write(THEMES + "dusk.toml",
                        theme_file("dusk", "2001-01-01T00:00:00", "2001-01-01T00:00:00", {}, DUSK));
  }
  std::string path(const std::string& rel) const { return (sandbox.dir() / rel).string(); }
  std::string read(const std::string& rel) const { return read_file(sandbox.dir() / rel); }
  void write(const Files& files) const {
    for (const auto& [rel, text] : files)
      sandbox.dir().write(rel, text);
  }
  RunResult dump(std::vector<std::string> args = {}) const {
    args.insert(args.begin(), {"show", "--dump", "--format", "ghostty"});
    return sandbox.run(args);
  }
  BinaryRun sandbox;
};

TEST_F(GhosttyForms, QuotedValuesAreColoursAndKeepTheirQuotes) {
  write({{GHOSTTY,
          "font-size = 12\nbackground = \"#2B2D3A\"\nforeground = \"E1E3E4\"\n"
          "palette = \"1=#FB617E\"\n"}});
  const RunResult shown = dump();
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, fmt::format("# ghostty {}\npalette-1=#fb617e\nbackground=#2b2d3a\n"
                                   "foreground=#e1e3e4\n",
                                   path(GHOSTTY)));
  const RunResult used = sandbox.run({"use", "dusk", "--to", "ghostty", "--no-reload"});
  EXPECT_EQ(used.status, 0) << used.err;
  EXPECT_EQ(read(GHOSTTY), fmt::format("font-size = 12\nbackground = \"#0c0c10\"\n"
                                       "foreground = \"{}\"\npalette = \"1=#aa1111\"\n",
                                       DUSK.at("foreground")));
  // Every slot but the three quoted ones is missing, and only those are reported so.
  std::string missing;
  for (const std::string_view slot : core::SLOT_NAMES) {
    if (slot != "palette-1" && slot != "background" && slot != "foreground")
      missing += (missing.empty() ? "" : ", ") + std::string(slot);
  }
  EXPECT_NE(used.err.find("tintra: ghostty: not carried by this config: " + missing + "\n"),
            std::string::npos)
      << used.err;
}

TEST_F(GhosttyForms, QuotedConfigFilePathsAreFollowed) {
  const std::string colours = "background = #111111\npalette = 1=#222222\n";
  for (const char* line : {"config-file = ?\"colors.conf\"", "config-file = \"colors.conf\"",
                           "config-file = ?colors.conf", "config-file = \"?colors.conf\""}) {
    SCOPED_TRACE(line);
    const std::string main = std::string("font-size = 12\n") + line + "\n";
    write({{GHOSTTY, main}, {DIR + "colors.conf", colours}});
    const RunResult shown = dump();
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, fmt::format("# ghostty {}\npalette-1=#222222\nbackground=#111111\n",
                                     path(DIR + "colors.conf")));
    const RunResult used = sandbox.run({"use", "dusk", "--to", "ghostty", "--no-reload"});
    EXPECT_EQ(used.status, 0) << used.err;
    EXPECT_EQ(read(DIR + "colors.conf"), "background = #0c0c10\npalette = 1=#aa1111\n");
    EXPECT_EQ(read(GHOSTTY), main);
  }
}

// The last theme line of the whole chain names the theme, and it lies under every colour line of
// the chain: shown so, and pushed by exporting the theme and pointing that same line at it.
TEST_F(GhosttyForms, TheChainsLastThemeLineLiesUnderAllOfIt) {
  const std::string night = "background = #111111\nforeground = #999999\n";
  const std::string mine = "home/mine.conf";
  struct Case {
    const char* label;
    Files files;
    std::vector<std::string> args;
    std::string holder;  // the file the dump names
    std::string shown_foreground;
    std::string pointer;  // the file whose theme line names the theme
    std::string pointed;
    std::optional<std::string> overriding;  // the file whose own colours override the theme
  } cases[] = {
      {"a theme line beside a config-file that holds a colour",
       {{GHOSTTY, "theme = Night\nconfig-file = inc.conf\n"},
        {DIR + "inc.conf", "foreground = #222222\n"}},
       {},
       DIR + "inc.conf",
       "#222222",
       GHOSTTY,
       "theme = dusk\nconfig-file = inc.conf\n",
       DIR + "inc.conf"},
      {"a theme line in a config-file, quoted, after the main configuration's own",
       {{GHOSTTY, "theme = Gone\nconfig-file = inc.conf\n"},
        {DIR + "inc.conf", "theme = \"Night\"\n"}},
       {},
       NIGHT,
       "#999999",
       DIR + "inc.conf",
       "theme = \"dusk\"\n",
       std::nullopt},
      {"a theme line in a file given with --config",
       {{mine, "theme = Night\nforeground = #222222\n"}},
       {"--config", "PATH"},
       mine,
       "#222222",
       mine,
       "theme = dusk\nforeground = #222222\n",
       mine},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(sandbox.config_home() / "ghostty");
    write(c.files);
    write({{NIGHT, night}});
    for (std::string& arg : c.args)
      if (arg == "PATH") arg = path(mine);

    RunResult shown = dump(c.args);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, fmt::format("# ghostty {}\nbackground=#111111\nforeground={}\n",
                                     path(c.holder), c.shown_foreground));

    std::vector<std::string> use = {"use", "dusk", "--to", "ghostty", "--no-reload"};
    use.insert(use.end(), c.args.begin(), c.args.end());
    const RunResult used = sandbox.run(use);
    EXPECT_EQ(used.status, 0) << used.err;
    EXPECT_EQ(read(c.pointer), c.pointed);
    for (const auto& [rel, text] : c.files) {
      if (rel == c.pointer) continue;
      EXPECT_EQ(read(rel), text) << rel;
    }
    EXPECT_EQ(read(NIGHT), night);
    const std::string exported = path(DIR + "themes/dusk");
    EXPECT_NE(used.err.find("tintra: ghostty: exported " + exported + "\n"), std::string::npos)
        << used.err;
    const std::string override_line =
        c.overriding ? fmt::format(
                           "tintra: ghostty: the inline colours in {} override {} - remove "
                           "them to see the theme\n",
                           path(*c.overriding), exported)
                     : "inline colours";
    EXPECT_EQ(used.err.find(override_line) != std::string::npos, c.overriding.has_value())
        << used.err;

    // What the push left is read back as Ghostty reads it: the theme under the chain's own lines.
    shown = dump(c.args);
    EXPECT_EQ(shown.status, 0) << shown.err;
    const std::string foreground = c.overriding ? c.shown_foreground : DUSK.at("foreground");
    EXPECT_NE(shown.out.find("\nbackground=#0c0c10\nforeground=" + foreground + "\n"),
              std::string::npos)
        << shown.out;
  }
}

// A shipped theme that cannot be copied into the user's themes directory is read where it lies,
// and each command says once why it was not copied: a file stands where the directory should be,
// or the directory is one the fence refuses. No push writes into the shipped file.
TEST_F(GhosttyForms, AShippedThemeThatCannotBeCopiedIsReadInPlace) {
  const std::string shipped = "resources/themes/Night";
  const std::string night = "background = #111111\nforeground = #999999\n";
  write({{GHOSTTY, "theme = Night\n"}, {shipped, night}, {DIR + "themes", "in the way\n"}});
  const auto once = [](const std::string& err, const std::string& line) {
    return err.find(line) != std::string::npos && err.find(line) == err.rfind(line);
  };
  struct Case {
    const char* label;
    std::string reason;
    std::string theme;
  } cases[] = {
      {"a file in the way", path(DIR + "themes") + ": File exists", "night"},
      {"a fenced directory", "refusing to write system path: " + path(DIR + "themes"), "fenced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.theme == "fenced") {
      std::filesystem::remove(sandbox.dir() / (DIR + "themes"));
      std::filesystem::create_directory(sandbox.dir() / (DIR + "themes"));
      sandbox.fence(path(DIR + "themes"));
    }
    const std::string line = fmt::format("tintra: cannot copy {} to {}: {} - reading it in place\n",
                                         path(shipped), path(NIGHT), c.reason);
    const RunResult shown = dump();
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out,
              fmt::format("# ghostty {}\nbackground=#111111\nforeground=#999999\n", path(shipped)));
    EXPECT_EQ(shown.err, line);

    const RunResult imported = sandbox.run({"import", c.theme});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(once(imported.err, line)) << imported.err;
    const RunResult theme = sandbox.run({"show", c.theme, "--dump"});
    EXPECT_NE(theme.out.find("\nbackground=#111111\nforeground=#999999\n"), std::string::npos)
        << theme.out;

    const RunResult in_place =
        sandbox.run({"use", "dusk", "--to", "ghostty", "--ghostty-in-place", "--no-reload"});
    EXPECT_EQ(in_place.status, 1);
    EXPECT_TRUE(once(in_place.err, "tintra: ghostty: " + path(shipped) +
                                       " is a theme that ghostty ships and is not written\n"))
        << in_place.err;
    EXPECT_TRUE(once(in_place.err, line)) << in_place.err;
    EXPECT_EQ(sandbox.run({"use", "dusk", "--to", "ghostty", "--no-reload"}).status, 1);
    EXPECT_EQ(read(shipped), night);
    EXPECT_EQ(read(GHOSTTY), "theme = Night\n");
  }
}

}  // namespace
}  // namespace tintra::testing
