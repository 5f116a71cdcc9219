// The save and apply writers of an edit session on temporary libraries and configurations, with
// reloads and questions recorded instead of carried out.
#include "cli/writers.hpp"

#include <gtest/gtest.h>

#include "cli/hooks.hpp"
#include "cli/session_support.hpp"
#include "cli/target.hpp"
#include "library/bundled.hpp"
#include "support/fenced_dir.hpp"
#include "support/no_exclusive_rename.hpp"

namespace tintra::testing {
namespace {

using Lines = std::vector<std::string>;
using editor::seams::OverridesReport;
using editor::seams::WriteOutcome;

const std::string NO_PUSH = "no push requested (--no-push) - the terminal is unchanged";
const std::string TO_WARNING =
    "--to has no push target in a direct session - the config itself is written";
const std::string NATIVE_WARNING =
    "--ghostty-native needs a theme to name a file after - a direct session writes the config (N "
    "saves the buffer as a theme)";

class Writers : public ::testing::Test {
 protected:
  Writers() { home.add_theme("dusk", {}); }

  editor::seams::SaveWriter save(cli::PushSpec push, const std::string& label = "theme dusk") {
    return cli::save_writer(std::move(push), label, records, FakeEffects::of(fx, home.lookup()));
  }
  editor::seams::ApplyWriter apply(cli::PushSpec push, const std::string& label = "theme dusk") {
    return cli::apply_writer(std::move(push), label, records, FakeEffects::of(fx, home.lookup()));
  }
  // One call on the library theme dusk with its colours.
  std::expected<WriteOutcome, std::string> on_dusk(editor::seams::SaveWriter& writer) {
    return writer(std::string("dusk"), home.theme("dusk"), cli::to_slots(dusk()));
  }
  std::string pushed_line() const { return "kitty: pushed to " + home.kitty(); }

