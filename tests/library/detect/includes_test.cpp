#include "library/detect/includes.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_env.hpp"
#include "support/tempdir.hpp"

namespace tintra::library::detect {
namespace {

using testing::fake_env;
using testing::TempDir;
using Paths = std::vector<std::string>;

// An environment without HOME, for texts that hold no "~".
const EnvLookup NO_HOME = fake_env({});

// The file names of a list of paths under the test directory, relative to it.
Paths relative(const TempDir& dir, const Paths& paths) {
  Paths out;
  for (const auto& p : paths)
    out.push_back(std::filesystem::path(p).lexically_relative(dir.path()).string());
  return out;
}

TEST(FollowChain, DepthFirstEachFileOnceRootNeverListed) {
  TempDir dir;
  dir.write("kitty.conf", "include a.conf\ninclude c.conf\ninclude a.conf\n");
  dir.write("a.conf",
            "include b.conf\ninclude ../" + dir.path().filename().string() + "/kitty.conf\n");
  dir.write("b.conf", "include a.conf\ninclude c.conf\n");
  dir.write("c.conf", "background #000000\n");
  const Paths chain = follow_chain((dir / "kitty.conf").string(), &kitty_include_lists, NO_HOME);
  EXPECT_EQ(relative(dir, chain), (Paths{"a.conf", "b.conf", "c.conf"}));
}

TEST(FollowChain, ReadsDirectivesDownToSixtyFourLevels) {
  TempDir dir;
  for (int i = 0; i < 70; ++i)
    dir.write("f" + std::to_string(i), "config-file = f" + std::to_string(i + 1) + "\n");
  dir.write("f70", "");
  const Paths chain = follow_chain((dir / "f0").string(), &ghostty_include_lists, NO_HOME);
  ASSERT_EQ(chain.size(), 65u);
  EXPECT_EQ(relative(dir, {chain.back()}), Paths{"f65"});
}

TEST(FollowChain, UnreadableRootHasNoChain) {
  TempDir dir;
  EXPECT_TRUE(follow_chain((dir / "missing").string(), &kitty_include_lists, NO_HOME).empty());
  ASSERT_TRUE(include_scanner("kitty").has_value());
  EXPECT_FALSE(include_scanner("Kitty").has_value());
  EXPECT_FALSE(include_scanner("wezterm").has_value());
}

TEST(KittyIncludes, LineForms) {
  TempDir dir;
  const EnvLookup env = fake_env({{"HOME", dir.str() + "/home"},
                                  {"XDG_CONFIG_HOME", dir.str() + "/xdg"},
                                  {"THEME", "theme"},
                                  {"EMPTY", ""}});
  dir.write("my theme.conf", "");
  dir.write("theme.conf", "");
  dir.write("home/t.conf", "");
  dir.write("literal[1].conf", "");
  dir.write("themes/b.conf", "");
  dir.write("themes/a.conf", "");
  dir.write("themes/.c.conf", "");
  dir.write("themes/notes.txt", "");
  dir.write("themes/B.conf", "");
  std::filesystem::create_directories(dir / "themes/dir.conf");
  dir.write("themes/deep/x/d.conf", "");
  dir.write("xdg/kitty/colors.conf", "");
  dir.write("a/colors.conf", "");
  dir.write("b/colors.conf", "");
  dir.write("$UNSET/t.conf", "");
  // A link back up the tree, which "**" must not walk round forever.
  std::filesystem::create_directory_symlink(dir.path(), dir / "themes/up");
  struct Case {
    const char* line;
    Paths expected;
  } cases[] = {
      {"include \"my theme.conf\"", {"my theme.conf"}},
      {"include theme.conf # note", {"theme.conf"}},
      {"  include\ttheme.conf  \r", {"theme.conf"}},
      {"include 'theme.conf' # note", {}},
      {"Include theme.conf", {}},
      {"# include theme.conf", {}},
      {"include", {}},
      {"include ~/t.conf", {"home/t.conf"}},
      {"include ${HOME}/t.conf", {"home/t.conf"}},
      {"include $HOME/t.conf", {"home/t.conf"}},
      {"include \"$HOME/t.conf\"", {"home/t.conf"}},
      {"include ${XDG_CONFIG_HOME}/kitty/colors.conf", {"xdg/kitty/colors.conf"}},
      {"include $THEME.conf", {"theme.conf"}},
      {"include ${THEME}.conf", {"theme.conf"}},
      {"include $EMPTY${EMPTY}theme.conf", {"theme.conf"}},
      {"include $UNSET/t.conf", {"$UNSET/t.conf"}},
      {"include $", {}},
      {"include missing.conf", {}},
      {"include themes", {}},
      {"globinclude themes/*.conf",
       {"themes/.c.conf", "themes/B.conf", "themes/a.conf", "themes/b.conf"}},
      {"globinclude missing/*.conf", {}},
      {"globinclude */x.conf", {}},
      {"globinclude */colors.conf", {"a/colors.conf", "b/colors.conf"}},
      {"globinclude */*/colors.conf", {"xdg/kitty/colors.conf"}},
      {"globinclude themes/**/*.conf",
       {"themes/.c.conf", "themes/B.conf", "themes/a.conf", "themes/b.conf",
        "themes/deep/x/d.conf"}},
      {"globinclude **/d.conf", {"themes/deep/x/d.conf"}},
      {"globinclude t*/?.conf", {"themes/B.conf", "themes/a.conf", "themes/b.conf"}},
      // kitty refuses a pattern that is absolute once expanded; a plain include may be absolute.
      {"globinclude ${HOME}/*.conf", {}},
      {"globinclude $XDG_CONFIG_HOME/k?tty/c*.conf", {}},
      {"globinclude ~/t.conf", {}},
      {"globinclude \"$HOME/t.conf\"", {}},
      {"globinclude $UNSET/*.conf", {"$UNSET/t.conf"}},
      // A pattern ending in "/" names directories only.
      {"globinclude themes/", {}},
      {"globinclude themes/*.conf/", {}},
      {"globinclude theme.conf/", {}},
      {"globinclude */", {}},
      {"globinclude literal[1].conf", {"literal[1].conf"}},
      {"globinclude theme.conf", {"theme.conf"}},
  };
  for (const auto& c : cases) {
    dir.write("kitty.conf", std::string(c.line) + "\n");
    EXPECT_EQ(relative(dir, kitty_direct_includes((dir / "kitty.conf").string(), env)), c.expected)
        << c.line;
  }
}

TEST(KittyIncludes, EnvincludeLines) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"envinclude KITTY_CONF_*\n", true}, {"background #000000\n  envinclude\tX # note\r\n", true},
      {"# envinclude X\n", false},         {"envinclude\n", false},
      {"Envinclude X\n", false},           {"include envinclude.conf\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kitty_has_envinclude(c.text), c.expected) << c.text;
}

TEST(KittyIncludes, RefusedGlobincludeLines) {
  const EnvLookup env = fake_env({{"HOME", "/home/u"}, {"DIR", "/etc"}, {"REL", "themes"}});
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"globinclude /**/x.conf\n", true},
      {"background #000000\n  globinclude\t~/themes/*.conf # note\r\n", true},
      {"globinclude $DIR/*.conf\n", true},
      {"globinclude ${HOME}/x.conf\n", true},
      {"globinclude $REL/*.conf\n", false},
      {"globinclude themes/*.conf\n", false},
      {"include /etc/kitty/x.conf\n", false},
      {"# globinclude /x\n", false},
      {"globinclude\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kitty_has_refused_glob(c.text, env), c.expected) << c.text;
}

// A byte order mark before the first line hides no directive from Ghostty's and Alacritty's
// scanners, which skip it as those terminals do. kitty reads the mark as part of the first line,
// which is then no directive: its include is not followed.
TEST(Includes, AByteOrderMarkIsReadAsTheTerminalReadsIt) {
  TempDir dir;
  dir.write("a.conf", "");
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    IncludeReader reader;
    std::string text;
    Paths found;
  } cases[] = {
      {&kitty_direct_includes, "include a.conf\n", {}},
      {&kitty_direct_includes, "globinclude a.*\n", {}},
      {&kitty_direct_includes, "# kitty.conf\ninclude a.conf\n", {"a.conf"}},
      {&ghostty_direct_includes, "config-file = a.conf\n", {"a.conf"}},
      {&alacritty_direct_imports, "import = [\"a.conf\"]\n", {"a.conf"}},
      {&alacritty_direct_imports, "[general]\nimport = [\"a.conf\"]\n", {"a.conf"}},
  };
  for (const auto& c : cases) {
    dir.write("main", bom + c.text);
    EXPECT_EQ(relative(dir, c.reader((dir / "main").string(), NO_HOME)), c.found) << c.text;
  }
  // Nor is a globinclude on that line one that kitty refuses.
  EXPECT_FALSE(kitty_has_refused_glob(bom + "globinclude /x/*.conf\n", NO_HOME));
  EXPECT_FALSE(kitty_has_envinclude(bom + "envinclude KITTY_COLORS\n"));
}

