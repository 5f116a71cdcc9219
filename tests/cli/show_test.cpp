#include "cli/show.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/run_binary.hpp"

namespace tintra::cli {
namespace {

const std::string DIM = "\x1b[38;2;128;128;128m";
const std::string RESET = "\x1b[0m";
const std::string WHITE = "255;255;255";
const std::string BLACK = "0;0;0";
const std::string GREY = "128;128;128";

// A chip as the preview paints it: background first, then the text colour.
std::string chip(const std::string& bg, const std::string& fg, const std::string& text) {
  return "\x1b[48;2;" + bg + "m\x1b[38;2;" + fg + "m" + text + RESET;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  lines.push_back(text.substr(start));
  return lines;
}

const core::SlotMap COLOURS = {{"palette-0", "#000000"},
                               {"palette-9", "#ff0000"},
                               {"background", "#ffffff"},
                               {"foreground", "#0000ff"},
                               {"color16", "#123456"}};

// The part after the title: the palette rows up to the closing empty line.
std::vector<std::string> body(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  const auto title = std::ranges::find_if(
      lines, [](const std::string& l) { return l.find("theme x") != std::string::npos; });
  return {title + 2, lines.end()};
}

std::string hint() {
  return "  " + DIM + "edit interactively:  tintra edit" + RESET;
}

TEST(ShowPreview, Width96ShowsIndexChipsAndTwoInterfaceSlotsPerRow) {
  const std::string text = static_preview("theme x", "/p/x.toml", COLOURS, 96);
  std::string row1 = "  " + chip(BLACK, WHITE, "  0   ");
  for (int i = 1; i < 8; ++i)
    row1 += chip(GREY, WHITE, "  " + std::to_string(i) + "   ");
  std::string row2 = "  " + chip(GREY, WHITE, "  8   ") + chip("255;0;0", WHITE, "  9   ");
  for (int i = 10; i < 16; ++i)
    row2 += chip(GREY, WHITE, " " + std::to_string(i) + "   ");
  const std::vector<std::string> expected = {
      row1,
      row2,
      DIM + "0-7 base   8-15 bright" + RESET,
      "",
      "  " + chip("255;255;255", BLACK, " background            #ffffff ") + "  " +
          chip("0;0;255", WHITE, " foreground            #0000ff "),
      "  " + chip(GREY, WHITE, " cursor-color          #808080 ") + "  " +
          chip(GREY, WHITE, " cursor-text           #808080 "),
      "  " + chip(GREY, WHITE, " selection-background  #808080 ") + "  " +
          chip(GREY, WHITE, " selection-foreground  #808080 "),
      "",
      hint(),
      "",
  };
  EXPECT_EQ(body(text), expected);
  const std::vector<std::string> lines = lines_of(text);
  EXPECT_EQ(lines[6], "\x1b[1m\x1b[38;2;0;0;255mtheme x" + RESET + "  " + DIM + "/p/x.toml" + RESET)
      << "six banner rows, then the bold label and the path";
  EXPECT_TRUE(text.ends_with(hint() + "\n"));
}

TEST(ShowPreview, Width120ShowsTheColourInEachChip) {
  const std::vector<std::string> lines = body(static_preview("theme x", "", COLOURS, 120));
  EXPECT_TRUE(lines[0].starts_with("  " + chip(BLACK, WHITE, "  0 #000000  ") +
                                   chip(GREY, WHITE, "  1 #808080  ")))
      << lines[0];
  EXPECT_EQ(lines.size(), 10u);
}

TEST(ShowPreview, Width30HasFourRowsOfFourChipsAndOneInterfaceSlotPerRow) {
  const std::vector<std::string> lines = body(static_preview("theme x", "/p", COLOURS, 30));
  ASSERT_EQ(lines.size(), 4u + 1 + 1 + 6 + 3);
  EXPECT_EQ(lines[2], "  " + chip(GREY, WHITE, "  8   ") + chip("255;0;0", WHITE, "  9   ") +
                          chip(GREY, WHITE, " 10   ") + chip(GREY, WHITE, " 11   "));
  EXPECT_EQ(lines[6], "  " + chip("255;255;255", BLACK, " background        #ffffff "));
  EXPECT_EQ(lines[10], "  " + chip(GREY, WHITE, " selection-background #80808"))
      << "cut to 30 visible characters, the reset kept";
}

TEST(ShowPreview, NarrowWidthsAreLaidOutAsTwenty) {
  for (std::size_t width : {0u, 5u, 20u}) {
    const std::string text = static_preview("theme x", "/a/b", COLOURS, width);
    const std::vector<std::string> lines = lines_of(text);
    // No banner fits: the wordmark starts the title line.
    EXPECT_TRUE(lines[0].starts_with("\x1b[38;2;255;0;0mt" + RESET + DIM + "intra" + RESET + "  " +
                                     "\x1b[1m"))
        << width;
    ASSERT_EQ(lines.size(), 1u + 1 + 16 + 1 + 1 + 6 + 3) << width;
    EXPECT_EQ(lines[2], "  " + chip(BLACK, WHITE, "  0 #000000  "));
    EXPECT_EQ(lines[17], "  " + chip(GREY, WHITE, " 15 #808080  "));
    EXPECT_EQ(lines[21], "  " + chip("0;0;255", WHITE, " foreground #0000f")) << width;
    EXPECT_EQ(lines[24], "  " + chip(GREY, WHITE, " selection-backgro")) << width;
  }
}

TEST(ShowPreview, APathAsLongAsTheWidthIsLeftOut) {
  const std::string title = lines_of(static_preview("theme x", "/twenty-bytes/x.toml", {}, 20))[0];
  EXPECT_TRUE(title.ends_with("theme x" + RESET)) << title;
}

TEST(ShowPreview, ControlCharactersOfTheLabelAndPathAreReplaced) {
  const std::string text = static_preview("kitty", "/a\x1b]2;t\x07", {}, 96);
  EXPECT_EQ(text.find('\x07'), std::string::npos);
  EXPECT_NE(text.find("/a\xEF\xBF\xBD]2;t\xEF\xBF\xBD"), std::string::npos);
}

TEST(ShowCommand, PreviewsANamedThemeAt96ColumnsOffATerminal) {
  testing::BinaryRun sandbox;
  sandbox.set_env("COLUMNS", "200");
  sandbox.dir().write("home/.config/tintra/themes/x.toml", "[colors]\nbackground = \"#ffffff\"\n");
  const testing::RunResult r = sandbox.run({"x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("tintra: x: 21 slot(s) have no value"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.ends_with(hint() + "\n\n"));
  const std::vector<std::string> lines = body(r.out);
  EXPECT_TRUE(lines[0].starts_with("  " + chip(GREY, WHITE, "  0   "))) << "index chips at 96";
}

}  // namespace
}  // namespace tintra::cli
