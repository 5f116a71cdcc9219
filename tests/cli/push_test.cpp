#include "cli/push.hpp"

#include <gtest/gtest.h>

namespace tintra::cli {
namespace {

TEST(PushSpec, TargetsAndRefusals) {
  const std::string formats = "(choose from ghostty, kitty, alacritty)";
  struct Case {
    const char* what;
    Cli cli;
    std::vector<std::string> targets;
    std::string error;
  } cases[] = {
      {"no --to", Cli{}, {}, ""},
      {"repeats and blanks", Cli{.to = "ghostty, kitty ,ghostty"}, {"ghostty", "kitty"}, ""},
      {"unicode blanks trimmed", Cli{.to = "\u00a0kitty\u3000"}, {"kitty"}, ""},
      {"only commas", Cli{.to = " , ,"}, {}, "--to needs at least one format"},
      {"empty", Cli{.to = ""}, {}, "--to needs at least one format"},
      {"case matters, first check wins",
       Cli{.config = "c", .to = "kitty,Ghostty", .ghostty_native = true, .ghostty_in_place = true},
       {},
       "unknown format 'Ghostty' " + formats},
      {"semicolon is no separator",
       Cli{.to = "ghostty;kitty"},
       {},
       "unknown format 'ghostty;kitty' " + formats},
      {"config with one word repeated", Cli{.config = "c", .to = "kitty,kitty"}, {"kitty"}, ""},
      {"config with two words",
       Cli{.config = "c", .to = "kitty,ghostty"},
       {},
       "--config pushes one format; --to names several - drop --config or keep a single --to"},
      {"config without --to", Cli{.config = "c"}, {}, ""},
      {"both ghostty flags",
       Cli{.ghostty_native = true, .ghostty_in_place = true},
       {},
       "--ghostty-native and --ghostty-in-place ask for opposite things - pick one"},
  };
  for (const Case& c : cases) {
    const auto spec = push_spec(c.cli);
    if (c.error.empty()) {
      ASSERT_TRUE(spec.has_value()) << c.what << ": " << spec.error();
      EXPECT_EQ(spec->targets, c.targets) << c.what;
    } else {
      ASSERT_FALSE(spec.has_value()) << c.what;
      EXPECT_EQ(spec.error(), c.error) << c.what;
    }
  }
}

TEST(PushSpec, CopiesTheOtherSettings) {
  const auto spec = push_spec(Cli{.format = "kitty",
                                  .config = "~/k",
                                  .no_push = true,
                                  .ghostty_in_place = true,
                                  .reload = false});
  ASSERT_TRUE(spec.has_value());
  EXPECT_EQ(spec->format, "kitty");
  EXPECT_EQ(spec->config, "~/k");
  EXPECT_TRUE(spec->no_push && spec->ghostty_in_place);
  EXPECT_FALSE(spec->ghostty_native || spec->reload);
}

TEST(PushOptions, CarryTheSettingsAndTheThemeName) {
  const PushSpec spec{.targets = {"kitty"},
                      .format = "ghostty",
                      .config = "~/k",
                      .no_push = false,
                      .ghostty_native = true,
                      .ghostty_in_place = false,
                      .reload = false};
  const auto options = push_options(spec, "dusk");
  EXPECT_EQ(options.targets, std::vector<std::string>{"kitty"});
  EXPECT_EQ(options.format, "ghostty");
  EXPECT_EQ(options.config, "~/k");
  EXPECT_EQ(options.theme, "dusk");
  EXPECT_TRUE(options.ghostty_native);
  EXPECT_FALSE(options.no_push || options.ghostty_in_place || options.reload);
}

TEST(PushReport, AddsTheReloadHintOnlyWhenSomeoneMustReloadByHand) {
  const std::string hint = "reload your terminal to see it (alacritty reloads by itself)";
  using Pushed = std::vector<std::pair<std::string, std::string>>;
  using Words = std::vector<std::string>;
  struct Case {
    const char* what;
    Pushed pushed;
    Words pushed_to;
    Words reloaded;
    bool hinted;
  } cases[] = {
      {"alacritty alone", {{"alacritty", "/a"}}, {"alacritty"}, {}, false},
      {"alacritty and kitty",
       {{"alacritty", "/a"}, {"kitty", "/k"}},
       {"alacritty", "kitty"},
       {},
       true},
      {"kitty reloaded", {{"kitty", "/k"}}, {"kitty"}, {"kitty"}, false},
      {"nothing pushed", {}, {}, {}, false},
      {"kitty already showing the theme", {{"kitty", "/k"}}, {}, {}, false},
      {"alacritty written, kitty already showing the theme",
       {{"alacritty", "/a"}, {"kitty", "/k"}},
       {"alacritty"},
       {},
       false},
  };
  for (const Case& c : cases) {
    library::themes::PushResult result;
    result.lines = {"first", "second"};
    result.pushed = c.pushed;
    result.pushed_to = c.pushed_to;
    result.reloaded = c.reloaded;
    std::vector<std::string> expected = {"first", "second"};
    if (c.hinted) expected.push_back(hint);
    EXPECT_EQ(push_lines(result), expected) << c.what;
  }
}

TEST(PushReport, PushedNamesNameEachWrittenTerminal) {
  EXPECT_EQ(pushed_names({}), "");
  const std::vector<std::pair<std::string, std::string>> pushed = {
      {"kitty", "/k"}, {"ghostty", "/g"}, {"kitty", "/k2"}};
  EXPECT_EQ(pushed_names(pushed), "kitty, ghostty, kitty");
}

}  // namespace
}  // namespace tintra::cli
