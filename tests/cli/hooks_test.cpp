// The session hooks on temporary configurations: removing shadowing colour lines, the push-target
// check, the backup before a direct save and the import writer.
#include "cli/hooks.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/session_support.hpp"
#include "support/fenced_dir.hpp"

namespace tintra::testing {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

class Hooks : public ::testing::Test {
 protected:
  SessionHome home;
  std::shared_ptr<FakeEffects> fx = std::make_shared<FakeEffects>();
  cli::SharedRecords records = std::make_shared<cli::SessionRecords>();
};

TEST_F(Hooks, DeletingOverridesRemovesTheColourLinesAndAsksGhosttyToReload) {
  const std::string config = home.write(
      home.ghostty(),
      "font-size = 12\nbackground = #000000\ntheme = dusk\npalette = 1=#111111\ncursor-color = "
      "#222222\n");
  const std::string removed = "removed 3 override(s) from " + config + " - theme now shows";
  for (bool reload : {true, false}) {
    home.write(config,
               "font-size = 12\nbackground = #000000\ntheme = dusk\npalette = 1=#111111\n"
               "cursor-color = #222222\n");
    records = std::make_shared<cli::SessionRecords>();
    records->failed = true;
    fx->reloads.clear();
    auto remove =
        cli::delete_overrides_fn(records, reload, FakeEffects::of(fx, home.lookup()).reload);
    EXPECT_EQ(remove(config), removed);
    EXPECT_EQ(home.read(config), "font-size = 12\ntheme = dusk\n");
    Lines log{"ghostty: removed 3 override(s) from " + config};
    if (reload) log.push_back("ghostty: reloaded (fake)");
    EXPECT_EQ(records->push_log, log);
    EXPECT_EQ(fx->reloads, reload ? Lines{"ghostty"} : Lines{});
    EXPECT_EQ(remove(config), "no overrides left in " + config);
    EXPECT_EQ(records->push_log, log) << "nothing removed, nothing logged";
    EXPECT_TRUE(records->failed) << "the failure flag is not the action's";
  }
}

class PushTarget : public Hooks {
 protected:
  std::optional<std::string> check(const cli::PushSpec& push,
                                   const std::optional<std::string>& theme = "dusk",
                                   const std::string& label = "", const std::string& target = "") {
    return cli::ensure_target_fn(push, home.lookup())(theme, label, target);
  }
  PushTarget() { home.add_theme("dusk", dusk()); }
};

TEST_F(PushTarget, ALibraryThemeGetsTheDetectedTerminalsConfiguration) {
  EXPECT_EQ(check({}), std::nullopt);
  EXPECT_EQ(home.read(home.ghostty()), "theme = dusk\n");
  EXPECT_FALSE(home.exists(home.kitty()));

  fs::remove(home.ghostty());
  home.env.set("TERM_PROGRAM", "kitty");
  EXPECT_EQ(check({}), std::nullopt);
  EXPECT_NE(home.read(home.kitty()).find("background #200010\n"), std::string::npos);
  EXPECT_FALSE(home.exists(home.ghostty()));

  const std::string kitty = home.write(home.kitty(), "background #000000\n");
  home.env.set("TERM_PROGRAM", "alacritty");
  EXPECT_EQ(check({}), std::nullopt) << "a configuration with colours is enough";
  EXPECT_EQ(home.read(kitty), "background #000000\n");
  EXPECT_FALSE(home.exists(home.alacritty()));
}

TEST_F(PushTarget, NamedFormatsAreCreatedWhenNoneHoldsColours) {
  home.write(home.ghostty(), "background = #000000\n");
  EXPECT_EQ(check({.targets = {"ghostty", "alacritty"}}), std::nullopt);
  EXPECT_FALSE(home.exists(home.alacritty())) << "ghostty holds colours";

  EXPECT_EQ(check({.targets = {"alacritty"}, .format = "kitty"}), std::nullopt);
  EXPECT_NE(home.read(home.alacritty()).find("background = \"#200010\""), std::string::npos);
  EXPECT_FALSE(home.exists(home.kitty()));

  EXPECT_EQ(check({.format = "kitty"}), std::nullopt);
  EXPECT_TRUE(home.exists(home.kitty()));
}

TEST_F(PushTarget, AnExplicitConfigurationIsCreatedOrRefused) {
  const std::string refusal = "refusing to write system path: /etc/tintra-test/kitty.conf";
  EXPECT_EQ(check({.config = "/etc/tintra-test/kitty.conf"}), refusal);
  EXPECT_EQ(check({.format = "kitty", .config = "/etc/tintra-test/kitty.conf"}), refusal);
  EXPECT_EQ(check({.config = "/etc/tintra-test/kitty.conf", .no_push = true}), std::nullopt);
  EXPECT_FALSE(home.exists("/etc/tintra-test"));

  EXPECT_EQ(check({.config = "~/mine/kitty.conf"}), std::nullopt);
  const std::string made = (home.dir / "home/mine/kitty.conf").string();
  EXPECT_NE(home.read(made).find("color1 #100001\n"), std::string::npos) << "kitty by its name";

  const std::string odd = (home.dir / "odd.conf").string();
  EXPECT_EQ(check({.targets = {"alacritty"}, .config = odd}), std::nullopt);
  EXPECT_NE(home.read(odd).find("[colors.primary]"), std::string::npos);
}

TEST_F(PushTarget, ADirectSessionCreatesOnlyANamedOrSeededConfiguration) {
  EXPECT_EQ(check({}, std::nullopt, "", "/etc/tintra-test/kitty.conf"), std::nullopt)
      << "a configuration read from a file is rewritten where it lies";
  EXPECT_EQ(check({}, std::nullopt, "kitty", "/etc/tintra-test/kitty.conf"),
            "refusing to write system path: /etc/tintra-test/kitty.conf");
  {
    // One that stands needs nothing made: only the files its save writes are fenced.
    const SystemDir system;
    const std::string standing = system.dir().write("kitty.conf", "color5 #aa0000\n").string();
    EXPECT_EQ(check({}, std::nullopt, "kitty", standing), std::nullopt);
    EXPECT_EQ(home.read(standing), "color5 #aa0000\n");
  }
  EXPECT_EQ(check({}, std::nullopt, "kitty", home.kitty()), std::nullopt);
  EXPECT_EQ(home.read(home.kitty()), "") << "created, never filled";
  EXPECT_EQ(check({}, std::nullopt, "wezterm", home.alacritty()), std::nullopt);
  EXPECT_FALSE(home.exists(home.alacritty()));
}

TEST_F(Hooks, TheImportWriterCreatesThemesButNeverReplacesOne) {
  auto write = cli::import_writer(home.lookup());
  EXPECT_EQ(write("dusk", cli::to_slots(dusk()), "kitty:/somewhere/Dusk.conf"), std::nullopt);
  const std::string text = home.read(home.theme("dusk"));
  EXPECT_EQ(text, theme_file_like(text, "dusk", "kitty:/somewhere/Dusk.conf", dusk()));
  EXPECT_FALSE(home.exists(home.config() + "/tintra/state.toml")) << "not made current";

  EXPECT_EQ(write("Dusk", cli::to_slots({}), "bundled:plain-dark"),
            "theme Dusk already exists (--force replaces it)");
  EXPECT_EQ(home.read(home.theme("dusk")), text);
  EXPECT_FALSE(home.exists(home.theme("Dusk")));
}

}  // namespace
}  // namespace tintra::testing