  SessionHome home;
  std::shared_ptr<FakeEffects> fx = std::make_shared<FakeEffects>();
  cli::SharedRecords records = std::make_shared<cli::SessionRecords>();
};

TEST_F(Writers, SavingWithNoPushWritesOnlyTheThemeFile) {
  home.write(home.kitty(), kitty_text());
  auto writer = save({.no_push = true});
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(on_dusk(writer), (WriteOutcome{"saved dusk (truth only)", {}}));
  EXPECT_EQ(records->push_log, Lines{NO_PUSH}) << "the log holds the last save only";
  EXPECT_FALSE(records->failed);
  EXPECT_EQ(home.read(home.kitty()), kitty_text());
  EXPECT_EQ(theme_key(home.read(home.theme("dusk")), "background"), "#200010");
  EXPECT_EQ(fx->prompters, 0u);
}

TEST_F(Writers, SavingPushesAndKeepsOnlyTheLastReport) {
  home.write(home.kitty(), kitty_text());
  auto writer = save({});
  records->push_log = {"stale"};
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(on_dusk(writer), (WriteOutcome{"saved dusk \u2192 kitty", {}}));
  EXPECT_EQ(records->push_log,
            (Lines{pushed_line(), "kitty: not carried by this config: cursor-text",
                   "kitty: reloaded (fake)"}));
  EXPECT_EQ(fx->reloads, (Lines{"kitty", "kitty"}));
  EXPECT_NE(home.read(home.kitty()).find("background #200010\n"), std::string::npos);
  EXPECT_EQ(fx->prompters, 2u) << "a fresh prompter for every push";

  // Unasked to reload, a save pushed into a file leaves the user a reload to do, also when the
  // file held the theme already: the terminal may still show what it read before.
  const std::string hint = "reload your terminal to see it (alacritty reloads by itself)";
  auto quiet = save({.reload = false});
  EXPECT_EQ(on_dusk(quiet), (WriteOutcome{"saved dusk \u2192 kitty", {}}));
  EXPECT_EQ(records->push_log,
            (Lines{pushed_line(), "kitty: not carried by this config: cursor-text", hint}))
      << "the file held the theme already";
  home.write(home.kitty(), kitty_text());
  EXPECT_EQ(on_dusk(quiet), (WriteOutcome{"saved dusk \u2192 kitty", {}}));
  EXPECT_EQ(records->push_log.back(), hint);
}

TEST_F(Writers, TheMissingKeysQuestionIsAnsweredOnTheTerminalOnly) {
  const std::string question =
      "  kitty: insert 1 missing key(s) (foreground) into " + home.kitty() + "? [y/N] ";
  struct Case {
    std::optional<std::string> answer;
    bool terminal;
    bool inserted;
  } cases[] = {
      {"Y", true, true},   {"YES", true, true}, {"  yes \t", true, true},    {"ye", true, false},
      {"no", true, false}, {"", true, false},   {std::nullopt, true, false}, {"y", false, false},
  };
  for (const Case& c : cases) {
    const std::string label = c.answer.value_or("(end of input)");
    home.write(home.kitty(), kitty_text({"foreground"}));
    fx->questions.clear();
    fx->answers = {c.answer};
    fx->terminal = c.terminal;
    auto writer = save({});
    EXPECT_TRUE(on_dusk(writer).has_value()) << label;
    EXPECT_EQ(fx->questions, c.terminal ? Lines{question} : Lines{}) << label;
    EXPECT_EQ(home.read(home.kitty()).find("foreground #200011") != std::string::npos, c.inserted)
        << label;
    const std::string not_carried = c.inserted ? "cursor-text" : "foreground, cursor-text";
    EXPECT_EQ(records->push_log[c.inserted ? 2 : 1],
              "kitty: not carried by this config: " + not_carried)
        << label;
  }
}

TEST_F(Writers, TheFailureFlagFollowsTheLastPush) {
  auto save_kitty = save({.targets = {"kitty"}});
  auto apply_kitty = apply({.targets = {"kitty"}});
  auto apply_nothing = apply({.targets = {"kitty"}, .no_push = true});

  EXPECT_EQ(on_dusk(save_kitty), (WriteOutcome{"saved dusk - push failed", {}}));
  EXPECT_TRUE(records->failed);
  EXPECT_EQ(records->push_log, Lines{"kitty: no kitty config with colours found"});

  home.write(home.kitty(), kitty_text());
  EXPECT_EQ(on_dusk(save_kitty), (WriteOutcome{"saved dusk \u2192 kitty", {}}));
  EXPECT_FALSE(records->failed);

  std::filesystem::remove(home.kitty());
  EXPECT_EQ(on_dusk(apply_kitty), (WriteOutcome{"applied (unsaved) - push failed", {}}));
  EXPECT_TRUE(records->failed);

  EXPECT_EQ(on_dusk(apply_nothing),
            (WriteOutcome{"apply blocked (--no-push) - terminal unchanged", {}}));
  EXPECT_FALSE(records->failed);
  EXPECT_EQ(records->push_log, Lines{NO_PUSH});
}

// A push that changes no line, every colour the configuration sets held by a system file read
// after it, took nothing: the save's push failed and no terminal reloads, unless the missing keys
// the question offers are inserted, which then take effect.
TEST_F(Writers, ASaveWhosePushTookNothingHasAFailedPush) {
  const SystemDir system;
  const std::string shared = system.path() + "/colours.conf";
  home.write(shared, "background #000000\n");
  const std::string text = "background #111111\ninclude " + shared + "\n";
  struct Case {
    std::string answer;
    WriteOutcome outcome;
    Lines reloads;
  } cases[] = {
      {"n", {"saved dusk - push failed", {}}, {}},
      {"y", {"saved dusk \u2192 kitty", {}}, {"kitty"}},
  };
  for (const Case& c : cases) {
    home.write(home.kitty(), text);
    fx->reloads.clear();
    fx->answers = {c.answer};
    auto writer = save({});
    EXPECT_EQ(on_dusk(writer), c.outcome) << c.answer;
    EXPECT_EQ(records->failed, c.reloads.empty()) << c.answer;
    EXPECT_EQ(fx->reloads, c.reloads) << c.answer;
    ASSERT_FALSE(records->push_log.empty()) << c.answer;
    EXPECT_EQ(records->push_log.front(),
              "kitty: " + shared + " is a system path and is not written; it still sets background")
        << c.answer;
    EXPECT_EQ(home.read(home.kitty()) == text, c.reloads.empty()) << c.answer;
    EXPECT_EQ(home.read(shared), "background #000000\n") << c.answer;
  }
}

// A system file whose lines already hold the theme's colours shows them: the save's push took
// effect though it wrote nothing, and says so.
TEST_F(Writers, ASaveWhoseColoursASystemFileAlreadyShowsIsPushed) {
  const SystemDir system;
  const std::string shared = system.path() + "/colours.conf";
  home.write(shared, "background " + dusk().at("background") + "\n");
  const std::string text = "background #111111\ninclude " + shared + "\n";
  home.write(home.kitty(), text);
  fx->answers = {"n"};
  auto writer = save({});
  EXPECT_EQ(on_dusk(writer), (WriteOutcome{"saved dusk \u2192 kitty", {}}));
  EXPECT_FALSE(records->failed);
  EXPECT_EQ(fx->reloads, Lines{"kitty"});
  ASSERT_FALSE(records->push_log.empty());
  EXPECT_EQ(records->push_log.front(),
            "kitty: " + home.kitty() + " already shows the theme's colours - nothing written");
  EXPECT_EQ(home.read(home.kitty()), text);
}

TEST_F(Writers, AThemeFileThatCannotBeWrittenLeavesTheRecords) {
  records->push_log = {"earlier"};
  records->failed = true;
  auto writer = save({});
  EXPECT_EQ(writer(std::string("no name"), "x", cli::to_slots(dusk())),
            std::unexpected(std::string("invalid theme name")));
  EXPECT_EQ(records->push_log, Lines{"earlier"});
  EXPECT_TRUE(records->failed);
}

TEST_F(Writers, AnUnusableTargetListIsAFailureAfterTheThemeFileIsWritten) {
  const std::string message = "unknown format 'wezterm' (choose from ghostty, kitty, alacritty)";
  for (bool saving : {true, false}) {
    records->push_log = {"earlier"};
    records->failed = true;
    auto writer = saving ? save({.targets = {"wezterm"}}) : apply({.targets = {"wezterm"}});
    EXPECT_EQ(on_dusk(writer), std::unexpected(message));
    EXPECT_EQ(records->push_log, Lines{});
    EXPECT_FALSE(records->failed);
  }
  EXPECT_EQ(theme_key(home.read(home.theme("dusk")), "background"), "#200010");
}

TEST_F(Writers, ApplyingPushesWithoutTheThemeFileOrAQuestion) {
  home.write(home.kitty(), kitty_text({"foreground"}));
  const std::string before = home.read(home.theme("dusk"));
  auto writer = apply({});
  EXPECT_EQ(on_dusk(writer), (WriteOutcome{"applied (unsaved) \u2192 kitty", {}}));
  EXPECT_EQ(home.read(home.theme("dusk")), before);
  EXPECT_EQ(fx->prompters, 0u);
  EXPECT_EQ(records->push_log,
            (Lines{pushed_line(), "kitty: not carried by this config: foreground, cursor-text",
                   "kitty: reloaded (fake)"}));
}

TEST_F(Writers, ShadowingColourLinesComeBackAsAnOverridesReport) {
  home.write(home.ghostty(), "background = #000000\nforeground = #000000\n");
  const OverridesReport report{home.ghostty(), {"background", "foreground"}};
  const std::string exported = home.config() + "/ghostty/themes/dusk";
  auto saving = save({.targets = {"ghostty"}, .ghostty_native = true});
  EXPECT_EQ(on_dusk(saving), (WriteOutcome{"saved dusk \u2192 ghostty", report}));
  EXPECT_TRUE(home.exists(exported));
  auto applying = apply({.targets = {"ghostty"}, .ghostty_native = true});
  EXPECT_EQ(on_dusk(applying), (WriteOutcome{"applied (unsaved) \u2192 ghostty", report}));
}

// kitty has no key for cursor-text, so Dusk's cursor-text is an edit a direct save names but
// cannot write.
const WriteOutcome NO_CURSOR_TEXT{"saved - no line of the config sets cursor-text: not written",
                                  std::nullopt, Lines{"cursor-text"}};

TEST_F(Writers, ADirectSessionRewritesTheConfigurationWhateverThePushSettings) {
  struct Case {
    cli::PushSpec push;
    Lines warnings;
  } cases[] = {
      {{}, {}},
      {{.targets = {"ghostty"}}, {TO_WARNING}},
      {{.targets = {"ghostty"}, .no_push = true}, {}},
      {{.targets = {"ghostty"}, .no_push = true, .ghostty_native = true}, {NATIVE_WARNING}},
      {{.targets = {"ghostty"}, .ghostty_native = true}, {TO_WARNING, NATIVE_WARNING}},
  };
  for (const Case& c : cases) {
    records = std::make_shared<cli::SessionRecords>();
    records->push_log = {"untouched"};
    auto saving = save(c.push, "kitty");
    auto applying = apply(c.push, "kitty");
    // Each write starts from the configuration as a session opens it.
    const auto open = [&] {
      home.write(home.kitty(), kitty_text());
      records->direct_baseline =
          cli::config_colours("kitty", home.kitty(), std::nullopt, home.lookup());
    };
    for (int i = 0; i < 3; ++i) {
      open();
      EXPECT_EQ(saving(std::nullopt, home.kitty(), cli::to_slots(dusk())), NO_CURSOR_TEXT);
      EXPECT_NE(home.read(home.kitty()).find("color1 #100001\n"), std::string::npos);
      open();
      EXPECT_EQ(applying(std::nullopt, home.kitty(), cli::to_slots(dusk())), NO_CURSOR_TEXT);
      EXPECT_NE(home.read(home.kitty()).find("color1 #100001\n"), std::string::npos);
    }
    EXPECT_EQ(records->library_log, c.warnings) << "each warning once per session";
    EXPECT_EQ(records->push_log, Lines{"untouched"});
    EXPECT_FALSE(records->failed);
  }
  EXPECT_TRUE(fx->reloads.empty());

  // A configuration without colour lines, as a seeded session creates it, gets every slot.
  for (bool saving : {true, false}) {
    home.write(home.kitty(), "font_size 12\n");
    auto writer = saving ? save({}, "kitty") : apply({}, "kitty");
    EXPECT_EQ(writer(std::nullopt, home.kitty(), cli::to_slots(dusk())), NO_CURSOR_TEXT);
    EXPECT_EQ(cli::config_colours("kitty", home.kitty(), std::nullopt, home.lookup()).size(),
              core::SLOT_COUNT - 1)
        << "kitty has no key for cursor-text";
  }

  const std::string missing = home.config() + "/nowhere/kitty.conf";
  auto saving = save({}, "kitty");
  EXPECT_EQ(saving(std::nullopt, missing, cli::to_slots(dusk())),
            std::unexpected(missing + ": No such file or directory"))
      << "a configuration it cannot read (gone, or made unreadable) is named";
  EXPECT_FALSE(home.exists(missing)) << "a direct save never creates the configuration";
}

// A direct session on colours kept in an included file writes each colour where kitty reads it
// last: the background in the including configuration's later line, which kitty lets win, and not
// in the included line that it overrides.
TEST_F(Writers, ADirectSessionWritesEachColourWhereKittyReadsItLast) {
  const std::string colours = home.config() + "/kitty/colours.conf";
  for (bool saving : {true, false}) {
    home.write(home.kitty(), "include colours.conf\nbackground #000000\n");
    home.write(colours, kitty_text());
    const auto target = cli::silent_terminal(std::string("kitty"), std::nullopt, home.lookup());
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->path, colours);
    EXPECT_EQ(target->config, home.kitty());
    records->direct_baseline = target->colours;
    const auto outcome =
        saving ? cli::save_writer({}, "kitty", records, FakeEffects::of(fx, home.lookup()),
                                  target->config)(std::nullopt, colours, cli::to_slots(dusk()))
               : cli::apply_writer({}, "kitty", records, FakeEffects::of(fx, home.lookup()),
                                   target->config)(std::nullopt, colours, cli::to_slots(dusk()));
    EXPECT_EQ(outcome, NO_CURSOR_TEXT);
    EXPECT_EQ(home.read(home.kitty()), "include colours.conf\nbackground #200010\n");
    EXPECT_NE(home.read(colours).find("background #000000\n"), std::string::npos);
    EXPECT_NE(home.read(colours).find("color1 #100001\n"), std::string::npos);
  }
  // Each file was backed up once, before the session first wrote it, and both are recorded.
  EXPECT_EQ(records->written, (Lines{colours, home.kitty()}));
  EXPECT_EQ(records->backups, (Lines{colours + ".tintra.bak", home.kitty() + ".tintra.bak"}));
  EXPECT_EQ(home.read(home.kitty() + ".tintra.bak"), "include colours.conf\nbackground #000000\n");
  EXPECT_EQ(home.read(colours + ".tintra.bak"), kitty_text());
}

// What a theme browser leaves behind: a downloaded theme, then the browser's own file setting most
// of the same colours again. A direct save writes each colour where kitty reads it last; the
// downloaded theme keeps the lines the later file overrides and takes only what it alone sets.
TEST_F(Writers, ADirectSaveLeavesTheLinesALaterFileOverrides) {
  const std::string theme = home.config() + "/kitty/themes/tokyonight.conf";
  const std::string current = home.config() + "/kitty/current-theme.conf";
  const std::string theme_text = "background #1a1b26\nforeground #c0caf5\ncolor1 #f7768e\n";
  home.write(home.kitty(), "include themes/tokyonight.conf\ninclude current-theme.conf\n");
  home.write(theme, theme_text + "selection_background #283457\n");
  home.write(current, "background #000000\nforeground #000000\ncolor1 #000000\n");
  const auto target = cli::silent_terminal(std::string("kitty"), std::nullopt, home.lookup());
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->path, theme);
  records->direct_baseline = target->colours;
  core::SlotMap buffer = target->colours;
  for (const char* slot : {"background", "palette-1", "selection-background"})
    buffer[slot] = dusk().at(slot);
  EXPECT_EQ(cli::save_writer({}, "kitty", records, FakeEffects::of(fx, home.lookup()),
                             target->config)(std::nullopt, theme, cli::to_slots(buffer)),
            WriteOutcome{});
  EXPECT_EQ(home.read(theme), theme_text + "selection_background #200014\n");
  EXPECT_EQ(home.read(current), "background #200010\nforeground #000000\ncolor1 #100001\n");
  EXPECT_EQ(home.read(home.kitty()),
            "include themes/tokyonight.conf\ninclude current-theme.conf\n");
  EXPECT_EQ(records->written, (Lines{theme, current}));
}

