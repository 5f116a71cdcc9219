// `use` as a user runs it: the state file first, then the push into kitty, Ghostty and Alacritty
// configurations, with `kill` and `kitty` replaced by scripts that record their arguments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "support/pty_run.hpp"
#include "support/pty_screen.hpp"
#include "support/run_binary.hpp"
#include "support/sandbox_paths.hpp"
#include "support/theme_file.hpp"

namespace tintra::testing {
namespace {

const std::string RELOAD_HINT =
    "tintra: reload your terminal to see it (alacritty reloads by itself)\n";

// Every slot but palette-15 and selection-foreground, so that the push has keys to report.
const core::SlotMap DUSK = [] {
  core::SlotMap colours = RAMP_COLOURS;
  colours["background"] = "#0c0c10";
  colours["palette-1"] = "#aa1111";
  return colours;
}();

class UseCommand : public ::testing::Test {
 protected:
  UseCommand() {
    sandbox.record_programs({"kill", "kitty"});
    sandbox.dir().write(THEMES + "dusk.toml",
                        theme_file("dusk", "2001-01-01T00:00:00", "2001-01-01T00:00:00", {}, DUSK));
  }
  std::string path(const std::string& rel) const { return (sandbox.dir() / rel).string(); }
  std::string file(const std::string& rel) const { return read_file(sandbox.dir() / rel); }
  bool exists(const std::string& rel) const { return std::filesystem::exists(sandbox.dir() / rel); }
  std::map<std::string, std::string> env() const {
    return {{"HOME", sandbox.home().string()},
            {"XDG_CONFIG_HOME", sandbox.config_home().string()},
            {"PATH", (sandbox.dir() / "bin").string() + ":/usr/bin:/bin"}};
  }
  BinaryRun sandbox;
};

TEST_F(UseCommand, Refusals) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"use"}, "tintra: use needs a theme name\n"},
      {{"use", "a.b"}, "tintra: invalid theme name\n"},
      {{"use", "nope"}, "tintra: no such theme: nope\n"},
      {{"use", "Dusk"}, "tintra: no such theme: Dusk\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.err, c.err) << c.args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_FALSE(exists(STATE));
}

TEST_F(UseCommand, NoPushOnlyRecordsTheCurrentTheme) {
  sandbox.dir().write(KITTY, "background #000000\n");
  sandbox.dir().write(THEMES + "odd.toml", "[colors]\nbackground = \"nope\"\n");
  const RunResult r = sandbox.run({"use", "odd", "--no-push"});
  EXPECT_EQ(r.out, "  current theme: odd\n");
  EXPECT_EQ(r.err, "tintra: no push requested (--no-push) - the terminal is unchanged\n")
      << "the theme is not even loaded";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(file(STATE), "current = \"odd\"\n");
  EXPECT_EQ(file(KITTY), "background #000000\n");
}

TEST_F(UseCommand, KittyConfigIsRewrittenAndKittyAskedToReload) {
  sandbox.dir().write(KITTY, "# mine\nfont_size 12\nbackground #000000\ncolor1 #111111\n");
  sandbox.set_env("KITTY_LISTEN_ON", "unix:/tmp/none");
  const RunResult r = sandbox.run({"use", "dusk", "--to", "kitty"});
  EXPECT_EQ(r.out, "  current theme: dusk\n");
  EXPECT_EQ(r.err.substr(r.err.rfind("tintra: ")),
            "tintra: kitty: reloaded (kitty @ load-config)\n")
      << "no reload hint after a reload: " << r.err;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(file(KITTY), "# mine\nfont_size 12\nbackground #0c0c10\ncolor1 #aa1111\n")
      << "off a terminal the missing keys are not inserted";
  EXPECT_EQ(file("kitty.args"), "@ load-config\n");
  EXPECT_FALSE(exists("kill.args"));
  EXPECT_EQ(file(STATE), "current = \"dusk\"\n");
}

