// `import` as a user runs it: the theme file it writes, its summary and every refusal.
#include <gtest/gtest.h>

#include "support/run_binary.hpp"
#include "support/sandbox_paths.hpp"
#include "support/theme_file.hpp"

namespace tintra::testing {
namespace {

class ImportCommand : public ::testing::Test {
 protected:
  std::string path(const std::string& rel) const { return (sandbox.dir() / rel).string(); }
  bool exists(const std::string& rel) const { return std::filesystem::exists(sandbox.dir() / rel); }
  BinaryRun sandbox;
};

TEST_F(ImportCommand, CopiesSlotColoursAndRecordsTheOrigin) {
  sandbox.dir().write(KITTY,
                      "# mine\nbackground #1D1F21\nforeground #c5c8c6\ncolor1 #cc6666\n"
                      "color16 #00ff00\nfont_size 12\n");
  const RunResult r = sandbox.run({"import", "dusk", "--from", "kitty"});
  const std::string origin = "kitty:" + path(KITTY);
  EXPECT_EQ(r.out,
            "  imported dusk  " + path(THEMES + "dusk.toml") + "\n  from " + origin + "\n\n");
  EXPECT_EQ(r.err, "tintra: 19 slots not found in " + path(KITTY) +
                       " - they hold #808080: palette-0, palette-2, palette-3, palette-4, "
                       "palette-5, palette-6, palette-7, palette-8, palette-9, palette-10, "
                       "palette-11, palette-12, palette-13, palette-14, palette-15, "
                       "cursor-color, cursor-text, selection-background, selection-foreground\n");
  EXPECT_EQ(r.status, 0);
  const std::string text = read_file(sandbox.dir() / (THEMES + "dusk.toml"));
  EXPECT_EQ(text,
            theme_file_like(
                text, "dusk", origin,
                {{"background", "#1d1f21"}, {"foreground", "#c5c8c6"}, {"palette-1", "#cc6666"}}));
  EXPECT_EQ(theme_key(text, "created"), theme_key(text, "modified"));
  EXPECT_FALSE(exists(STATE)) << "import never makes a theme current";
}

// Only the slots a configuration leaves unset are named; a configuration that sets them all
// gives no note.
TEST_F(ImportCommand, NamesTheSlotsLeftGreyOnlyWhenThereAreAny) {
  std::string ghostty;
  for (int i = 0; i < 16; ++i)
    ghostty += "palette = " + std::to_string(i) + "=#0000" + (i < 10 ? "0" : "") +
               std::to_string(i) + "\n";
  ghostty +=
      "background = #101010\nforeground = #f0f0f0\ncursor-color = #ff0000\n"
      "cursor-text = #000000\nselection-background = #333333\nselection-foreground = #eeeeee\n";
  sandbox.dir().write("full", ghostty);
  std::string kitty;
  for (int i = 0; i < 16; ++i)
    kitty += "color" + std::to_string(i) + " #121212\n";
  kitty +=
      "background #000000\nforeground #ffffff\ncursor #ffffff\nselection_background #222222\n"
      "selection_foreground #dddddd\n";
  sandbox.dir().write("kitty.conf", kitty);
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string err;
  } cases[] = {
      {"full", {"--config", "full"}, ""},
      {"no-cursor-text",
       {"--from", "kitty", "--config", "kitty.conf"},
       "tintra: 1 slot not found in kitty.conf - it holds #808080: cursor-text\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"import", c.name};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = sandbox.run(args);
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out.find("  imported " + c.name + "  "), 0u) << r.out;
  }
  EXPECT_EQ(theme_key(read_file(sandbox.dir() / (THEMES + "full.toml")), "palette-15"), "#000015");
  EXPECT_EQ(theme_key(read_file(sandbox.dir() / (THEMES + "no-cursor-text.toml")), "cursor-text"),
            "#808080");
}

TEST_F(ImportCommand, FormatNamesTheSourceWhenFromIsAbsent) {
  sandbox.dir().write(GHOSTTY, "background = #000000\n");
  sandbox.dir().write(KITTY, "background #ffffff\n");
  struct Case {
    std::vector<std::string> args;
    std::string origin;
  } cases[] = {
      {{"import", "a"}, "ghostty:" + path(GHOSTTY)},
      {{"import", "b", "--format", "kitty"}, "kitty:" + path(KITTY)},
      {{"import", "c", "--format", "kitty", "--from", "ghostty"}, "ghostty:" + path(GHOSTTY)},
  };
  for (const Case& c : cases) {
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1] << r.err;
    EXPECT_NE(r.out.find("  from " + c.origin + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(theme_key(read_file(sandbox.dir() / (THEMES + c.args[1] + ".toml")), "source"),
              c.origin);
  }
}

TEST_F(ImportCommand, GhosttyColoursInAnIncludedFileRecordThatFile) {
  sandbox.dir().write(GHOSTTY, "font-size = 12\nconfig-file = colours\n");
  sandbox.dir().write("home/.config/ghostty/colours", "palette = 1=#aa0000\n");
  const RunResult r = sandbox.run({"import", "inc", "--from", "ghostty"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = read_file(sandbox.dir() / (THEMES + "inc.toml"));
  EXPECT_EQ(theme_key(text, "source"), "ghostty:" + path("home/.config/ghostty/colours"));
  EXPECT_EQ(theme_key(text, "palette-1"), "#aa0000");
}

TEST_F(ImportCommand, Refusals) {
  sandbox.dir().write("only16.conf", "color16 #00ff00\ncolor255 #010101\n");
  sandbox.dir().write("notes.txt", "hello\n");
  sandbox.dir().write(THEMES + "Dusk.toml", "[theme]\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"import"}, "tintra: import needs a theme name\n"},
      {{"import", "a.b"}, "tintra: invalid theme name\n"},
      {{"import", std::string(65, 'a')}, "tintra: invalid theme name\n"},
      {{"import", "x"},
       "tintra: found no terminal config with colours; pass --format with one of ghostty, kitty, "
       "alacritty\n"},
      {{"import", "x", "--from", "kitty"}, "tintra: no kitty config with colours found\n"},
      {{"import", "x", "-c", "missing.conf"}, "tintra: no such file: missing.conf\n"},
      {{"import", "x", "-c", "notes.txt"},
       "tintra: cannot tell which format this config is - pass --format with one of ghostty, "
       "kitty, alacritty\n"},
      {{"import", "x", "--from", "kitty", "-c", "only16.conf"},
       "tintra: no colours found in only16.conf\n"},
      {{"import", "x", "--from", "kitty", "-c", "bad\x1b[2J.conf"},
       "tintra: no such file: bad\xEF\xBF\xBD[2J.conf\n"},
      {{"import", "dusk", "--from", "kitty", "-c", "only16.conf"},
       "tintra: no colours found in only16.conf\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.err, c.err) << c.args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_FALSE(exists(THEMES + "x.toml"));
}

TEST_F(ImportCommand, ANameTakenInAnotherCaseNeedsForce) {
  sandbox.dir().write(KITTY, "background #111111\n");
  sandbox.dir().write(THEMES + "Dusk.toml", "[theme]\n");
  RunResult r = sandbox.run({"import", "dusk", "--from", "kitty"});
  EXPECT_EQ(r.err, "tintra: theme dusk already exists (--force replaces it)\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(exists(THEMES + "dusk.toml"));
  r = sandbox.run({"import", "Dusk", "--from", "kitty", "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(theme_key(read_file(sandbox.dir() / (THEMES + "Dusk.toml")), "background"), "#111111");
}

}  // namespace
}  // namespace tintra::testing
