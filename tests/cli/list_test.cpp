// `list` as a user runs it, in both forms.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/run_binary.hpp"
#include "support/sandbox_paths.hpp"

namespace tintra::testing {
namespace {

// A theme file (list reads only its source) with a modification time of its own.
void add_theme(const BinaryRun& sandbox, const std::string& name, const std::string& source,
               timespec mtime) {
  const std::string body = source.empty() ? "[theme]\n" : "[theme]\nsource = \"" + source + "\"\n";
  const auto path = sandbox.dir().write(THEMES + name + ".toml", body);
  const timespec times[2] = {mtime, mtime};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

void set_current(const BinaryRun& sandbox, const std::string& name) {
  sandbox.dir().write(STATE, "current = \"" + name + "\"\n");
}

// Dates are local time; the sandbox fixes the zone.
class ListCommand : public ::testing::Test {
 protected:
  ListCommand() { sandbox.set_env("TZ", "UTC"); }
  BinaryRun sandbox;
};

TEST_F(ListCommand, EmptyLibrary) {
  RunResult r = sandbox.run({"list"});
  EXPECT_EQ(r.out, "  no themes yet - create one with: tintra new <name>\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  r = sandbox.run({"list", "--porcelain"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ListCommand, HumanTableMarksTheCurrentThemeAndShowsTheSourceFormat) {
  add_theme(sandbox, "a", "kitty:/home/u/.config/kitty/kitty.conf", {1700000000, 900000000});
  add_theme(sandbox, "nightspice", "", {1600000000, 0});
  add_theme(sandbox, "z", "handmade-long", {0, 0});
  set_current(sandbox, "a");
  const RunResult r = sandbox.run({"list"});
  EXPECT_EQ(r.out,
            "* a           kitty     2023-11-14 22:13\n"
            "  nightspice            2020-09-13 12:26\n"
            "  z           handmade-long  1970-01-01 00:00\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ListCommand, CurrentThemeMissingFromTheLibraryMarksNoRow) {
  add_theme(sandbox, "a", "", {0, 0});
  set_current(sandbox, "gone");
  EXPECT_EQ(sandbox.run({"list"}).out, "  a            1970-01-01 00:00\n");
}

TEST_F(ListCommand, PorcelainGivesNamePathAndWholeSecondsSeparatedByTabs) {
  add_theme(sandbox, "b", "alacritty:/x", {1700000000, 990000000});
  add_theme(sandbox, "a-b", "", {5, 0});
  sandbox.dir().write(THEMES + "not.valid.toml", "");
  sandbox.dir().write(THEMES + "readme.txt", "");
  const std::string dir = (sandbox.dir() / THEMES).string();
  const RunResult r = sandbox.run({"list", "--porcelain"});
  EXPECT_EQ(r.out, "a-b\t" + dir + "a-b.toml\t5\n" + "b\t" + dir + "b.toml\t1700000000\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ListCommand, ControlCharactersOfASourceAreNotWritten) {
  add_theme(sandbox, "a", "k\x1b]0;x\x07:/p", {0, 0});
  EXPECT_EQ(sandbox.run({"list"}).out, "  a  k\xEF\xBF\xBD]0;x\xEF\xBF\xBD   1970-01-01 00:00\n");
}

}  // namespace
}  // namespace tintra::testing
