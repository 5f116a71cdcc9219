#include "library/detect/terminal.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "support/fake_env.hpp"

namespace tintra::library::detect {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;
using Order = std::vector<std::string>;

constexpr std::array<std::string_view, 3> KNOWN{"ghostty", "kitty", "alacritty"};

TEST(TerminalDetection, OrderAndChoice) {
  struct Case {
    const char* label;
    Vars vars;
    Order order;
    Detected chosen;
  } cases[] = {
      {"nothing set", {}, {"ghostty", "kitty", "alacritty"}, {"ghostty", false}},
      {"kitty listen socket",
       {{"KITTY_LISTEN_ON", "unix:/tmp/k"}},
       {"kitty", "ghostty", "alacritty"},
       {"kitty", true}},
      {"empty and non-UTF-8 markers count as absent",
       {{"KITTY_WINDOW_ID", ""}, {"ALACRITTY_SOCKET", "\xFF"}, {"TERM_PROGRAM", "kitty\xFF"}},
       {"ghostty", "kitty", "alacritty"},
       {"ghostty", false}},
      {"ghostty marker before kitty marker",
       {{"GHOSTTY_RESOURCES_DIR", "/usr/share/ghostty"}, {"KITTY_WINDOW_ID", "1"}},
       {"ghostty", "kitty", "alacritty"},
       {"ghostty", true}},
      {"alacritty marker before TERM_PROGRAM",
       {{"ALACRITTY_WINDOW_ID", "7"}, {"TERM_PROGRAM", "kitty"}},
       {"alacritty", "kitty", "ghostty"},
       {"alacritty", true}},
      {"wezterm is passed over",
       {{"TERM_PROGRAM", "WezTerm"}, {"WEZTERM_PANE", "0"}},
       {"wezterm", "ghostty", "kitty", "alacritty"},
       {"ghostty", false}},
      {"TERM_PROGRAM naming two terminals",
       {{"TERM_PROGRAM", "Alacritty-Kitty"}},
       {"kitty", "alacritty", "ghostty"},
       {"kitty", true}},
      {"TERM_PROGRAM in upper case",
       {{"TERM_PROGRAM", "GHOSTTY"}},
       {"ghostty", "kitty", "alacritty"},
       {"ghostty", true}},
  };
  for (const auto& c : cases) {
    const auto env = testing::fake_env(c.vars);
    EXPECT_EQ(detect_order_in(KNOWN, env), c.order) << c.label;
    const Detected d = detected(env);
    EXPECT_EQ(d.name, c.chosen.name) << c.label;
    EXPECT_EQ(d.probed, c.chosen.probed) << c.label;
  }
}

TEST(TerminalDetection, OnlyKnownNamesComeFromTermProgram) {
  const auto env = testing::fake_env({{"TERM_PROGRAM", "kitty"}});
  const std::array<std::string_view, 1> known{"ghostty"};
  EXPECT_EQ(detect_order_in(known, env), Order{"ghostty"});
}

TEST(TerminalDetection, WeztermMarkersAreNoSignOfWezterm) {
  EXPECT_FALSE(probed("wezterm", testing::fake_env({{"WEZTERM_PANE", "0"}})));
  EXPECT_TRUE(probed("wezterm", testing::fake_env({{"TERM_PROGRAM", "WezTerm"}})));
}

}  // namespace
}  // namespace tintra::library::detect
