// Edit sessions from target to report and exit status, with the full-screen loop replaced by a
// runner that applies a few steps to the shell it is handed.
#include "cli/edit.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <new>
#include <sstream>

#include "app/shell.hpp"
#include "cli/run.hpp"
#include "cli/session_support.hpp"
#include "editor/keys.hpp"
#include "library/backend.hpp"
#include "support/fenced_dir.hpp"
#include "support/private_mounts.hpp"
#include "support/pty_run.hpp"
#include "support/sandbox.hpp"
#include "support/sandbox_paths.hpp"

namespace tintra::testing {
namespace {

namespace fs = std::filesystem;
using Step = std::function<void(app::shell::Shell&)>;

Step key(std::string name) {
  return [name = std::move(name)](app::shell::Shell& shell) {
    editor::keys::apply_key(shell.editor, name);
  };
}
const std::string SAVE = "\x13";
const std::string APPLY = "\x01";

// What the runner saw of the shell it was handed.
struct Seen {
  bool called = false;
  std::optional<std::string> theme_name;
  std::string push_label;
  std::string target;
  std::optional<std::string> backup_path;
  std::optional<std::size_t> no_theme_cursor;
  std::optional<std::size_t> setup_cursor;
  std::size_t bundled = 0;
  std::size_t footer_rows = 0;
  std::vector<std::string> import_sources;
};

class EditSession : public ::testing::Test {
 protected:
  EditSession() { home.add_theme("dusk", dusk()); }

  app::shell::SessionRunner runner(std::vector<Step> steps) {
    return [this, steps = std::move(steps)](std::unique_ptr<app::shell::Shell> shell)
               -> std::expected<std::unique_ptr<app::shell::Shell>, std::string> {
      seen.called = true;
      const auto& state = shell->editor;
      seen.theme_name = state.theme_name;
      seen.push_label = state.push_label;
      seen.target = state.target;
      seen.backup_path = state.backup_path;
      seen.no_theme_cursor = state.no_theme_cursor;
      seen.setup_cursor = state.setup_cursor;
      seen.bundled = state.bundled.size();
      seen.footer_rows = shell->footer_lines.size();
      seen.import_sources = shell->import.sources;
      for (const Step& step : steps)
        step(*shell);
      return shell;
    };
  }

  int edit(cli::Target target, const cli::PushSpec& push, std::vector<Step> steps,
           bool interactive = true) {
    return cli::run_editor(std::move(target), push, out, err, interactive, runner(std::move(steps)),
                           FakeEffects::of(fx, home.lookup()));
  }
  cli::Target dusk_target() {
    std::ostringstream quiet;
    return *cli::theme_target("dusk", quiet, home.lookup());
  }
  cli::Target kitty_target(bool seeded = false) {
    return {std::nullopt, "kitty", home.kitty(),
            seeded ? RAMP_COLOURS : core::SlotMap{{"palette-5", "#aa0000"}}, seeded};
  }