// A save writes what the user changed since the session opened (or last wrote), not every colour
// that differs on disk: a line someone else changed meanwhile is left as they made it.
TEST_F(Writers, ADirectSaveWritesOnlyWhatTheSessionChanged) {
  home.write(home.kitty(), kitty_text());
  records->direct_baseline =
      cli::config_colours("kitty", home.kitty(), std::nullopt, home.lookup());
  core::SlotMap buffer = records->direct_baseline;
  buffer["palette-2"] = "#123456";
  std::string edited = kitty_text();
  edited.replace(edited.find("color1 #000000"), 14, "color1 #abcdef");
  home.write(home.kitty(), edited);
  auto saving = save({}, "kitty");
  EXPECT_EQ(saving(std::nullopt, home.kitty(), cli::to_slots(buffer)), WriteOutcome{});
  std::string expected = edited;
  expected.replace(expected.find("color2 #000000"), 14, "color2 #123456");
  EXPECT_EQ(home.read(home.kitty()), expected);
  // Saved again unchanged, nothing is written: the save became the baseline.
  home.write(home.kitty(), edited);
  EXPECT_EQ(
      saving(std::nullopt, home.kitty(), cli::to_slots(buffer)),
      (WriteOutcome{.message = {}, .overrides = std::nullopt, .unwritten = {}, .wrote = false}));
  EXPECT_EQ(home.read(home.kitty()), edited);
}

