#include "cli/run.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/dump.hpp"
#include "cli/edit.hpp"
#include "support/fake_env.hpp"

namespace tintra::cli {
namespace {

using testing::fake_env;

TEST(Run, PreviewWidth) {
  struct Case {
    bool interactive;
    const char* columns;
    std::size_t expected;
  } cases[] = {
      {false, "120", 96}, {true, "+120", 120},
      {true, "120", 120}, {true, "120 ", 80},
      {true, "-5", 80},   {true, "+", 80},
      {true, "", 80},     {true, nullptr, 80},
      {true, "0", 0},     {true, "99999999999999999999999", 80},
  };
  for (const Case& c : cases)
    EXPECT_EQ(preview_width(c.interactive, c.columns), c.expected)
        << c.interactive << " " << (c.columns ? c.columns : "(absent)");
}

TEST(Run, HelpGoesToTheOutputStreamAndUsageErrorsToTheErrorStream) {
  std::ostringstream out, err;
  EXPECT_EQ(run({"tintra", "--version"}, out, err, true, std::nullopt, fake_env({})), 0);
  EXPECT_EQ(out.str(), "tintra 0.5.3\n");
  EXPECT_EQ(err.str(), "");
  out.str("");
  EXPECT_EQ(run({"tintra", "--nope"}, out, err, true, std::nullopt, fake_env({})), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "tintra: error: The following argument was not expected: --nope\n");
}

TEST(Run, DumpListsHeldSlotsInSlotOrder) {
  Target target{.name = {},
                .label = "kitty",
                .path = "/tmp/k\x1b[2J.conf",
                .colours = {{"palette-10", "#0a0a0a"},
                            {"background", "#000000"},
                            {"palette-2", "#020202"},
                            {"font_size", "12"}},
                .seeded = false};
  std::ostringstream out;
  dump_target(target, out);
  EXPECT_EQ(out.str(),
            "# kitty /tmp/k\xEF\xBF\xBD[2J.conf\n"
            "palette-2=#020202\npalette-10=#0a0a0a\nbackground=#000000\n");
}

TEST(Run, EditorOffATerminalOnlyGivesTheHint) {
  struct Case {
    std::optional<std::string> name;
    std::string hint;
  } cases[] = {
      {"dusk", "tintra: not a terminal - run `tintra edit dusk` in a terminal\n"},
      {std::nullopt, "tintra: not a terminal - run `tintra edit` in a terminal\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(run_editor(Target{.name = c.name, .label = "x"}, PushSpec{}, out, err, false,
                         std::nullopt, system_effects(fake_env({}))),
              0);
    EXPECT_EQ(err.str(), c.hint);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace tintra::cli