  SessionHome home;
  std::shared_ptr<FakeEffects> fx = std::make_shared<FakeEffects>();
  std::ostringstream out;
  std::ostringstream err;
  Seen seen;
};

TEST_F(EditSession, OffATerminalOnlyTheHintIsWritten) {
  EXPECT_EQ(edit(dusk_target(), {}, {key(SAVE)}, false), 0);
  EXPECT_EQ(err.str(), "tintra: not a terminal - run `tintra edit dusk` in a terminal\n");
  EXPECT_EQ(edit(kitty_target(), {}, {key(SAVE)}, false), 0);
  EXPECT_EQ(err.str(),
            "tintra: not a terminal - run `tintra edit dusk` in a terminal\n"
            "tintra: not a terminal - run `tintra edit` in a terminal\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(seen.called);
  EXPECT_FALSE(home.exists(home.config() + "/tintra/state.toml"));
  EXPECT_FALSE(home.exists(home.kitty()));
}

// Memory that runs out anywhere in a command ends it with one line, after the session's guards
// have put the terminal back, instead of an abort.
TEST_F(EditSession, RunningOutOfMemoryEndsTheCommandWithOneLine) {
  const Step exhaust = [](app::shell::Shell&) { throw std::bad_alloc(); };
  EXPECT_EQ(cli::run({"tintra", "edit", "dusk"}, out, err, true, runner({exhaust}), home.lookup()),
            1);
  EXPECT_TRUE(seen.called);
  EXPECT_EQ(err.str(), "tintra: out of memory\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(EditSession, ALibraryThemeQuitWithoutChanges) {
  EXPECT_EQ(edit(dusk_target(), {}, {}), 0);
  EXPECT_EQ(out.str(), "  no changes\n\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(seen.theme_name, "dusk");
  EXPECT_EQ(seen.target, home.theme("dusk"));
  EXPECT_EQ(seen.push_label, "");
  EXPECT_EQ(seen.backup_path, std::nullopt);
  EXPECT_EQ(seen.no_theme_cursor, std::nullopt);
  EXPECT_EQ(seen.setup_cursor, std::nullopt);
  EXPECT_EQ(seen.bundled, 3u);
  EXPECT_GT(seen.footer_rows, 0u) << "laid out once before the runner";
  EXPECT_EQ(seen.import_sources, (std::vector<std::string>{"bundled"}))
      << "only sources with themes";
}

TEST_F(EditSession, TheExitStatusIsTheLastPushs) {
  // kitty is always there to push to; alacritty comes and goes.
  home.write(home.kitty(), kitty_text());
  const auto add_alacritty = [this](app::shell::Shell&) {
    home.write(home.alacritty(), "[colors.primary]\nbackground = \"#000000\"\n");
  };
  const auto drop_alacritty = [this](app::shell::Shell&) { fs::remove(home.alacritty()); };
  struct Case {
    const char* label;
    std::vector<Step> steps;
    int status;
  } cases[] = {
      {"failed save, then a good save", {key(SAVE), add_alacritty, key(SAVE)}, 0},
      {"good save, then a failed apply", {add_alacritty, key(SAVE), drop_alacritty, key(APPLY)}, 1},
      {"failed save", {key(SAVE)}, 1},
  };
  for (Case& c : cases) {
    fs::remove(home.alacritty());
    out.str("");
    err.str("");
    EXPECT_EQ(edit(dusk_target(), {.targets = {"kitty", "alacritty"}}, std::move(c.steps)),
              c.status)
        << c.label;
    EXPECT_EQ(out.str(), "  saved theme dusk  " + home.theme("dusk") + "\n\n") << c.label;
  }
  EXPECT_EQ(err.str(), "kitty: pushed to " + home.kitty() +
                           "\nkitty: not carried by this config: cursor-text\nalacritty: no "
                           "alacritty config with colours found\nkitty: reloaded (fake)\n");
  EXPECT_EQ(seen.push_label, "kitty");
}

TEST_F(EditSession, NotesListThePushLogBeforeTheLibraryLog) {
  const Step load_gone = [](app::shell::Shell& shell) { shell.editor.library->load("gone"); };
  EXPECT_EQ(edit(dusk_target(), {.no_push = true}, {load_gone, key("w"), key(SAVE), key("w")}), 0);
  EXPECT_EQ(out.str(), "  saved theme dusk  " + home.theme("dusk") + "\n\n");
  EXPECT_EQ(err.str(),
            "no push requested (--no-push) - the terminal is unchanged\nno such theme: gone\n");
}

TEST_F(EditSession, ADirectSessionBacksUpAndRewritesItsConfiguration) {
  home.write(home.kitty(), "color5 #aa0000\n");
  EXPECT_EQ(edit(kitty_target(), {.targets = {"ghostty"}}, {key("w"), key(SAVE), key(SAVE)}), 0);
  EXPECT_EQ(out.str(), "  saved " + home.kitty() +
                           "\n  backup of the pre-save state: " + home.kitty() +
                           ".tintra.bak\n  reload your terminal to see the change\n\n");
  EXPECT_EQ(err.str(),
            "--to has no push target in a direct session - the config itself is written\n");
  EXPECT_EQ(home.read(home.kitty() + ".tintra.bak"), "color5 #aa0000\n");
  EXPECT_NE(home.read(home.kitty()), "color5 #aa0000\n");
  EXPECT_EQ(seen.theme_name, std::nullopt);
  EXPECT_EQ(seen.backup_path, home.kitty());
  EXPECT_EQ(seen.push_label, "ghostty");
  EXPECT_FALSE(home.exists(home.ghostty()));

  out.str("");
  err.str("");
  EXPECT_EQ(edit(kitty_target(), {}, {}), 0);
  EXPECT_EQ(seen.push_label, "") << "a configuration that was read";
  EXPECT_EQ(out.str(), "  no changes\n\n");
}

// A kitty.conf may hold a remote-control password. A save refused because the file was made
// private while it was written keeps that change, and the backup it took first is made private
// with it; the report names the backup though nothing was saved. A file made private between two
// saves makes its backup so at the next save.
TEST_F(EditSession, ABackupNeverStaysMoreOpenThanTheFileItCopies) {
  const std::string backup = home.kitty() + ".tintra.bak";
  const auto mode_of = [](const std::string& path) { return fs::status(path).permissions(); };
  home.write(home.kitty(), "color5 #aa0000\n");
  fs::permissions(home.kitty(), fs::perms(0644));
  // Every class reaches the configuration, so that a backup takes its mode whole.
  for (fs::path dir = fs::path(home.kitty()).parent_path();
       dir != fs::temp_directory_path() && dir != dir.root_path(); dir = dir.parent_path())
    fs::permissions(dir, fs::perms(0755));
  library::backend::before_rename_for_tests(
      [](const std::string& path) { ::chmod(path.c_str(), 0600); });
  EXPECT_EQ(edit(kitty_target(), {}, {key("w"), key(SAVE)}), 0);
  library::backend::before_rename_for_tests(nullptr);
  EXPECT_EQ(home.read(home.kitty()), "color5 #aa0000\n");
  EXPECT_EQ(mode_of(home.kitty()), fs::perms(0600));
  EXPECT_EQ(home.read(backup), "color5 #aa0000\n");
  EXPECT_EQ(mode_of(backup), fs::perms(0600));
  EXPECT_EQ(out.str(), "  backup of the pre-save state: " + backup +
                           "\n  nothing saved - the buffer was discarded\n\n");

  fs::remove(backup);
  fs::permissions(home.kitty(), fs::perms(0644));
  out.str("");
  const Step make_private = [&](app::shell::Shell&) {
    EXPECT_EQ(mode_of(backup), fs::perms(0644));
    fs::permissions(home.kitty(), fs::perms(0600));
  };
  EXPECT_EQ(edit(kitty_target(), {}, {key("w"), key(SAVE), make_private, key("w"), key(SAVE)}), 0);
  EXPECT_NE(home.read(home.kitty()), "color5 #aa0000\n");
  EXPECT_EQ(mode_of(home.kitty()), fs::perms(0600));
  EXPECT_EQ(home.read(backup), "color5 #aa0000\n");
  EXPECT_EQ(mode_of(backup), fs::perms(0600));
}

// A backup is only ever narrowed, and only the one the session made: what its owner narrowed
// stays so, a configuration whose access changed, opened up too, leaves its backup its owner's
// alone, and a private file linked at the backup's name since keeps its access.
TEST_F(EditSession, ABackupIsOnlyEverNarrowedAndOnlyTheOneMade) {
  const std::string backup = home.kitty() + ".tintra.bak";
  const std::string elsewhere = home.config() + "/private";
  const auto mode_of = [](const std::string& path) { return fs::status(path).permissions(); };
  const struct Case {
    const char* label;
    std::function<void()> between;
    std::string path;
    fs::perms mode;
  } cases[] = {
      {"the backup made private by its owner", [&] { fs::permissions(backup, fs::perms(0400)); },
       backup, fs::perms(0400)},
      {"the configuration opened up", [&] { fs::permissions(home.kitty(), fs::perms(0666)); },
       backup, fs::perms(0600)},
      {"a private file linked at the backup's name",
       [&] {
         fs::remove(backup);
         fs::create_hard_link(elsewhere, backup);
       },
       elsewhere, fs::perms(0600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(backup);
    home.write(home.kitty(), "color5 #aa0000\n");
    home.write(elsewhere, "secret\n");
    fs::permissions(home.kitty(), fs::perms(0644));
    fs::permissions(elsewhere, fs::perms(0600));
    for (fs::path dir = fs::path(home.kitty()).parent_path();
         dir != fs::temp_directory_path() && dir != dir.root_path(); dir = dir.parent_path())
      fs::permissions(dir, fs::perms(0755));
    const Step between = [&](app::shell::Shell&) { c.between(); };

    EXPECT_EQ(edit(kitty_target(), {}, {key("w"), key(SAVE), between, key("w"), key(SAVE)}), 0);

    EXPECT_EQ(mode_of(c.path), c.mode);
    EXPECT_EQ(home.read(elsewhere), "secret\n");
  }
}

TEST_F(EditSession, TheFirstOverlay) {
  EXPECT_EQ(edit(kitty_target(true), {}, {}), 0);
  EXPECT_EQ(seen.no_theme_cursor, 0u) << "even with themes in the library";
  EXPECT_EQ(seen.setup_cursor, std::nullopt);
  EXPECT_EQ(seen.push_label, "kitty");

  fs::remove(home.theme("dusk"));
  EXPECT_EQ(edit(kitty_target(), {}, {}), 0);
  EXPECT_EQ(seen.no_theme_cursor, std::nullopt);
  EXPECT_EQ(seen.setup_cursor, 0u) << "the library is empty";
}

// A direct save is fenced over the files it writes, not over its whole chain. Detection, which
// passes over no system file here, takes the system file that kitty.conf includes last as the one
// holding the colours; that stops no colour kitty.conf sets last, which is saved with its backup,
// and a colour the system file sets last is named and stays unsaved, also as the only change. The
// same holds when the system file is reached through a bind view of a mount inside the fence.
TEST_F(EditSession, ADirectSaveIsFencedOnlyOverTheFilesItWrites) {
  const testing::SystemDir system;
  std::string status;
  // A direct session that nudges one slot's value up and saves; its exit status.
  const auto nudge_and_save = [&](std::string_view slot) {
    out.str("");
    err.str("");
    const Step select = [slot](app::shell::Shell& shell) {
      shell.editor.selected = core::index_of(slot);
    };
    const Step note_status = [&](app::shell::Shell& shell) { status = shell.editor.status; };
    return cli::run({"tintra", "edit", "-f", "kitty"}, out, err, true,
                    runner({select, key("c"), key(SAVE), note_status}), home.lookup());
  };
  const std::string direct =
      "tintra: no current theme set - editing the terminal config directly (tintra use <name> to "
      "pick one)\n";
  // One chain whose last include names `shown`, a file that the fence holds.
  const auto sessions = [&](const std::string& shown, const std::string& held) {
    fs::remove(home.kitty() + ".tintra.bak");
    home.write(held, "background #202020\n");
    const std::string text = kitty_text() + "include " + shown + "\n";
    home.write(home.kitty(), text);
    EXPECT_EQ(nudge_and_save("palette-5"), 0);
    EXPECT_EQ(status, "saved");
    EXPECT_EQ(seen.target, shown);
    EXPECT_EQ(home.read(home.kitty() + ".tintra.bak"), text);
    EXPECT_EQ(
        cli::config_colours("kitty", home.kitty(), std::nullopt, home.lookup()).at("palette-5"),
        "#050505");
    EXPECT_EQ(home.read(held), "background #202020\n");
    EXPECT_EQ(err.str(), direct) << "the system file sets nothing that was changed";

    EXPECT_EQ(nudge_and_save("background"), 0);
    EXPECT_EQ(status, "not written - a system file of the config sets background last");
    EXPECT_EQ(home.read(held), "background #202020\n");
    EXPECT_EQ(err.str(), direct + "kitty: " + shown +
                             " is a system path and is not written; it still sets background\n");
  };
  sessions(system.path() + "/sub/colors.conf", system.path() + "/sub/colors.conf");

  TempDir elsewhere;
  const fs::path inside = system.dir() / "mnt", view = elsewhere / "view";
  fs::create_directories(inside);
  fs::create_directories(view);
  const int status_code = in_private_mounts([&] {
    mount_or_leave("tintra-test", inside, "tmpfs", 0, "size=64k");
    mount_or_leave(inside, view, nullptr, MS_BIND);
    sessions((view / "colors.conf").string(), (inside / "colors.conf").string());
  });
  if (status_code == NO_MOUNTS) GTEST_SKIP() << "cannot mount here (the reason is above)";
  EXPECT_EQ(status_code, 0);
}

// A file that a direct session cannot write is named once when the session ends, for the changed
// colours it holds back as of the latest save: a later save that holds more names them all in one
// note, and one that no longer holds the colour (the edit undone, or the colour set after the file
// in a file the save writes) drops the note.
TEST_F(EditSession, AFileASaveCannotWriteIsNamedOnceAsOfTheLatestSave) {
  const testing::SystemDir system;
  const std::string held = system.path() + "/colours.conf";
  const std::string held_text = "color2 #000000\nbackground #202020\n";
  const auto select = [](std::string_view slot) -> Step {
    return [slot](app::shell::Shell& shell) { shell.editor.selected = core::index_of(slot); };
  };
  const Step set_after = [&](app::shell::Shell&) {
    home.write(home.kitty(), home.read(home.kitty()) + "background #303030\n");
  };
  const std::string direct =
      "tintra: no current theme set - editing the terminal config directly (tintra use <name> to "
      "pick one)\n";
  const std::string note =
      "kitty: " + held + " is a system path and is not written; it still sets ";
  struct Case {
    const char* label;
    std::vector<Step> later;
    std::string notes;
  } cases[] = {
      {"more colours held",
       {select("palette-2"), key("c"), key(SAVE)},
       note + "palette-2, background\n"},
      {"the edit undone", {key("u"), key(SAVE)}, ""},
      {"the colour set after it", {set_after, key(SAVE)}, ""},
  };
  for (Case& c : cases) {
    home.write(held, held_text);
    home.write(home.kitty(), kitty_text() + "include " + held + "\n");
    fs::remove(home.kitty() + ".tintra.bak");
    out.str("");
    err.str("");
    std::vector<Step> steps = {select("background"), key("c"), key(SAVE)};
    steps.insert(steps.end(), c.later.begin(), c.later.end());
    EXPECT_EQ(cli::run({"tintra", "edit", "-f", "kitty"}, out, err, true, runner(std::move(steps)),
                       home.lookup()),
              0)
        << c.label;
    EXPECT_EQ(err.str(), direct + c.notes) << c.label;
    EXPECT_EQ(home.read(held), held_text) << c.label;
  }
}

TEST_F(EditSession, ASeededDirectSessionCreatesItsConfigurationAtTheFirstSave) {
  const Step save = [](app::shell::Shell& shell) { editor::keys::save_state(shell.editor); };
  EXPECT_EQ(edit(kitty_target(true), {}, {save}), 0);
  EXPECT_EQ(out.str(), "  saved " + home.kitty() + "\n  reload your terminal to see the change\n\n")
      << "nothing to back up";
  EXPECT_EQ(
      cli::config_colours("kitty", home.kitty(), std::nullopt, home.lookup()).at("background"),
      RAMP_COLOURS.at("background"));
  EXPECT_FALSE(home.exists(home.kitty() + ".tintra.bak"));
}

TEST_F(EditSession, ARunnerFailureIsReportedWithoutAReport) {
  const auto failing = [](std::unique_ptr<app::shell::Shell>)
      -> std::expected<std::unique_ptr<app::shell::Shell>, std::string> {
    return std::unexpected(std::string("cannot open /dev/tty"));
  };
  EXPECT_EQ(cli::run_editor(dusk_target(), {}, out, err, true, failing,
                            FakeEffects::of(fx, home.lookup())),
            1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "tintra: cannot open /dev/tty\n");
}

TEST_F(EditSession, NewOnATerminalOpensTheEditorBeforeItsSummary) {
  EXPECT_EQ(cli::run({"tintra", "new", "mine"}, out, err, true, runner({key("w")}), home.lookup()),
            0);
  EXPECT_EQ(out.str(), "  nothing saved - the buffer was discarded\n\n  new theme mine  " +
                           home.theme("mine") + "\n  seeded from the built-in ramp\n\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(seen.theme_name, "mine");
  EXPECT_EQ(seen.target, home.theme("mine"));

  out.str("");
  EXPECT_EQ(cli::run({"tintra", "edit", "mine"}, out, err, true, runner({}), home.lookup()), 0);
  EXPECT_EQ(out.str(), "  no changes\n\n");
}

}  // namespace
}  // namespace tintra::testing

namespace tintra::testing {
namespace {

// The built program on a pseudo-terminal, with the terminal's own full-screen session.
TEST(EditOnATerminal, TheSessionEndsInItsReport) {
  Sandbox sandbox;
  sandbox.dir().write(THEMES + "dusk.toml",
                      theme_file("dusk", "2001-01-01T00:00:00", "2001-01-01T00:00:00", {}, dusk()));
  struct Case {
    std::string typed;
    std::string report;
  } cases[] = {
      {"Q", "  no changes\r\n\r\n"},
      {"cQQ", "  nothing saved - the buffer was discarded\r\n\r\n"},
  };
  for (const Case& c : cases) {
    const PtyResult r =
        run_on_pty({"edit", "dusk"}, sandbox.variables(), sandbox.dir().str(), c.typed);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.ends_with(c.report)) << r.screen;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace tintra::testing
