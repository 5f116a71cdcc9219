#include "library/themes/overrides.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/tempdir.hpp"

namespace tintra::library::themes {
namespace {

using testing::TempDir;

TEST(ClearGhosttyOverrides, RemovesColourLinesAndKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::size_t removed;
  } cases[] = {
      {"final line feed kept", "theme = Day\n# mine\nbackground = #101014\npalette = 0=#000000\n",
       "theme = Day\n# mine\n", 2},
      {"CRLF ends kept", "font-size = 12\r\nforeground = #eeeeee\r\n\r\ntheme = Day\r\n",
       "font-size = 12\r\n\r\ntheme = Day\r\n", 1},
      {"invalid UTF-8 kept as bytes", "title = \xff\xfe\ncursor-color = #123456\n",
       "title = \xff\xfe\n", 1},
      {"last colour line without a line end", "theme = Day\nselection-foreground = #000000",
       "theme = Day", 1},
      {"only colour lines", "palette = 1=#ff0000\nbackground = #000000\n", "", 2},
      {"quoted colour lines", "background = \"#000000\"\r\nfont-size = 12\r\n",
       "font-size = 12\r\n", 1},
      {"a byte order mark stays before the first line",
       "\xEF\xBB\xBF"
       "background = #000000\npalette = 1=#ff0000\nfont-size = 12\n",
       "\xEF\xBB\xBF"
       "font-size = 12\n",
       2},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.write("config", c.before).string();
    EXPECT_EQ(clear_ghostty_overrides(path), c.removed) << c.name;
    EXPECT_EQ(testing::read_file(path), c.after) << c.name;
  }
}

TEST(ClearGhosttyOverrides, NothingToRemoveWritesNothing) {
  TempDir dir;
  const std::string path = dir.write("config", "theme = Day\n# background = #101014\n").string();
  // A modification time in the past shows whether the file was written.
  const auto past = std::filesystem::file_time_type(std::chrono::hours(24 * 365));
  std::filesystem::last_write_time(path, past);
  EXPECT_EQ(clear_ghostty_overrides(path), 0u);
  EXPECT_EQ(std::filesystem::last_write_time(path), past);
  EXPECT_EQ(clear_ghostty_overrides(std::nullopt), 0u);
  const std::string missing = (dir / "missing").string();
  EXPECT_EQ(clear_ghostty_overrides(missing), 0u);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace tintra::library::themes
