#include "cli/args.hpp"

#include <gtest/gtest.h>

namespace tintra::cli {
namespace {

std::vector<std::string> with_program(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/tintra");
  return args;
}

Cli parsed(std::vector<std::string> args) {
  ParseOutcome outcome = parse_args(with_program(std::move(args)));
  if (auto* usage = std::get_if<UsageError>(&outcome)) ADD_FAILURE() << usage->report;
  if (std::holds_alternative<Printout>(outcome)) ADD_FAILURE() << "a printout";
  return std::holds_alternative<Cli>(outcome) ? std::get<Cli>(outcome) : Cli{};
}

TEST(Args, NoArgumentsLeaveEverythingAbsentAndReloadOn) {
  const Cli cli = parsed({});
  EXPECT_FALSE(cli.action || cli.name || cli.format || cli.config || cli.from_fmt || cli.to);
  EXPECT_FALSE(cli.force || cli.no_push || cli.ghostty_native || cli.ghostty_in_place || cli.dump ||
               cli.formats || cli.porcelain);
  EXPECT_TRUE(cli.reload);
}

TEST(Args, EveryOptionFillsItsField) {
  const Cli cli =
      parsed({"use", "dusk", "-f", "kitty", "-c", "~/k.conf", "--force", "--from", "alacritty",
              "--to", "ghostty,kitty", "--no-push", "--ghostty-native", "--ghostty-in-place",
              "--no-reload", "--dump", "--formats", "--porcelain"});
  EXPECT_EQ(cli.action, "use");
  EXPECT_EQ(cli.name, "dusk");
  EXPECT_EQ(cli.format, "kitty");
  EXPECT_EQ(cli.config, "~/k.conf");
  EXPECT_EQ(cli.from_fmt, "alacritty");
  EXPECT_EQ(cli.to, "ghostty,kitty");
  EXPECT_TRUE(cli.force && cli.no_push && cli.ghostty_native && cli.ghostty_in_place && cli.dump &&
              cli.formats && cli.porcelain);
  EXPECT_FALSE(cli.reload);
}

TEST(Args, ValueSpellingsAgree) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> format, config, to;
  } cases[] = {
      {{"--format", "kitty"}, "kitty", {}, {}},
      {{"--format=kitty"}, "kitty", {}, {}},
      {{"-f=kitty"}, "kitty", {}, {}},
      {{"-fkitty"}, "kitty", {}, {}},
      {{"-c=a=b"}, {}, "a=b", {}},
      {{"--config", "--to=x"}, {}, "--to=x", {}},
      {{"--to="}, {}, {}, ""},
      {{"--to", ""}, {}, {}, ""},
      {{"--to= kitty , ghostty"}, {}, {}, " kitty , ghostty"},
  };
  for (const Case& c : cases) {
    const Cli cli = parsed(c.args);
    EXPECT_EQ(cli.format, c.format) << c.args[0];
    EXPECT_EQ(cli.config, c.config) << c.args[0];
    EXPECT_EQ(cli.to, c.to) << c.args[0];
  }
}

TEST(Args, PositionalsTellAbsentFromEmpty) {
  const Cli cli = parsed({"", ""});
  EXPECT_EQ(cli.action, "");
  EXPECT_EQ(cli.name, "");
  EXPECT_FALSE(parsed({"show"}).name.has_value());
}

TEST(Args, RequestsAndRefusals) {
  struct Case {
    std::vector<std::string> args;
    bool printout;
  } cases[] = {
      {{"--version"}, true},   {{"-h"}, true},       {{"--from", "Kitty"}, false},
      {{"--format"}, false},   {{"--bogus"}, false}, {{"a", "b", "c"}, false},
      {{"--dump=yes"}, false}, {{"\xC3"}, false},    {{"--", "\xFF"}, false},
  };
  for (const Case& c : cases) {
    const ParseOutcome outcome = parse_args(with_program(c.args));
    EXPECT_EQ(std::holds_alternative<Printout>(outcome), c.printout) << c.args[0];
    EXPECT_EQ(std::holds_alternative<UsageError>(outcome), !c.printout) << c.args[0];
  }
  EXPECT_EQ(std::get<Printout>(parse_args(with_program({"-V"}))).text, "tintra 0.5.3\n");
}

TEST(Args, UsageNamesTheProgramByItsFileName) {
  const struct {
    std::vector<std::string> args;
    std::string usage;
  } cases[] = {
      {{"/opt/bin/tt", "--help"}, "Usage: tt [OPTIONS]"},
      {{"tt/", "--help"}, "Usage: tt [OPTIONS]"},
      {{"./tint\x1bra", "-h"}, "Usage: tint\xEF\xBF\xBDra [OPTIONS]"},
      {{"", "--help"}, "Usage: tintra [OPTIONS]"},
      {{"/", "--help"}, "Usage: tintra [OPTIONS]"},
  };
  for (const auto& c : cases) {
    const ParseOutcome outcome = parse_args(c.args);
    ASSERT_TRUE(std::holds_alternative<Printout>(outcome)) << c.args[0];
    EXPECT_NE(std::get<Printout>(outcome).text.find(c.usage), std::string::npos)
        << std::get<Printout>(outcome).text;
  }
  // The version names the program itself, whatever file it was started from.
  EXPECT_EQ(std::get<Printout>(parse_args({"/opt/bin/tt", "-V"})).text, "tintra 0.5.3\n");
}

// Without --to a push goes to every configuration that holds colours, not only to the terminal
// the user is in; the help says so.
TEST(Args, HelpSaysWhereAPushWithoutTargetsGoes) {
  const std::string help = std::get<Printout>(parse_args(with_program({"--help"}))).text;
  EXPECT_EQ(help.find("the terminal you are in"), std::string::npos) << help;
  EXPECT_NE(help.find("every ghostty, kitty and alacritty config that holds colours"),
            std::string::npos)
      << help;
}

}  // namespace
}  // namespace tintra::cli
