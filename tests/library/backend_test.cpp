#include "library/backend.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tempdir.hpp"

namespace tintra::library::backend {
namespace {

using testing::read_file;
using testing::TempDir;
using Names = std::vector<std::string>;

// Sets a file's modification time an hour back, so that any write shows.
std::filesystem::file_time_type age(const std::filesystem::path& file) {
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(file, old);
  return old;
}

TEST(RealBackend, WriteSplicesValuesAndKeepsForeignBytes) {
  TempDir dir;
  const std::string latin1 = "# caf\xe9 \xff\r\n";
  const auto file = dir.write("kitty.conf", latin1 + "background #111111\r\nfont_size 12\n");
  ASSERT_TRUE(RealBackend::write("kitty", file.string(), {{"background", "#222222"}}));
  EXPECT_EQ(read_file(file), latin1 + "background #222222\r\nfont_size 12\n");
}

TEST(RealBackend, WriteLeavesAnUnchangedFileAlone) {
  TempDir dir;
  const auto file = dir.write("config", "background = #222222\npalette = 16=#123456\n");
  const auto old = age(file);
  ASSERT_TRUE(RealBackend::write("ghostty", file.string(),
                                 {{"background", "#222222"}, {"palette-16", "#000000"}}));
  EXPECT_EQ(std::filesystem::last_write_time(file), old);
}

TEST(RealBackend, WriteFailures) {
  TempDir dir;
  const auto missing = RealBackend::write("kitty", (dir / "none.conf").string(), {});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir / "none.conf"));
  const auto unknown = RealBackend::write("Kitty", (dir / "none.conf").string(), {});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().kind, std::errc::invalid_argument);
  EXPECT_EQ(unknown.error().message,
            "unknown format 'Kitty' (choose from ghostty, kitty, alacritty)");
}

TEST(RealBackend, ReadIsEmptyForUnknownFormatsAndNonFiles) {
  TempDir dir;
  const auto file = dir.write("kitty.conf", "color16 #101010\nbackground #000000\n");
  EXPECT_EQ(RealBackend::read("kitty", file.string()),
            (core::SlotMap{{"background", "#000000"}, {"palette-16", "#101010"}}));
  EXPECT_TRUE(RealBackend::read("foot", file.string()).empty());
  EXPECT_TRUE(RealBackend::read("kitty", dir.str()).empty());
  EXPECT_TRUE(RealBackend::read("kitty", (dir / "none").string()).empty());
}

TEST(RealBackend, InsertMissingReportsGainedSlotsInSlotOrder) {
  TempDir dir;
  std::string all_but;
  for (int i = 0; i < 16; ++i) {
    if (i != 3) all_but += "palette = " + std::to_string(i) + "=#000000\n";
  }
  for (const char* key : {"foreground", "cursor-color", "cursor-text", "selection-background",
                          "selection-foreground"})
    all_but += std::string(key) + " = #000000\n";
  const auto ghostty = dir.write("config", all_but);
  EXPECT_EQ(RealBackend::insert_missing("ghostty", ghostty.string(), {{"palette-3", "#333333"}}),
            (Names{"palette-3", "background"}));
  EXPECT_NE(read_file(ghostty).find("palette = 3=#333333"), std::string::npos);

  std::string kitty_all;
  for (int i = 0; i < 16; ++i)
    kitty_all += "color" + std::to_string(i) + " #000000\n";
  for (const char* key :
       {"background", "foreground", "cursor", "selection_background", "selection_foreground"})
    kitty_all += std::string(key) + " #000000\n";
  const auto kitty = dir.write("kitty.conf", kitty_all);
  const auto old = age(kitty);
  EXPECT_EQ(RealBackend::insert_missing("kitty", kitty.string(), {}), Names{});
  EXPECT_EQ(std::filesystem::last_write_time(kitty), old);
  EXPECT_EQ(RealBackend::insert_missing("foot", kitty.string(), {}), Names{});
  EXPECT_FALSE(RealBackend::insert_missing("kitty", (dir / "none").string(), {}).has_value());
}

TEST(RealBackend, TablesOfKnownFormatsOnly) {
  EXPECT_EQ(RealBackend::default_paths("kitty").front(), "~/.config/kitty/kitty.conf");
  EXPECT_TRUE(RealBackend::default_paths("foot").empty());
  EXPECT_EQ(RealBackend::env_table("kitty").size(), 2u);
  EXPECT_TRUE(RealBackend::env_table("ghostty").empty());
  EXPECT_TRUE(RealBackend::env_table("foot").empty());
}

}  // namespace
}  // namespace tintra::library::backend