TEST(KittyIncludes, RepeatedDoubleStarsWalkEachDirectoryOnce) {
  // Eight "**" over a tree 30 levels deep: every directory is reachable along millions of routes,
  // which the expansion must not walk one by one.
  TempDir dir;
  std::string deep = "t";
  for (int i = 0; i < 30; ++i)
    deep += "/d";
  dir.write(deep + "/x.conf", "");
  std::string pattern = (dir / "t").string();
  for (int i = 0; i < 8; ++i)
    pattern += "/**";
  pattern += "/*.conf";
  EXPECT_EQ(relative(dir, expand_glob_path(pattern)), (Paths{deep + "/x.conf"}));
}

TEST(KittyIncludes, RelativeToTheIncludingFile) {
  TempDir dir;
  dir.write("conf/kitty.conf", "include sub/a.conf\ninclude /nonexistent/x\n");
  dir.write("conf/sub/a.conf", "include b.conf\n");
  dir.write("conf/sub/b.conf", "");
  const Paths chain =
      follow_chain((dir / "conf/kitty.conf").string(), &kitty_include_lists, NO_HOME);
  EXPECT_EQ(relative(dir, chain), (Paths{"conf/sub/a.conf", "conf/sub/b.conf"}));
}

TEST(GlobMatch, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool expected;
  } cases[] = {
      {"*.conf", ".conf", true},
      {"*.conf", "a.b.conf", true},
      {"*.conf", "a.confx", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"??", "\xc3\xa9", true},
      {"?", "\xc3\xa9", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]x", "dx", true},
      {"[!a-c]x", "bx", false},
      {"[^a-c]x", "dx", true},
      {"[]]x", "]x", true},
      {"[x", "[x", true},
      {"[z-a]", "z", false},
      {"[a-]", "-", true},
      {"[-a]", "-", true},
      {"[ab]", "", false},
      {"", "", true},
      {"", "a", false},
      {"**a*b", "xxaxxb", true},
      {"*a*b", "xxbxxa", false},
      {"A*", "a", false},
      {"[\x80-\xff]", "\xc3", true},
      {"*", "", true},
      {"a*", "a", true},
      {"*[!.]", "a.", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(glob_match(c.pattern, c.name), c.expected) << c.pattern << " vs " << c.name;
}

TEST(MatchAssignment, Table) {
  using A = std::optional<Assignment>;
  struct Case {
    const char* line;
    A expected;
  } cases[] = {
      {"config-file = a.conf", Assignment{{14, 20}, {14, 20}, '\0'}},
      {"config-file = \"a b.conf\"", Assignment{{14, 24}, {15, 23}, '"'}},
      {"config-file = a.conf # c", Assignment{{14, 20}, {14, 20}, '\0'}},
      {"\t config-file='a.conf'\r", Assignment{{14, 22}, {15, 21}, '\''}},
      {"config-file = \"a.conf\" b", std::nullopt},
      {"config-file = 'a.conf", std::nullopt},
      {"config-files = a", std::nullopt},
      {"config-file", std::nullopt},
      {"config-file a", std::nullopt},
      {"config-file =", Assignment{{13, 13}, {13, 13}, '\0'}},
      {"config-file =\r", Assignment{{13, 13}, {13, 13}, '\0'}},
      {"config-file = a#b", Assignment{{14, 15}, {14, 15}, '\0'}},
      {"config-file = #b", Assignment{{14, 14}, {14, 14}, '\0'}},
      {"config-file = a\rb", std::nullopt},
      {"config-file = a \t\r", Assignment{{14, 15}, {14, 15}, '\0'}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(match_assignment(c.line, "config-file"), c.expected) << c.line;
}

TEST(GhosttyIncludes, OptionalMarkCommentsAndOrder) {
  TempDir dir;
  dir.write("extra.conf", "");
  dir.write("two.conf", "");
  dir.write("config",
            "config-file = ?extra.conf\r\n"
            "config-file = ?absent.conf\n"
            "config-file = ?\n"
            "  # config-file = two.conf\n"
            "config-file = \" two.conf \"\n");
  EXPECT_EQ(relative(dir, ghostty_direct_includes((dir / "config").string(), NO_HOME)),
            (Paths{"extra.conf", "two.conf"}));
}

// Ghostty takes the quotes off the whole value, then the "?" of an optional file, then the quotes
// of the path behind it.
TEST(GhosttyIncludes, QuotedPathsWithAndWithoutTheOptionalMark) {
  TempDir dir;
  const EnvLookup env = fake_env({{"HOME", dir.str() + "/home"}});
  for (const char* name : {"a.conf", "b.conf", "c.conf", "home/d.conf", "e f.conf"})
    dir.write(name, "");
  dir.write("config",
            "config-file = ?\"a.conf\"\n"
            "config-file = \"b.conf\"\n"
            "config-file = \"?c.conf\"\n"
            "config-file = ?\"~/d.conf\"\n"
            "config-file = ?\"e f.conf\"\n"
            "config-file = ?\"absent.conf\"\n"
            "config-file = ?\"\"\n");
  EXPECT_EQ(relative(dir, ghostty_direct_includes((dir / "config").string(), env)),
            (Paths{"a.conf", "b.conf", "c.conf", "home/d.conf", "e f.conf"}));
}

TEST(AlacrittyImports, Forms) {
  TempDir dir;
  const EnvLookup env = fake_env({{"HOME", dir.str() + "/home"}});
  dir.write("home/a.toml", "");
  dir.write("b.toml", "");
  dir.write("x.toml", "");
  dir.write("a#b.toml", "");
  dir.write("x].toml", "");
  struct Case {
    const char* text;
    Paths expected;
  } cases[] = {
      {"[general]\nimport = [\"~/a.toml\", \"b.toml\"]\n", {"home/a.toml", "b.toml"}},
      {"general.import = [\"x.toml\"]\n[general]\n", {"x.toml"}},
      {"import = [\"x.toml\"]\n", {"x.toml"}},  // the older top-level form Alacritty still reads
      {"[general]\nimport = [\n  \"x.toml\", # first\n  \"b.toml\",\n]\n", {"x.toml", "b.toml"}},
      {"[general]\nimport = [\n\"x.toml\",\n[window]\n", {}},
      {"[general]\nimport = [\n\"x].toml\",\n\"b.toml\"]\n", {"x].toml", "b.toml"}},
      {"[general]\nimport = [\n\"x.toml\"]\nimport = [\"b.toml\"]\n", {"x.toml", "b.toml"}},
      {"[general]\nimport = \"x.toml\"\n", {}},
      {"[general]\nimport = [\"a#b.toml\"] # comment\n", {"a#b.toml"}},
      {"[ general ]\nimport = ['x.toml']\n", {"x.toml"}},
      {"[general.sub]\nimport = [\"x.toml\"]\n", {}},
      {"[general]\n\"import\" = [\"x.toml\"]\n", {"x.toml"}},
      {"general = { import = [\"~/a.toml\"] }\n", {"home/a.toml"}},
      {"note = \"\"\"\nimport = [\"b.toml\"]\n\"\"\"\n", {}},
      {"[general]\nnote = '''\n[window]\n'''\nimport = [\"b.toml\"]\n", {"b.toml"}},
      {"[general]\n[[hints]]\nimport = [\"x.toml\"]\n", {}},
  };
  for (const auto& c : cases) {
    dir.write("alacritty.toml", c.text);
    EXPECT_EQ(relative(dir, alacritty_direct_imports((dir / "alacritty.toml").string(), env)),
              c.expected)
        << c.text;
  }
}

}  // namespace
}  // namespace tintra::library::detect