TEST_F(UseCommand, KittyOfAKnownPidGetsSigusr1) {
  sandbox.dir().write(KITTY, "background #000000\n");
  // A process whose command name is "kitty": a sleeper started under that name.
  const auto sleeper = (sandbox.dir() / "kitty").string();
  std::filesystem::create_symlink("/bin/sleep", sleeper);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl(sleeper.c_str(), "kitty", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The name changes at exec; wait for it without a clock.
  const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
  while (read_file(comm) != "kitty\n")
    ::sched_yield();
  sandbox.set_env("KITTY_PID", std::to_string(pid));
  const RunResult r = sandbox.run({"use", "dusk"});
  // A fatal signal fixes how the program ends when it is sent: the sleeper that tintra signalled
  // ends by SIGUSR1 even if it is still dying now.
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << "kitty got " << status;
  EXPECT_FALSE(exists("kill.args")) << "signalled by the program itself, not through kill";
  EXPECT_NE(r.err.find("tintra: kitty: reloaded (config re-read, pid " + std::to_string(pid) + ")"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(file(KITTY), "background #0c0c10\n");
}

TEST_F(UseCommand, GhosttyWithoutARunningAppGetsTheReloadHint) {
  sandbox.dir().write(GHOSTTY, "font-size = 12\nbackground = #000000\npalette = 1=#111111\n");
  const RunResult r = sandbox.run({"use", "dusk", "--to", "ghostty", "--ghostty-in-place"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file(GHOSTTY), "font-size = 12\nbackground = #0c0c10\npalette = 1=#aa1111\n");
  EXPECT_TRUE(r.err.starts_with("tintra: ghostty: pushed to " + path(GHOSTTY) + "\n")) << r.err;
  EXPECT_TRUE(r.err.ends_with(RELOAD_HINT)) << r.err;
  EXPECT_FALSE(exists("kill.args"));
}

TEST_F(UseCommand, AlacrittyReloadsByItself) {
  sandbox.dir().write(ALACRITTY, "[colors.primary]\nbackground = \"#000000\"\n");
  const RunResult r = sandbox.run({"use", "dusk", "--to", "alacritty"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file(ALACRITTY), "[colors.primary]\nbackground = \"#0c0c10\"\n");
  EXPECT_EQ(r.err.find("reload your terminal"), std::string::npos) << r.err;
}

TEST_F(UseCommand, ABadValueIsWarnedAboutAndPushedGrey) {
  sandbox.dir().write(KITTY, "background #000000\ncolor1 #111111\n");
  sandbox.dir().write(THEMES + "odd.toml",
                      theme_file("odd", "2001-01-01T00:00:00", "2001-01-01T00:00:00", {},
                                 {{"background", "#0c0c10"}, {"palette-1", "red"}}));
  const RunResult r = sandbox.run({"use", "odd", "--to", "kitty"});
  EXPECT_TRUE(r.err.starts_with("tintra: odd: palette-1 = 'red' is not a colour - ignored\n"))
      << r.err;
  EXPECT_EQ(file(KITTY), "background #0c0c10\ncolor1 #808080\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(UseCommand, APushThatFailsGivesOneAfterRecordingTheTheme) {
  const RunResult r = sandbox.run({"use", "dusk", "--to", "kitty", "--config", "/etc/hostname"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "  current theme: dusk\n");
  EXPECT_NE(r.err.find("/etc/hostname"), std::string::npos) << r.err;
  EXPECT_EQ(file(STATE), "current = \"dusk\"\n");
}

// A target that writes no file, every colour it has a line for held by a system file the
// terminal reads later, took nothing: no line claims it, no terminal reloads, and `use` fails. A
// user file whose winning lines already hold the theme is named as before, beside a system file or
// not, and a file left as it was whose lines are overridden is never named. A configuration found
// without --config gets the answer it gets when named, also when its colours stand only in files
// the push does not write (a system file it includes, a theme its theme line names in a system
// directory); and every target named as pushed leaves the user a reload to do, whether or not its
// file's bytes changed, while one found already showing the theme leaves none.
TEST_F(UseCommand, ATargetIsPushedOnlyWhereItsColoursTakeEffect) {
  sandbox.fence(path("sys"));
  sandbox.set_env("KITTY_LISTEN_ON", "unix:/tmp/none");
  sandbox.set_env("GHOSTTY_RESOURCES_DIR", path("res"));
  const std::string mine = "home/my-kitty.conf";
  const std::string held = "home/held.conf";
  const std::string night = "res/themes/Night";
  const std::string own_ghostty = "home/.config/ghostty/mine.conf";
  const std::string dusk_fg = DUSK.at("foreground");
  const auto sets_both = [&](const std::string& format, const std::string& rel) {
    return format + ": " + path(rel) +
           " is a system path and is not written; it still sets background, foreground";
  };
  const auto not_carried = [](const std::string& format, std::vector<std::string_view> set) {
    std::vector<std::string_view> left;
    for (const std::string_view slot : core::SLOT_NAMES) {
      if (std::ranges::find(set, slot) == set.end()) left.push_back(slot);
    }
    return fmt::format("{}: not carried by this config: {}", format, fmt::join(left, ", "));
  };
  const auto sets = [&](const std::string& format, const std::string& rel, const char* slots) {
    return format + ": " + path(rel) + " is a system path and is not written; it still sets " +
           slots;
  };
  const auto shows = [&](const std::string& format, const std::string& rel) {
    return format + ": " + path(rel) + " already shows the theme's colours - nothing written";
  };
  const std::string reloaded = "kitty: reloaded (kitty @ load-config)";
  const std::string exported = "ghostty: exported " + path("home/.config/ghostty/themes/dusk");
  const std::string hint = "reload your terminal to see it (alacritty reloads by itself)";
  const std::string nothing =
      "nothing pushed: no configuration tried could take the theme's colours";
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* label;
    // Written before the run; each keeps its bytes unless `after` gives new ones.
    Files files;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> err;
    Files after;
  } cases[] = {
      {"a ghostty config-file in a system directory sets both colours after the config",
       {{GHOSTTY,
         "config-file = " + path("sys/g.conf") + "\nbackground = #000000\nforeground = #ffffff\n"},
        {"sys/g.conf", "background = #111111\nforeground = #222222\n"}},
       {"use", "dusk", "--format", "ghostty", "--no-reload"},
       1,
       {sets_both("ghostty", "sys/g.conf"), not_carried("ghostty", {"background", "foreground"}),
        nothing},
       {}},
      {"a kitty --config file that only includes a system file",
       {{mine, "include " + path("sys/k.conf") + "\n"},
        {"sys/k.conf", "background #111111\nforeground #222222\n"}},
       {"use", "dusk", "--format", "kitty", "--config", path(mine)},
       1,
       {sets_both("kitty", "sys/k.conf"), not_carried("kitty", {"background", "foreground"}),
        nothing},
       {}},
      {"the theme already in place",
       {{GHOSTTY, "background = #0c0c10\nforeground = " + dusk_fg + "\n"}},
       {"use", "dusk", "--format", "ghostty", "--no-reload"},
       0,
       {"ghostty: pushed to " + path(GHOSTTY), not_carried("ghostty", {"background", "foreground"}),
        hint},
       {}},
      {"an included file already holds palette-1, a system file the rest",
       {{mine, "include " + path(held) + "\ninclude " + path("sys/k.conf") + "\n"},
        {held, "color1 #aa1111\n"},
        {"sys/k.conf", "background #111111\nforeground #222222\n"}},
       {"use", "dusk", "--format", "kitty", "--config", path(mine)},
       0,
       {"kitty: pushed to " + path(held), sets_both("kitty", "sys/k.conf"),
        not_carried("kitty", {"background", "foreground", "palette-1"}), reloaded},
       {}},
      {"the config takes palette-1, a system file holds the rest",
       {{GHOSTTY,
         "config-file = " + path("sys/g.conf") + "\npalette = 1=#111111\nbackground = #000000\n"},
        {"sys/g.conf", "background = #111111\nforeground = #222222\n"}},
       {"use", "dusk", "--format", "ghostty", "--no-reload"},
       0,
       {"ghostty: pushed to " + path(GHOSTTY), sets_both("ghostty", "sys/g.conf"),
        not_carried("ghostty", {"background", "foreground", "palette-1"}), hint},
       {{GHOSTTY,
         "config-file = " + path("sys/g.conf") + "\npalette = 1=#aa1111\nbackground = #000000\n"}}},
      {"a system file's note names only what it still sets last",
       {{mine, "include " + path("sys/k.conf") + "\nbackground #000000\nforeground #ffffff\n"},
        {"sys/k.conf", "background #111111\nforeground #222222\ncolor1 #333333\n"}},
       {"use", "dusk", "--format", "kitty", "--config", path(mine)},
       0,
       {"kitty: pushed to " + path(mine), sets("kitty", "sys/k.conf", "palette-1"),
        not_carried("kitty", {"background", "foreground", "palette-1"}), reloaded},
       {{mine,
         "include " + path("sys/k.conf") + "\nbackground #0c0c10\nforeground " + dusk_fg + "\n"}}},
      {"an alacritty config sets the colours of the system file it imports",
       {{ALACRITTY, "[general]\nimport = [\"" + path("sys/a.toml") +
                        "\"]\n\n[colors.primary]\nbackground = \"#000000\"\n"},
        {"sys/a.toml", "[colors.primary]\nbackground = \"#111111\"\nforeground = \"#222222\"\n"}},
       {"use", "dusk", "--format", "alacritty", "--no-reload"},
       0,
       {"alacritty: pushed to " + path(ALACRITTY), sets("alacritty", "sys/a.toml", "foreground"),
        not_carried("alacritty", {"background", "foreground"})},
       {{ALACRITTY, "[general]\nimport = [\"" + path("sys/a.toml") +
                        "\"]\n\n[colors.primary]\nbackground = \"#0c0c10\"\n"}}},
      {"a ghostty config-file in a system directory already holds the theme",
       {{GHOSTTY,
         "config-file = " + path("sys/g.conf") + "\nbackground = #000000\nforeground = #ffffff\n"},
        {"sys/g.conf", "background = #0c0c10\nforeground = " + dusk_fg + "\n"}},
       {"use", "dusk", "--format", "ghostty", "--no-reload"},
       0,
       {shows("ghostty", GHOSTTY), not_carried("ghostty", {"background", "foreground"})},
       {}},
      {"a kitty --config file that only includes a system file holding the theme",
       {{mine, "include " + path("sys/k.conf") + "\n"},
        {"sys/k.conf", "background #0C0C10\nforeground " + dusk_fg + "\n"}},
       {"use", "dusk", "--format", "kitty", "--config", path(mine)},
       0,
       {shows("kitty", mine), not_carried("kitty", {"background", "foreground"}), reloaded},
       {}},
      {"a kitty.conf whose colours come only from a system file it includes, holding the theme",
       {{KITTY, "font_size 11\ninclude " + path("sys/k.conf") + "\n"},
        {"sys/k.conf", "background #0c0c10\nforeground " + dusk_fg + "\n"}},
       {"use", "dusk"},
       0,
       {shows("kitty", KITTY), not_carried("kitty", {"background", "foreground"}), reloaded},
       {}},
      {"a kitty.conf whose colours come only from a system file it includes",
       {{KITTY, "font_size 11\ninclude " + path("sys/k.conf") + "\n"},
        {"sys/k.conf", "background #111111\nforeground #222222\n"}},
       {"use", "dusk", "--format", "kitty"},
       1,
       {sets_both("kitty", "sys/k.conf"), not_carried("kitty", {"background", "foreground"}),
        nothing},
       {}},
      {"a ghostty config-file naming a shipped theme, then one of the user's own",
       {{GHOSTTY, "config-file = " + path(night) + "\nconfig-file = mine.conf\n"},
        {night, "background = #111111\nforeground = #222222\n"},
        {own_ghostty, "background = #000000\n"}},
       {"use", "dusk", "--no-reload"},
       0,
       {"ghostty: pushed to " + path(own_ghostty),
        "ghostty: " + path(night) +
            " is a theme that ghostty ships and is not written; it still sets foreground",
        not_carried("ghostty", {"background", "foreground"}), hint},
       {{own_ghostty, "background = #0c0c10\n"}}},
      // The push rewrites the user's own theme line and never writes the system file.
      {"a ghostty theme line naming a theme file in a system directory",
       {{GHOSTTY, "theme = " + path("sys/Night") + "\n"},
        {"sys/Night", "background = #111111\nforeground = #222222\n"}},
       {"use", "dusk", "--no-reload"},
       0,
       {exported, "ghostty: theme = dusk rewritten in " + path(GHOSTTY), hint},
       {{GHOSTTY, "theme = dusk\n"}}},
      {"a ghostty theme line naming a theme file in a system directory, named with --config",
       {{GHOSTTY, "theme = " + path("sys/Night") + "\n"},
        {"sys/Night", "background = #111111\nforeground = #222222\n"}},
       {"use", "dusk", "--config", path(GHOSTTY), "--no-reload"},
       0,
       {exported, "ghostty: theme = dusk rewritten in " + path(GHOSTTY), hint},
       {{GHOSTTY, "theme = dusk\n"}}},
      {"a system file that holds one colour of the theme and not the other",
       {{mine, "include " + path("sys/k.conf") + "\n"},
        {"sys/k.conf", "background #0c0c10\nforeground #222222\n"}},
       {"use", "dusk", "--format", "kitty", "--config", path(mine)},
       1,
       {sets("kitty", "sys/k.conf", "foreground"),
        not_carried("kitty", {"background", "foreground"}), nothing},
       {}},
  };
  for (const Case& c : cases) {
    for (const auto& [rel, text] : c.files)
      sandbox.dir().write(rel, text);
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.label << "\n" << r.err;
    EXPECT_EQ(r.out, "  current theme: dusk\n") << c.label;
    std::string err;
    for (const std::string& line : c.err)
      err += "tintra: " + line + "\n";
    EXPECT_EQ(r.err, err) << c.label;
    EXPECT_EQ(exists("kitty.args"), std::ranges::find(c.err, reloaded) != c.err.end())
        << c.label << ": only a pushed terminal is asked to reload";
    for (const auto& [rel, text] : c.files) {
      const auto changed = std::ranges::find(c.after, rel, &Files::value_type::first);
      EXPECT_EQ(file(rel), changed == c.after.end() ? text : changed->second)
          << c.label << ": " << rel;
      std::filesystem::remove(sandbox.dir() / rel);
    }
    std::filesystem::remove(sandbox.dir() / "kitty.args");
  }
}

TEST_F(UseCommand, OnATerminalMissingKeysAreInsertedOnlyAfterYes) {
  struct Case {
    const char* typed;
    bool inserted;
  } cases[] = {
      {"Y\n", true},  {"YES\n", true}, {"  yes \n", true}, {"ye\n", false},
      {"n\n", false}, {"\n", false},   {"\x04", false},
  };
  for (const Case& c : cases) {
    sandbox.dir().write(KITTY, "background #000000\n");
    const PtyResult r = run_on_pty({"use", "dusk", "--to", "kitty", "--no-reload"}, env(),
                                   sandbox.dir().str(), c.typed);
    EXPECT_EQ(r.status, 0) << c.typed << r.err;
    EXPECT_NE(r.screen.find("  current theme: dusk"), std::string::npos) << r.screen;
    EXPECT_TRUE(r.err.starts_with("  kitty: insert 20 missing key(s) ("))
        << "the question comes first, on standard error: " << r.err;
    const std::string text = file(KITTY);
    EXPECT_TRUE(text.starts_with("background #0c0c10\n")) << text;
    EXPECT_EQ(text.find("color1 #aa1111") != std::string::npos, c.inserted) << c.typed << text;
  }
}

// Ctrl+C at the question ends the command as it ends any other: no answer is taken after it, so
// the missing keys the question was about are not inserted.
TEST_F(UseCommand, AnInterruptAtTheQuestionEndsTheCommandAndInsertsNothing) {
  sandbox.dir().write(KITTY, "background #000000\n");
  PtyScreen pty;
  for (const auto& [k, v] : env())
    pty.set_env(k, v);
  pty.start({"use", "dusk", "--to", "kitty", "--no-reload"});
  ASSERT_TRUE(pty.wait_for_text("[y/N]")) << pty.screen_text();
  pty.send("\x03");
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_EQ(pty.exit_status(), 128 + SIGINT);
  EXPECT_EQ(file(KITTY), "background #0c0c10\n") << "only the keys it held are rewritten";
  EXPECT_EQ(file(STATE), "current = \"dusk\"\n") << "recorded before the question";
}

// kitty has no key for cursor-text: a configuration that sets every other slot, here over an
// include and a later line, leaves nothing to insert and so nothing to ask.
TEST_F(UseCommand, OnATerminalAKittyPushAsksNothingWhenOnlyCursorTextIsAbsent) {
  std::string colours;
  for (int i = 0; i < 16; ++i)
    colours += "color" + std::to_string(i) + " #000000\n";
  colours += "foreground #000000\ncursor #000000\nselection_background #000000\n";
  sandbox.dir().write(KITTY,
                      "include colours.conf\nselection_foreground #000000\n"
                      "background #000000\n");
  const std::string included = std::filesystem::path(KITTY).parent_path() / "colours.conf";
  sandbox.dir().write(included, colours);
  const PtyResult r = run_on_pty({"use", "dusk", "--to", "kitty", "--no-reload"}, env(),
                                 sandbox.dir().str(), "y\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("insert"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("tintra: kitty: not carried by this config: cursor-text\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(file(KITTY).ends_with("\nbackground #0c0c10\n")) << file(KITTY);
  EXPECT_NE(file(included).find("color1 #aa1111\n"), std::string::npos) << file(included);
  for (const std::string& text : {file(KITTY), file(included)})
    EXPECT_EQ(text.find("#000000"), std::string::npos) << text;
}

TEST_F(UseCommand, TheQuestionShowsNoControlCharactersOfAPath) {
  sandbox.dir().write("odd\x1b[1m.conf", "background #000000\n");
  const PtyResult r =
      run_on_pty({"use", "dusk", "--to", "kitty", "--config", "odd\x1b[1m.conf", "--no-reload"},
                 env(), sandbox.dir().str(), "n\n");
  EXPECT_NE(r.err.find("odd\xEF\xBF\xBD[1m.conf? [y/N] "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace tintra::testing
