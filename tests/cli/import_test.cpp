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
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  const std::string text = read_file(sandbox.dir() / (THEMES + "dusk.toml"));
  EXPECT_EQ(text,
            theme_file_like(
                text, "dusk", origin,
                {{"background", "#1d1f21"}, {"foreground", "#c5c8c6"}, {"palette-1", "#cc6666"}}));
  EXPECT_EQ(theme_key(text, "created"), theme_key(text, "modified"));
  EXPECT_FALSE(exists(STATE)) << "import never makes a theme current";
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
