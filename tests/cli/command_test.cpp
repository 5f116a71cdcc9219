// The command line as a user meets it: the built program run in a sandbox.
#include <gtest/gtest.h>

#include "support/run_binary.hpp"

namespace tintra::testing {
namespace {

const std::string CHOOSE = "(choose from show, edit, new, list, use, import)";
const std::string FORMATS = "ghostty\nkitty\nalacritty\n";

struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

void expect_runs(const std::vector<Case>& cases) {
  const BinaryRun sandbox;
  for (const Case& c : cases) {
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
  }
}

TEST(Command, UsageErrorsOfTheCommandLine) {
  const std::string name64(64, 'a');
  const std::string name65(65, 'a');
  expect_runs({
      {"second word after a non-action",
       {"mytheme", "extra"},
       "",
       "tintra: error: unknown action 'mytheme' " + CHOOSE + "\n",
       2},
      {"dot breaks the name rule",
       {"my.theme"},
       "",
       "tintra: error: unknown action 'my.theme' " + CHOOSE + "\n",
       2},
      {"65 letters",
       {name65},
       "",
       "tintra: error: unknown action '" + name65 + "' " + CHOOSE + "\n",
       2},
      {"empty first word", {""}, "", "tintra: error: unknown action '' " + CHOOSE + "\n", 2},
      {"control characters are not echoed",
       {"a\x1b[2Jb", "x"},
       "",
       "tintra: error: unknown action 'a\xEF\xBF\xBD[2Jb' " + CHOOSE + "\n",
       2},
      {"dump with new",
       {"new", "x", "--dump"},
       "",
       "tintra: error: --dump cannot be combined with new\n",
       2},
      {"dump with list",
       {"list", "--dump"},
       "",
       "tintra: error: --dump cannot be combined with list\n",
       2},
      {"porcelain without list", {"--porcelain"}, "", "tintra: error: --porcelain needs list\n", 2},
      {"porcelain after a bare name",
       {"mytheme", "--porcelain"},
       "",
       "tintra: error: --porcelain needs list\n",
       2},
      {"porcelain with formats",
       {"list", "--porcelain", "--formats"},
       "",
       "tintra: error: --porcelain cannot be combined with --formats\n",
       2},
      {"list with a name", {"list", "x"}, "", "tintra: error: list takes no theme name\n", 2},
      {"third positional",
       {"a", "b", "c"},
       "",
       "tintra: error: The following argument was not expected: c\n",
       2},
      {"format word with a capital",
       {"-f", "Kitty"},
       "",
       "tintra: error: --format: Kitty not in {ghostty,kitty,alacritty}\n",
       2},
      {"from word with a capital",
       {"--from=Kitty"},
       "",
       "tintra: error: --from: Kitty not in {ghostty,kitty,alacritty}\n",
       2},
      {"empty format",
       {"--format="},
       "",
       "tintra: error: --format:  not in {ghostty,kitty,alacritty}\n",
       2},
      {"flag with a value", {"--force=1"}, "", "tintra: error: --force takes no value\n", 2},
      {"reload flag with a value",
       {"--no-reload=false"},
       "",
       "tintra: error: --no-reload takes no value\n",
       2},
      {"help with a value", {"-h=1"}, "", "tintra: error: -h takes no value\n", 2},
      {"not UTF-8",
       {"show", "caf\xE9"},
       "",
       "tintra: error: invalid UTF-8 was detected in one or more arguments\n",
       2},
  });
}

TEST(Command, ChecksRunInOrder) {
  expect_runs({
      {"dump before the bare-name rule",
       {"new", "x", "--dump", "--porcelain", "--to=Bogus"},
       "",
       "tintra: error: --dump cannot be combined with new\n",
       2},
      {"bare-name rule before porcelain",
       {"my.theme", "--porcelain", "--formats"},
       "",
       "tintra: error: unknown action 'my.theme' " + CHOOSE + "\n",
       2},
      {"porcelain before formats",
       {"--porcelain", "--formats"},
       "",
       "tintra: error: --porcelain needs list\n",
       2},
      {"formats before push settings", {"use", "x", "--formats", "--to=Bogus"}, FORMATS, "", 0},
      {"push settings before list's own check",
       {"list", "x", "--to", "kitty,Ghostty"},
       "",
       "tintra: unknown format 'Ghostty' (choose from ghostty, kitty, alacritty)\n",
       1},
      {"push settings before use",
       {"use", "x", "--ghostty-native", "--ghostty-in-place"},
       "",
       "tintra: --ghostty-native and --ghostty-in-place ask for opposite things - pick one\n",
       1},
      {"push settings before show",
       {"show", "--config", "c", "--to", "kitty,ghostty"},
       "",
       "tintra: --config pushes one format; --to names several - drop --config or keep a single "
       "--to\n",
       1},
      {"empty --to", {"list", "--to="}, "", "tintra: --to needs at least one format\n", 1},
  });
}

TEST(Command, InformationRequests) {
  expect_runs({
      {"version", {"--version"}, "tintra 0.5.3\n", "", 0},
      {"short version", {"-V"}, "tintra 0.5.3\n", "", 0},
      {"formats", {"--formats"}, FORMATS, "", 0},
      {"formats with an action and a name", {"use", "mytheme", "--formats"}, FORMATS, "", 0},
      {"attached short value", {"-f=kitty", "--formats"}, FORMATS, "", 0},
      {"glued short value", {"-fkitty", "-c~/x", "--formats"}, FORMATS, "", 0},
      {"after -- an option is a word",
       {"--", "--formats"},
       "",
       "tintra: error: unknown action '--formats' " + CHOOSE + "\n",
       2},
  });
}

TEST(Command, HelpListsTheSurfaceOnStandardOutput) {
  const BinaryRun sandbox;
  for (const char* flag : {"--help", "-h"}) {
    const RunResult r = sandbox.run({flag, "--bogus"});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.err, "") << flag;
    EXPECT_TRUE(r.out.starts_with("show and edit your terminal's colour theme\nUsage: tintra"))
        << r.out;
    for (const char* item :
         {"ACTION", "NAME", "-f,--format", "-c,--config", "--force", "--from", "--to FMT[,FMT...]",
          "--no-push", "--ghostty-native", "--ghostty-in-place", "--no-reload", "--dump",
          "--formats", "`name \\t path \\t mtime-epoch`", "-V,--version"})
      EXPECT_NE(r.out.find(item), std::string::npos) << item;
  }
}

TEST(Command, NotesBeforeFallingBackToTheTerminalConfig) {
  const std::string no_current =
      "tintra: no current theme set - editing the terminal config directly (tintra use <name> to "
      "pick one)\n";
  const std::string gone =
      "tintra: current theme gone no longer exists - editing the terminal config directly\n";
  struct Case {
    const char* what;
    bool library_has_a_theme;
    std::optional<std::string> current;
    std::string note;
  } cases[] = {
      {"empty library, no current theme: no note", false, std::nullopt, ""},
      {"themes but none current", true, std::nullopt, no_current},
      {"current theme without a file", true, "gone", gone},
      {"current theme with a file: no note", true, "dusk", ""},
  };
  for (const Case& c : cases) {
    for (const auto& args : {std::vector<std::string>{"--dump"}, {"edit"}, {}}) {
      BinaryRun sandbox;
      if (c.library_has_a_theme) sandbox.dir().write("home/.config/tintra/themes/dusk.toml", "");
      if (c.current)
        sandbox.dir().write("home/.config/tintra/state.toml", "current = \"" + *c.current + "\"\n");
      const RunResult r = sandbox.run(args);
      const std::size_t notes = r.err.find("editing the terminal config directly");
      EXPECT_EQ(r.err.substr(0, c.note.size()), c.note) << c.what;
      EXPECT_EQ(notes == std::string::npos, c.note.empty()) << c.what;
      EXPECT_EQ(r.status, 0) << c.what;
    }
  }
}

}  // namespace
}  // namespace tintra::testing