// An edit of a slot that no line of the configuration sets is not written: the status says so
// instead of a bare "saved", and the editor is told which slots stay unsaved and whether anything
// was written at all.
TEST_F(Writers, AnEditNoLineCanTakeIsNamedNotClaimedSaved) {
  home.write(home.kitty(), kitty_text({"cursor"}));
  records->direct_baseline =
      cli::config_colours("kitty", home.kitty(), std::nullopt, home.lookup());
  core::Slots buffer = cli::to_slots(records->direct_baseline);
  buffer[core::index_of("cursor-color")] = "#123456";
  auto saving = save({}, "kitty");
  EXPECT_EQ(saving(std::nullopt, home.kitty(), buffer),
            (WriteOutcome{"not written - no line of the config sets cursor-color", std::nullopt,
                          Lines{"cursor-color"}, false}));
  EXPECT_EQ(home.read(home.kitty()), kitty_text({"cursor"}));
  EXPECT_TRUE(records->written.empty());
  EXPECT_TRUE(records->backups.empty());
  buffer[core::index_of("palette-3")] = "#654321";
  EXPECT_EQ(saving(std::nullopt, home.kitty(), buffer),
            (WriteOutcome{"saved - no line of the config sets cursor-color: not written",
                          std::nullopt, Lines{"cursor-color"}, true}));
  EXPECT_NE(home.read(home.kitty()).find("color3 #654321\n"), std::string::npos);
}

