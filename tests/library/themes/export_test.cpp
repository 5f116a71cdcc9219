#include "library/themes/export.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/backend.hpp"
#include "library/detect/ghostty_theme.hpp"
#include "support/fake_env.hpp"
#include "support/library_home.hpp"

namespace tintra::library::themes {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

struct NoRunner {
  mutable std::vector<std::string> calls;
  bool run_command(std::span<const std::string>) const {
    calls.push_back("run");
    return true;
  }
  bool send_signal(const ProcessDir&, std::int32_t) const {
    calls.push_back("signal");
    return true;
  }
};

// Theme Day: every slot the same colour, so that files compare easily.
core::SlotMap colours(const std::string& value) {
  core::SlotMap out;
  for (const std::string_view slot : core::SLOT_NAMES)
    out[std::string(slot)] = value;
  return out;
}

const std::string SIX =
    "background = #000000\nforeground = #000000\npalette = 0=#000000\npalette = 1=#000000\n"
    "palette = 2=#000000\npalette = 3=#000000\n";
const std::string SIX_KEYS = "background foreground palette-0 palette-1 palette-2 palette-3";

class ExportTest : public ::testing::Test {
 public:
  testing::LibraryHome home;
  testing::TempDir proc;
  NoRunner runner;

  std::string main() const { return home.config() + "/ghostty/config"; }
  std::string themes() const { return home.config() + "/ghostty/themes"; }
  std::string theme_file(const std::string& name) const { return themes() + "/" + name; }
  static void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const std::string& path) { return testing::read_file(path); }

  PushResult push(PushOptions options, const std::string& colour = "#abcdef") {
    options.targets = {"ghostty"};
    options.reload = false;
    const auto result = push_confirm<backend::RealBackend>(
        colours(colour), options, runner, proc.path(), {},
        home.lookup({{"GHOSTTY_RESOURCES_DIR", (home.dir / "resources").string()}}));
    EXPECT_TRUE(result.has_value());
    return result.value_or(PushResult{});
  }
  Lines exported(const std::string& word, const std::string& theme = "Day") const {
    return {"ghostty: exported " + theme_file(theme),
            fmt::format("ghostty: theme = {} {} in {}", theme, word, main())};
  }
  std::string shadow_line() const {
    return fmt::format(
        "ghostty: the inline colours in {} override {} - remove them to see the theme", main(),
        theme_file("Day"));
  }
  std::string gone_line(const std::string& name) const {
    return fmt::format(
        "ghostty: {} pointed at '{}', which was not on disk - the colours are back in a file of "
        "that name now",
        main(), name);
  }
};

std::string expected_theme_file(const std::string& colour) {
  std::string out = "# a tintra theme file \u2014 rewritten on every push\n";
  for (int i = 0; i < 16; ++i)
    out += fmt::format("palette = {}={}\n", i, colour);
  for (const char* key : {"background", "foreground", "cursor-color", "cursor-text",
                          "selection-background", "selection-foreground"}) {
    out += fmt::format("{} = {}\n", key, colour);
  }
  return out;
}

TEST(GhosttyTemplate, TwentyThreeBlackLines) {
  EXPECT_EQ(ghostty_template(), expected_theme_file("#000000"));
  EXPECT_EQ(ghostty_native_path("Day Night", testing::fake_env({})).error().message,
            "invalid theme name");
}

TEST_F(ExportTest, NativeExportAppendsTheThemeLineAndReportsTheShadow) {
  write(main(), SIX);
  PushResult result = push({.theme = "Day", .ghostty_native = true});
  Lines lines = exported("appended");
  lines.push_back(shadow_line());
  EXPECT_EQ(result.lines, lines);
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(read(theme_file("Day")), expected_theme_file("#abcdef"));
  EXPECT_EQ(read(main()), SIX + "theme = Day\n");
  ASSERT_TRUE(result.shadowed.has_value());
  EXPECT_EQ(result.shadowed->first, main());
  EXPECT_EQ(fmt::format("{}", fmt::join(result.shadowed->second, " ")), SIX_KEYS);
  EXPECT_EQ(result.pushed,
            (std::vector<std::pair<std::string, std::string>>{{"ghostty", theme_file("Day")}}));
  EXPECT_EQ(fs::directory_iterator(themes())->path().filename(), "Day") << "no temporary file";

  result = push({.theme = "Day", .ghostty_native = true}, "#123456");
  EXPECT_EQ(result.lines[1], exported("unchanged")[1]);
  EXPECT_EQ(read(theme_file("Day")), expected_theme_file("#123456"));
}

