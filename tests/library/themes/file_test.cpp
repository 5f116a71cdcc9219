#include "library/themes/file.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "library/themes/names.hpp"
#include "support/env_guard.hpp"
#include "support/library_home.hpp"

namespace tintra::library::themes {
namespace {

using testing::LibraryHome;
using Strings = std::vector<std::string>;

constexpr const char* NOW = "2026-01-01T00:00:00";

// The 22 colour lines of a theme whose every slot holds `value`.
std::string colour_lines(const std::string& value) {
  std::string out;
  for (const auto slot : core::SLOT_NAMES)
    out += std::string(slot) + " = \"" + value + "\"\n";
  return out;
}

std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ThemeFile, ExactBytes) {
  const std::string text =
      theme_text("dark", {{"background", "#101014"}}, "2025-05-05T01:02:03", NOW, "kitty:x");
  std::string expected =
      "# owned by tintra \xE2\x80\x94 values are yours, structure is ours\n"
      "[theme]\n"
      "name = \"dark\"\n"
      "created = \"2025-05-05T01:02:03\"\n"
      "modified = \"2026-01-01T00:00:00\"\n"
      "source = \"kitty:x\"  # import origin, informational\n"
      "\n"
      "[colors]\n" +
      colour_lines("#808080");
  expected.replace(expected.find("background = \"#808080\""), 22, "background = \"#101014\"");
  EXPECT_EQ(text, expected);
  EXPECT_EQ(HEADER.size(), 57u);
  EXPECT_EQ(line_count(text), 30u);
  EXPECT_EQ(line_count(theme_text("dark", {}, NOW, NOW, std::nullopt)), 29u);
}

TEST(ThemeFile, SourceLineBreaksBecomeSpaces) {
  const std::string text = theme_text("a", {}, NOW, NOW, "x\r\ny\nz");
  EXPECT_NE(text.find("source = \"x  y z\"  # import origin"), std::string::npos);
  EXPECT_EQ(line_count(text), 30u);
}

TEST(ThemeFile, SlotValue) {
  const core::SlotMap colors = {{"palette-0", "ABCDEF"},
                                {"palette-1", " #AbCdEf\t"},
                                {"palette-2", "red"},
                                {"palette-3", ""},
                                {"Palette-4", "#123456"}};
  struct Case {
    const char* slot;
    const char* expected;
  } cases[] = {{"palette-0", "#abcdef"}, {"palette-1", "#abcdef"}, {"palette-2", "#808080"},
               {"palette-3", "#808080"}, {"palette-4", "#808080"}, {"background", "#808080"}};
  for (const auto& c : cases)
    EXPECT_EQ(slot_value(colors, c.slot), c.expected) << c.slot;
}

// Exactly the slots `slot_value` makes grey, in slot order (not the map's byte order).
TEST(ThemeFile, GreySlots) {
  core::SlotMap colors;
  for (const std::string_view slot : core::SLOT_NAMES)
    colors[std::string(slot)] = "#010203";
  EXPECT_TRUE(grey_slots(colors).empty());
  colors.erase("palette-10");
  colors["palette-2"] = "red";
  colors["cursor-text"] = "";
  colors["palette-16"] = "#808080";
  EXPECT_EQ(grey_slots(colors),
            (std::vector<std::string_view>{"palette-2", "palette-10", "cursor-text"}));
  EXPECT_EQ(grey_slots({}).size(), core::SLOT_COUNT);
}

TEST(ThemeFile, SaveWritesNormalisedColoursOnly) {
  LibraryHome home;
  const auto path = save_with("dark", {{"palette-0", "ABCDEF"}, {"bogus", "#111111"}}, std::nullopt,
                              NOW, home.lookup());
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(*path, home.theme("dark"));
  const std::string text = testing::read_file(*path);
  EXPECT_EQ(text, theme_text("dark", {{"palette-0", "#abcdef"}}, NOW, NOW, std::nullopt));
  EXPECT_EQ(text.find("bogus"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(*path + "." + std::to_string(::getpid()) + ".tmp"));
}

TEST(ThemeFile, SaveCarriesCreationStampAndSource) {
  LibraryHome home;
  struct Step {
    std::optional<std::string> source;
    const char* now;
    std::optional<std::string> expected_source;
  } steps[] = {
      {std::nullopt, "t1", std::nullopt},
      {"kitty:a", "t2", "kitty:a"},
      {std::nullopt, "t3", "kitty:a"},
      {"", "t4", ""},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(save_with("dark", {}, s.source, s.now, home.lookup()).has_value()) << s.now;
    EXPECT_EQ(testing::read_file(home.theme("dark")),
              theme_text("dark", {}, "t1", s.now, s.expected_source))
        << s.now;
  }

  home.dir.write("config/tintra/themes/odd.toml", "[theme]\ncreated = \"yesterday\"\n");
  ASSERT_TRUE(save_with("odd", {}, std::nullopt, NOW, home.lookup()).has_value());
  EXPECT_EQ(testing::read_file(home.theme("odd")),
            theme_text("odd", {}, "yesterday", NOW, std::nullopt));
}

TEST(ThemeFile, SaveFailures) {
  LibraryHome home;
  EXPECT_EQ(save_with("a b", {}, std::nullopt, NOW, home.lookup()),
            std::unexpected(std::string("invalid theme name")));
  EXPECT_FALSE(std::filesystem::exists(home.config()));

  // The target is a directory: the rename fails and nothing is left behind.
  std::filesystem::create_directories(home.theme("dir"));
  const auto blocked = save_with("dir", {}, std::nullopt, NOW, home.lookup());
  EXPECT_EQ(blocked, std::unexpected(home.theme("dir") + ": Is a directory"));
  Strings left;
  for (const auto& entry : std::filesystem::directory_iterator(home.themes())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, Strings{"dir.toml"});

  // The configuration home is a file: the themes directory cannot be made.
  home.env.set("XDG_CONFIG_HOME", home.dir.write("plain", "x").string());
  EXPECT_EQ(save_with("dark", {}, std::nullopt, NOW, home.lookup()),
            std::unexpected(std::string("Not a directory")));
}

TEST(ThemeFile, NoDirectoryNamedTilde) {
  LibraryHome home;
  testing::CwdGuard cwd(home.dir.path());
  home.env.set("XDG_CONFIG_HOME", "~/cfg");
  EXPECT_EQ(save_with("dark", {}, std::nullopt, NOW, home.lookup()),
            std::unexpected(std::string("not creating a directory named \"~\"")));
  EXPECT_FALSE(std::filesystem::exists(home.dir / "~"));
}

TEST(ThemeReader, Lines) {
  struct Case {
    const char* text;
    KeyValues expected;  // of the section "s"
    std::size_t skipped;
  } cases[] = {
      {"[s]\npalette-1 = #ff0000 # red", {{"palette-1", "#ff0000"}}, 0},
      {"[s]\npalette-1 = #ff0000ff", {{"palette-1", ""}}, 0},
      {"[s]\npalette-1 = #abc", {{"palette-1", ""}}, 0},
      {"[s]\np = #ff0000_x", {{"p", ""}}, 0},
      {"[s]\np = #ff0000-x", {{"p", "#ff0000-x"}}, 0},
      {"[s]\np = #", {{"p", ""}}, 0},
      {"[s]\nv = \"a#b\"", {{"v", "a#b"}}, 0},
      {"[s]\nsource = it's mine # note", {{"source", "it's mine # note"}}, 0},
      {"[s]\nkey = a = b", {{"key", "a = b"}}, 0},
      {"[s]\n'k' = 'v'", {{"k", "v"}}, 0},
      {"[s]\nk = \"v'", {{"k", "\"v'"}}, 0},
      {"[s]\nk = \"", {{"k", "\""}}, 0},
      {"[s]\n\xC2\xA0k\t=  v \xE3\x80\x80", {{"k", "v"}}, 0},
      {"[s]\r\na = 1\r\nb = 2\r\n", {{"a", "1"}, {"b", "2"}}, 0},
      {"[s]\np = 1\np = 2\njunk\n", {{"p", "2"}}, 2},
      {"[[ \"s\" ]] # header\nk = v", {{"k", "v"}}, 0},
      {"[s]\na = 1\n[t]\n[s]\nb = 2", {{"a", "1"}, {"b", "2"}}, 0},
      {"[s]\nk = \xFF", {{"k", "\xEF\xBF\xBD"}}, 0},
      {"\xEF\xBB\xBF[s]\nk = v", {{"k", "v"}}, 0},
  };
  for (const auto& c : cases) {
    const ParsedFile file = parse_text(c.text);
    ASSERT_TRUE(file.sections.contains("s")) << c.text;
    EXPECT_EQ(file.sections.at("s"), c.expected) << c.text;
    EXPECT_EQ(file.skipped, c.skipped) << c.text;
  }
}

TEST(ThemeReader, TopSectionAndUnreadableFiles) {
  const ParsedFile file = parse_text("k = 1\n[a]\nx = 2\n[]\nm = 3");
  EXPECT_EQ(file.sections.at(""), (KeyValues{{"k", "1"}, {"m", "3"}}));
  EXPECT_EQ(parse_text("").sections.size(), 1u);

  testing::TempDir dir;
  for (const auto& path : {(dir / "missing").string(), dir.str()}) {
    const ParsedFile none = read_file(path);
    EXPECT_TRUE(none.sections.empty()) << path;
    EXPECT_EQ(none.skipped, 0u) << path;
  }
}

TEST(ThemeLoad, Warnings) {
  const std::string all_missing =
      "t: 22 slot(s) have no value, shown grey until you save: palette-0, palette-1, "
      "palette-2, palette-3, palette-4, palette-5, palette-6, palette-7, palette-8, palette-9, "
      "palette-10, palette-11, palette-12, palette-13, palette-14, palette-15, background, "
      "foreground, cursor-color, cursor-text, selection-background, selection-foreground";
  std::string full = "[colors]\n" + colour_lines("#AABBCC");
  std::string bad = full;
  bad.replace(bad.find("palette-2 = \"#AABBCC\""), 21, "palette-2 = \"blue\"");
  bad.replace(bad.find("palette-5 = \"#AABBCC\"\n"), 22, "");
  bad += "stray = 1\n";
  struct Case {
    std::string text;
    Strings warnings;
  } cases[] = {
      {"[theme]\nname = \"other\"\ncreated = \"x\"\nmodified = \"y\"\nsource = \"z\"\n" + full, {}},
      {bad,
       {"t: palette-2 = 'blue' is not a colour - ignored", "t: dropped 1 unknown key(s) on save",
        "t: 2 slot(s) have no value, shown grey until you save: palette-2, palette-5"}},
      {"# owned by tintra\n[theme]\nname = \"t\"\ncreated = \"x\"\n", {all_missing}},
      {"[Colors]\n" + colour_lines("#aabbcc"),
       {"t: dropped 22 unknown key(s) on save", all_missing}},
      {"top = 1\n[theme]\nextra = 2\n[more]\nk = v\n[colors]\nnope\n" + colour_lines("#aabbcc"),
       {"t: dropped 4 unknown key(s) on save"}},
      {"[colors]\npalette-1 = #ff0000ff\n",
       {"t: palette-1 = '' is not a colour - ignored", all_missing}},
  };
  LibraryHome home;
  for (const auto& c : cases) {
    home.dir.write("config/tintra/themes/t.toml", c.text);
    const auto loaded = load("t", home.lookup());
    ASSERT_TRUE(loaded.has_value()) << c.text;
    EXPECT_EQ(loaded->warnings, c.warnings) << c.text;
    EXPECT_EQ(loaded->colors.size(), 22u) << c.text;
  }
  EXPECT_EQ(load("t", home.lookup())->colors.at("palette-0"), "#808080");
}

TEST(ThemeLoad, ColoursAndFailures) {
  LibraryHome home;
  home.dir.write("config/tintra/themes/t.toml",
                 "[colors]\r\npalette-0 = ' #ABCDEF '\r\nbackground = \"#010203\"\r\n");
  const auto loaded = load("t", home.lookup());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->colors.at("palette-0"), "#abcdef");
  EXPECT_EQ(loaded->colors.at("background"), "#010203");
  EXPECT_EQ(loaded->colors.at("foreground"), "#808080");

  std::filesystem::create_directories(home.theme("d"));
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {{"x y", "invalid theme name"},
               {"missing", "no such theme: missing"},
               {"d", "no such theme: d"},
               {"T", "no such theme: T"}};
  for (const auto& c : cases) {
    EXPECT_EQ(load(c.name, home.lookup()), std::unexpected(std::string(c.message))) << c.name;
  }
}

TEST(ThemeMeta, DescriptiveKeys) {
  LibraryHome home;
  home.dir.write("config/tintra/themes/t.toml",
                 "[theme]\nname = \"n\"\nsource = \"s\"\nother = \"o\"\n[x]\ncreated = \"c\"\n");
  EXPECT_EQ(meta("t", home.lookup()), (KeyValues{{"name", "n"}, {"source", "s"}}));
  EXPECT_EQ(source_of("t", home.lookup()), "s");
  EXPECT_EQ(meta("missing", home.lookup()), KeyValues{});
  EXPECT_EQ(source_of("missing", home.lookup()), "");
  EXPECT_EQ(source_of("a/b", home.lookup()), std::unexpected(std::string("invalid theme name")));
}

TEST(ThemeFile, SourcesWithQuotesAndBackslashesReadBackAndStayPut) {
  struct Case {
    std::string source;
    std::string read_back;
  } cases[] = {
      {"kitty:/h/we\"ird/kitty.conf", "kitty:/h/we\"ird/kitty.conf"},
      {"kitty:C:\\conf\\kitty.conf", "kitty:C:\\conf\\kitty.conf"},
      {"kitty:/it's/kitty.conf", "kitty:/it's/kitty.conf"},
      // Neither kind of quote can hold all three: the two that break a double-quoted value give
      // way to look-alikes.
      {"kitty:/it's/\"odd\"\\x.conf", "kitty:/it's/'odd'/x.conf"},
  };
  for (const auto& c : cases) {
    LibraryHome home;
    ASSERT_TRUE(save_with("q", {}, c.source, NOW, home.lookup()).has_value()) << c.source;
    EXPECT_EQ(source_of("q", home.lookup()), c.read_back) << c.source;
    const std::string first = testing::read_file(home.theme("q"));
    EXPECT_EQ(line_count(first), 30u) << c.source;
    // Later saves keep the source as it is: nothing is appended to it.
    ASSERT_TRUE(save_with("q", {}, std::nullopt, NOW, home.lookup()).has_value());
    ASSERT_TRUE(save_with("q", {}, std::nullopt, NOW, home.lookup()).has_value());
    EXPECT_EQ(testing::read_file(home.theme("q")), first) << c.source;
    EXPECT_EQ(source_of("q", home.lookup()), c.read_back) << c.source;
  }
}

TEST(ThemeLoad, AFileThatCannotBeReadIsAnErrorNotGrey) {
  LibraryHome home;
  const std::string big = home.theme("big");
  home.dir.write("config/tintra/themes/big.toml", std::string(2 << 20, '#'));
  EXPECT_EQ(load("big", home.lookup()), std::unexpected("cannot read " + big + ": file too large"));

  home.dir.write("config/tintra/themes/empty.toml", "[theme]\nname = \"empty\"\n");
  const auto empty = load("empty", home.lookup());
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->valid, 0u);
  home.dir.write("config/tintra/themes/one.toml", "[colors]\nbackground = \"#000000\"\n");
  EXPECT_EQ(load("one", home.lookup()).value().valid, 1u);
}

}  // namespace
}  // namespace tintra::library::themes