// A colour whose last line stands in a system file would take effect nowhere if written below it:
// the save names it, writes nothing for it and keeps it an edit.
TEST_F(Writers, AnEditASystemFileOverridesIsNamedNotClaimedSaved) {
  const testing::SystemDir system;
  const std::string shared = system.path() + "/colours.conf";
  home.write(shared, "color2 #000000\n");
  const std::string text = kitty_text({}) + "include " + shared + "\n";
  home.write(home.kitty(), text);
  records->direct_baseline =
      cli::config_colours("kitty", home.kitty(), std::nullopt, home.lookup());
  core::Slots buffer = cli::to_slots(records->direct_baseline);
  buffer[core::index_of("palette-2")] = "#123456";
  auto saving = save({}, "kitty");
  EXPECT_EQ(saving(std::nullopt, home.kitty(), buffer),
            (WriteOutcome{"not written - a system file of the config sets palette-2 last",
                          std::nullopt, Lines{"palette-2"}, false}));
  EXPECT_EQ(home.read(home.kitty()), text);
  EXPECT_EQ(home.read(shared), "color2 #000000\n");
  buffer[core::index_of("palette-3")] = "#654321";
  EXPECT_EQ(saving(std::nullopt, home.kitty(), buffer),
            (WriteOutcome{"saved - a system file of the config sets palette-2 last: not written",
                          std::nullopt, Lines{"palette-2"}, true}));
  EXPECT_NE(home.read(home.kitty()).find("color3 #654321\n"), std::string::npos);
  EXPECT_EQ(home.read(shared), "color2 #000000\n");
}