// The theme line Ghostty follows may stand in a config-file, and colour lines anywhere in the
// chain override the theme: the line is pointed where it stands, and each file is named.
TEST_F(ExportTest, TheChainsThemeLineAndItsOverrides) {
  const std::string inc = home.config() + "/ghostty/inc";
  write(main(), "background = #000000\nconfig-file = inc\ntheme = Gone\n");
  write(inc, "theme = Night\npalette = 1=#000000\n");
  write(theme_file("Night"), "foreground = #000000\n");
  const PushResult result = push({.theme = "Day"});
  const auto override_line = [&](const std::string& file) {
    return fmt::format(
        "ghostty: the inline colours in {} override {} - remove them to see the theme", file,
        theme_file("Day"));
  };
  EXPECT_EQ(result.lines, (Lines{"ghostty: exported " + theme_file("Day"),
                                 "ghostty: theme = Day rewritten in " + inc, override_line(main()),
                                 override_line(inc)}));
  EXPECT_EQ(read(inc), "theme = Day\npalette = 1=#000000\n");
  EXPECT_EQ(read(main()), "background = #000000\nconfig-file = inc\ntheme = Gone\n");
  ASSERT_TRUE(result.shadowed.has_value());
  EXPECT_EQ(*result.shadowed, (std::pair<std::string, Lines>{main(), {"background"}}));
}

TEST_F(ExportTest, DanglingThemeLines) {
  struct Case {
    const char* label;
    std::string config;
    PushOptions options;
    std::string gone;
    bool shadowed;
  } cases[] = {
      {"inline colours under a missing theme",
       "theme = Night\n" + SIX,
       {.theme = "Day"},
       "Night",
       true},
      {"no colours at all", "theme = Gone\n", {.theme = "Day"}, "Gone", false},
  };
  for (const auto& c : cases) {
    write(main(), c.config);
    fs::remove(theme_file("Day"));
    const PushResult result = push(c.options);
    Lines lines = exported("rewritten");
    lines.push_back(gone_line(c.gone));
    if (c.shadowed) lines.push_back(shadow_line());
    EXPECT_EQ(result.lines, lines) << c.label;
    EXPECT_FALSE(result.failed) << c.label;
    EXPECT_EQ(detect::ghostty_theme_names(main()), Lines{"Day"}) << c.label;
    EXPECT_EQ(read(theme_file("Day")), expected_theme_file("#abcdef")) << c.label;
  }
}

TEST_F(ExportTest, DanglingThemeLinesThatMayNotBeExported) {
  write(main(), "theme = Gone\n");
  const std::string line =
      "ghostty: " + main() + " points at theme 'Gone', which is not on disk - ";
  PushResult result = push({.theme = "Day", .ghostty_in_place = true});
  EXPECT_EQ(result.lines, Lines{line + "drop --ghostty-in-place to have tintra export it"});
  EXPECT_TRUE(result.failed);
  // Auto mode fails on it too; an unnamed buffer gets the hint to save it first.
  const auto unnamed = push_confirm<backend::RealBackend>(colours("#abcdef"), {.reload = false},
                                                          runner, proc.path(), {}, home.lookup({}));
  ASSERT_TRUE(unnamed.has_value());
  EXPECT_EQ(unnamed->lines.front(),
            line + "save the buffer as a theme (N) and tintra will export it");
  EXPECT_TRUE(unnamed->failed);
  EXPECT_EQ(read(main()), "theme = Gone\n");
  EXPECT_FALSE(fs::exists(themes()));
}

