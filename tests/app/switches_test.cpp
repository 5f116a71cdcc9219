#include "app/switches.hpp"

#include <gtest/gtest.h>

#include "support/fake_env.hpp"

namespace tintra::app::shell {
namespace {

TEST(Switches, EachComesFromItsOwnVariable) {
  const Switches switches = Switches::from(tintra::testing::fake_env({
      {"TINTRA_PANELS", "a"},
      {"TINTRA_PANEL_LIMITS", "b"},
      {"TINTRA_PANEL_PAD", "c"},
      {"TINTRA_EDITOR_PANEL", "d"},
      {"TINTRA_COLLAPSIBLE", "e"},
      {"TINTRA_TOP", "f"},
      {"TINTRA_TOP_NEW", "g"},
  }));
  EXPECT_EQ(switches.panels, "a");
  EXPECT_EQ(switches.panel_limits, "b");
  EXPECT_EQ(switches.panel_pad, "c");
  EXPECT_EQ(switches.editor_panel, "d");
  EXPECT_EQ(switches.collapsible, "e");
  EXPECT_EQ(switches.top, "f");
  EXPECT_EQ(switches.top_new, "g");
  const render::frame::Switches frame = switches.frame();
  EXPECT_EQ(frame.top, "f");
  EXPECT_EQ(frame.top_new, "g");
}

TEST(Switches, UnsetVariablesStayAbsentAndOnlyZeroSwitchesOff) {
  const Switches none = Switches::from(tintra::testing::fake_env({{"TINTRA_PANELS", ""}}));
  EXPECT_EQ(none.panels, "");
  EXPECT_FALSE(none.panel_limits || none.panel_pad || none.editor_panel || none.collapsible ||
               none.top || none.top_new);
  EXPECT_FALSE(switched_off(none.panels));
  EXPECT_FALSE(switched_off(std::nullopt));
  EXPECT_TRUE(switched_off(std::string("0")));
  EXPECT_FALSE(switched_off(std::string("00")));
}

}  // namespace
}  // namespace tintra::app::shell