// kitty reads every file a globinclude pattern matches, so a backup beside a file it takes that
// way would be read after the file and bring the old colour back. The saved colour is what the
// configuration ends with, session after session, and a backup the configuration reads (left by
// an older version) is written like any file of the chain but never backed up itself: read last,
// it takes the colour, and the file whose line it overrides is left alone.
TEST_F(Writers, ABackupNeverUndoesTheSaveItWasTakenFor) {
  const std::string over = home.config() + "/kitty/over/x.conf";
  const std::string beside = over + ".tintra.bak";
  const std::string kept = home.config() + "/tintra/backups" + over + ".tintra.bak";
  home.write(home.kitty(), "globinclude over/*\n");
  home.write(over, "background #101010\nforeground #e0e0e0\n");
  // One session: open, change the background, save.
  const auto session = [&](const std::string& colour) {
    records = std::make_shared<cli::SessionRecords>();
    const auto target = cli::silent_terminal(std::string("kitty"), std::nullopt, home.lookup());
    ASSERT_TRUE(target.has_value());
    records->direct_baseline = target->colours;
    core::SlotMap buffer = target->colours;
    buffer["background"] = colour;
    const std::string path = target->path.string();
    EXPECT_EQ(cli::save_writer({}, "kitty", records, FakeEffects::of(fx, home.lookup()),
                               target->config)(std::nullopt, path, cli::to_slots(buffer)),
              WriteOutcome{});
    EXPECT_EQ(cli::config_colours("kitty", path, target->config, home.lookup()).at("background"),
              colour);
  };
  for (const std::string colour : {"#202020", "#303030"}) {
    SCOPED_TRACE(colour);
    session(colour);
    EXPECT_EQ(records->backups, Lines{kept});
    EXPECT_FALSE(home.exists(beside));
  }
  EXPECT_EQ(home.read(kept), "background #202020\nforeground #e0e0e0\n")
      << "the state before the latest session";

  home.write(beside, "background #404040\n");
  session("#505050");
  EXPECT_EQ(records->written, Lines{beside});
  EXPECT_TRUE(records->backups.empty());
  EXPECT_EQ(home.read(beside), "background #505050\n");
  EXPECT_EQ(home.read(over), "background #303030\nforeground #e0e0e0\n");
  EXPECT_FALSE(home.exists(beside + ".tintra.bak"));
}