TEST_F(ExportTest, AnotherThemesFileIsNeverOverwritten) {
  write(main(), "theme = Night\n");
  const std::string night = expected_theme_file("#000000");
  write(theme_file("Night"), night);
  // Following the theme line to Night's file moves the push over to an exported Day.
  PushResult result = push({.theme = "Day"});
  EXPECT_EQ(result.lines, exported("rewritten"));
  EXPECT_EQ(read(theme_file("Night")), night);

  // In place, Night's file is refused, unless Day's colours equal Night's or it is Day's own.
  write(main(), "theme = Night\n");
  result = push({.theme = "Day", .ghostty_in_place = true});
  EXPECT_EQ(result.lines,
            Lines{"ghostty: refusing to write theme 'Day' into " + theme_file("Night") +
                  ": that is the theme file for 'Night', and a save must never cross two themes' "
                  "names - drop --ghostty-in-place to export 'Day' as its own theme file"});
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(read(theme_file("Night")), night);
  result = push({.theme = "Day", .ghostty_in_place = true}, "#000000");
  EXPECT_EQ(result.lines.front(), "ghostty: pushed to " + theme_file("Night"));
  result = push({.theme = "Night", .ghostty_in_place = true});
  EXPECT_EQ(result.lines.front(), "ghostty: pushed to " + theme_file("Night"));
  EXPECT_EQ(read(theme_file("Night")), expected_theme_file("#abcdef"));

  // Under a chain that overrides every colour it holds, Night's file is not written, so nothing
  // crosses; once it would take a colour the chain leaves to it, it is refused again.
  write(theme_file("Night"), night);
  const std::string mine = home.config() + "/ghostty/mine";
  write(main(), "theme = Night\nconfig-file = mine\n");
  write(mine, expected_theme_file("#111111"));
  result = push({.theme = "Day", .ghostty_in_place = true});
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.lines.front(), "ghostty: pushed to " + mine);
  EXPECT_EQ(read(mine), expected_theme_file("#abcdef"));
  EXPECT_EQ(read(theme_file("Night")), night);
  write(mine, "background = #111111\n");
  result = push({.theme = "Day", .ghostty_in_place = true});
  EXPECT_TRUE(result.failed);
  EXPECT_TRUE(result.lines.front().starts_with("ghostty: refusing to write theme 'Day' into " +
                                               theme_file("Night")));
  EXPECT_EQ(read(theme_file("Night")), night);
}

TEST_F(ExportTest, AnAbsoluteThemeFileIsNeverOverwritten) {
  const std::string night = (home.dir / "elsewhere/Night").string();
  write(night, SIX);
  write(main(), "theme = " + night + "\n");
  PushResult result = push({.theme = "Day"});
  EXPECT_EQ(result.lines, exported("rewritten"));
  EXPECT_EQ(read(night), SIX);

  write(main(), "theme = " + night + "\n");
  result = push({.theme = "Day", .ghostty_in_place = true});
  ASSERT_EQ(result.lines.size(), 1u);
  EXPECT_TRUE(result.lines[0].starts_with("ghostty: refusing to write theme 'Day' into " + night));
  EXPECT_EQ(read(night), SIX);
}

TEST_F(ExportTest, InlineColoursWithoutAThemeLineAreEditedInPlace) {
  write(main(), SIX);
  const PushResult result = push({.theme = "Day"});
  EXPECT_EQ(result.lines.front(), "ghostty: pushed to " + main());
  EXPECT_FALSE(fs::exists(themes()));
}

TEST_F(ExportTest, ExportFailures) {
  struct Case {
    const char* label;
    std::string theme;
    std::string config;
    std::function<void(const ExportTest&)> arrange;
    std::string line;
  } cases[] = {
      {"invalid theme name", "Day Night", SIX, [](const ExportTest&) {}, "invalid theme name"},
      {"themes directory is a file", "Day", SIX, [](const ExportTest& t) { write(t.themes(), ""); },
       "File exists"},
      {"exported path is a directory", "Day", SIX,
       [](const ExportTest& t) { write(t.theme_file("Day") + "/inside", ""); }, "Is a directory"},
  };
  for (const auto& c : cases) {
    fs::remove_all(home.config());
    write(main(), c.config);
    c.arrange(*this);
    const PushResult result = push({.theme = c.theme, .ghostty_native = true});
    EXPECT_EQ(result.lines, Lines{"ghostty: " + main() + ": " + c.line}) << c.label;
    EXPECT_TRUE(result.failed) << c.label;
    EXPECT_TRUE(result.pushed.empty()) << c.label;
    EXPECT_EQ(read(main()), c.config) << c.label;
    if (fs::is_directory(themes())) {
      for (const auto& entry : fs::directory_iterator(themes())) {
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << c.label;
      }
    }
  }
  // Without colours anywhere and no dangling name there is nothing to push.
  fs::remove_all(home.config());
  write(main(), "font-size = 12\n");
  const PushResult result = push({.theme = "Day", .ghostty_native = true});
  EXPECT_EQ(result.lines, Lines{"ghostty: no ghostty config with colours found"});
  EXPECT_TRUE(result.failed);
}

TEST_F(ExportTest, DanglingPointer) {
  write(theme_file("B"), "background = #000000\n");
  struct Case {
    std::string config;
    std::optional<std::string> name;
  } cases[] = {
      {"theme = light:A,dark:B\n", "A"},
      {"theme = light:B,dark:A\n", std::nullopt},
      {"theme = /nowhere/Night\n", "/nowhere/Night"},
      {"font-size = 12\n", std::nullopt},
  };
  for (const auto& c : cases) {
    write(main(), c.config);
    EXPECT_EQ(dangling_pointer(main(), home.lookup()), c.name) << c.config;
  }
}

}  // namespace
}  // namespace tintra::library::themes