// No file of a direct save is written before every file it writes has a backup: when the second
// file of the chain can have none (a directory stands beside it, and the library's backups lead
// into the fence), neither is written, the save says why and keeps every edit unsaved, and an
// apply fails alike. Once the place beside is free again, the save goes ahead.
TEST_F(Writers, ADirectSaveWritesNothingBeforeEveryBackupIsMade) {
  const SystemDir system;
  const std::string colours = home.config() + "/kitty/colours.conf";
  const std::string outer = "include colours.conf\nbackground #000000\n";
  home.write(home.kitty(), outer);
  home.write(colours, kitty_text());
  std::filesystem::create_directories(home.kitty() + ".tintra.bak");
  std::filesystem::create_directories(home.config() + "/tintra");
  std::filesystem::create_symlink(system.path(), home.config() + "/tintra/backups");
  records->direct_baseline = cli::config_colours("kitty", colours, home.kitty(), home.lookup());
  const std::string refusal =
      "no backup of " + home.kitty() + " could be made: " + home.kitty() +
      ".tintra.bak: Is a directory; refusing to write system path: " + home.config() +
      "/tintra/backups" + home.config() + "/kitty";
  auto saving =
      cli::save_writer({}, "kitty", records, FakeEffects::of(fx, home.lookup()), home.kitty());
  auto applying =
      cli::apply_writer({}, "kitty", records, FakeEffects::of(fx, home.lookup()), home.kitty());
  const core::Slots buffer = cli::to_slots(dusk());

  EXPECT_EQ(saving(std::nullopt, colours, buffer),
            (WriteOutcome{"not saved: " + refusal, std::nullopt,
                          Lines(core::SLOT_NAMES.begin(), core::SLOT_NAMES.end()), false}));
  EXPECT_EQ(records->refused_save, refusal);
  EXPECT_EQ(applying(std::nullopt, colours, buffer), std::unexpected(refusal));
  EXPECT_EQ(home.read(home.kitty()), outer);
  EXPECT_EQ(home.read(colours), kitty_text());
  EXPECT_TRUE(records->written.empty());
  EXPECT_TRUE(std::filesystem::is_empty(system.path()));

  std::filesystem::remove(home.kitty() + ".tintra.bak");
  EXPECT_EQ(saving(std::nullopt, colours, buffer), NO_CURSOR_TEXT);
  EXPECT_EQ(records->refused_save, std::nullopt);
  EXPECT_EQ(records->written, (Lines{colours, home.kitty()}));
  EXPECT_EQ(home.read(home.kitty() + ".tintra.bak"), outer);
  EXPECT_EQ(home.read(colours + ".tintra.bak"), kitty_text());
}

// With no configuration at all, the check before a save creates Ghostty's pointing at the theme,
// also on a file system that has neither a rename that never replaces nor hard links, and the
// save's push says so rather than that it found the theme line unchanged, naming a missing file.
// A later save finds the configuration as any other.
TEST_F(Writers, AConfigurationCreatedForTheSaveIsReportedAsCreated) {
  const std::string exported = home.config() + "/ghostty/themes/dusk";
  for (const bool fuse : {false, true}) {
    SCOPED_TRACE(fuse ? "without exclusive rename or links" : "on an ordinary file system");
    std::optional<NoExclusiveRename> no_exclusive_rename;
    if (fuse) no_exclusive_rename.emplace();
    std::filesystem::remove_all(home.config() + "/ghostty");
    records = std::make_shared<cli::SessionRecords>();
    auto check = cli::ensure_target_fn({}, home.lookup(), records);
    auto saving = save({});

    EXPECT_EQ(check(std::string("dusk"), "", ""), std::nullopt);
    EXPECT_EQ(home.read(home.ghostty()), "theme = dusk\n");
    EXPECT_EQ(on_dusk(saving), (WriteOutcome{"saved dusk \u2192 ghostty", {}}));
    EXPECT_EQ(records->push_log, (Lines{"ghostty: exported " + exported,
                                        "ghostty: created " + home.ghostty() + " with theme = dusk",
                                        "ghostty: reloaded (fake)"}));

    EXPECT_EQ(check(std::string("dusk"), "", ""), std::nullopt);
    EXPECT_EQ(on_dusk(saving), (WriteOutcome{"saved dusk \u2192 ghostty", {}}));
    EXPECT_EQ(records->push_log, (Lines{"ghostty: exported " + exported,
                                        "ghostty: theme = dusk unchanged in " + home.ghostty(),
                                        "ghostty: reloaded (fake)"}));
  }
}

TEST(SlotConversions, MapsAndBuffersCarryValuesUnchanged) {
  const core::Slots grey = cli::to_slots({});
  for (const std::string& value : grey)
    EXPECT_EQ(value, "#808080");
  const core::Slots odd = cli::to_slots({{"background", " #ABCDEF "}, {"palette-16", "#000000"}});
  EXPECT_EQ(odd[core::index_of("background")], " #ABCDEF ");
  EXPECT_EQ(cli::to_slotmap(odd).size(), core::SLOT_COUNT);
  EXPECT_EQ(cli::to_slotmap(odd).at("background"), " #ABCDEF ");
  EXPECT_EQ(cli::to_slots(cli::to_slotmap(cli::to_slots(dusk()))), cli::to_slots(dusk()));
}

TEST(BundledPreload, TheBuiltInThemesInTheLibrarysOrder) {
  const auto preload = cli::bundled_preload();
  ASSERT_EQ(preload.size(), 3u);
  EXPECT_EQ(preload[0].name, "plain-light");
  EXPECT_EQ(preload[1].name, "plain-dark");
  EXPECT_EQ(preload[2].name, "nightspice");
  EXPECT_EQ(preload[1].slots, cli::to_slots(*library::bundled::read("plain-dark")));
}

}  // namespace
}  // namespace tintra::testing
