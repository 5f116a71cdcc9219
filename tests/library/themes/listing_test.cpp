#include "library/themes/listing.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/themes/file.hpp"
#include "library/themes/store.hpp"
#include "support/env_guard.hpp"
#include "support/library_home.hpp"

namespace tintra::library::themes {
namespace {

using testing::LibraryHome;
using Strings = std::vector<std::string>;

constexpr const char* NOW = "2026-01-01T00:00:00";

Strings listed_names(const LibraryHome& home) {
  Strings out;
  for (const ThemeEntry& entry : list_themes(home.lookup()))
    out.push_back(entry.name);
  return out;
}

TEST(ListThemes, OrderAndFilters) {
  LibraryHome home;
  for (const char* file : {"dark.toml", "Dark.toml", "a-b.toml", "a.toml", "a_b.toml", "ab.toml",
                           "notes.txt", "x.toml.bak", ".hidden.toml", ".toml", "y.TOML",
                           "bad name.toml", "caf\xC3\xA9.toml", "\xFF.toml"}) {
    home.dir.write(std::string("config/tintra/themes/") + file, "");
  }
  home.dir.write("config/tintra/themes/" + std::string(65, 'l') + ".toml", "");
  home.dir.write("config/tintra/themes/" + std::string(64, 'm') + ".toml", "");
  std::filesystem::create_directories(home.themes() + "/x.toml");
  std::filesystem::create_symlink(home.themes() + "/nowhere", home.themes() + "/gone.toml");
  std::filesystem::create_symlink(home.themes() + "/dark.toml", home.themes() + "/linked.toml");

  EXPECT_EQ(listed_names(home), (Strings{"Dark", "a-b", "a", "a_b", "ab", "dark", "linked",
                                         std::string(64, 'm'), "x"}));
  const auto entries = list_themes(home.lookup());
  EXPECT_EQ(entries.front().path, home.theme("Dark"));
}

TEST(ListThemes, ModificationTime) {
  LibraryHome home;
  const auto path = home.dir.write("config/tintra/themes/t.toml", "");
  const timespec times[2] = {{1700000000, 250000000}, {1700000000, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const auto entries = list_themes(home.lookup());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_DOUBLE_EQ(entries[0].mtime, 1700000000.25);
}

TEST(ListThemes, AbsentOrUnusableDirectoryIsEmpty) {
  LibraryHome home;
  EXPECT_TRUE(list_themes(home.lookup()).empty());
  home.dir.write("config/tintra/themes", "a file");
  EXPECT_TRUE(list_themes(home.lookup()).empty());
}

TEST(CreateTheme, ClashRules) {
  struct Case {
    Strings existing;
    const char* name;
    bool force;
    std::optional<std::string> message;
  } cases[] = {
      {{"DARK.toml"}, "dark", false, "theme dark already exists (--force replaces it)"},
      {{"dark.toml"}, "Dark", false, "theme Dark already exists (--force replaces it)"},
      {{"Dark.Toml"}, "dark", false, std::nullopt},
      {{"dark.toml.bak", "dark"}, "dark", false, std::nullopt},
      {{"da rk.toml"}, "da", false, std::nullopt},
      {{"\xE2\x84\xAA"
        "ate.toml"},
       "kate",
       false,  // Kelvin sign lowers to "k"
       "theme kate already exists (--force replaces it)"},
      {{"a b.toml"}, "x y", false, "invalid theme name"},
  };
  for (const auto& c : cases) {
    LibraryHome home;
    for (const auto& file : c.existing)
      home.dir.write("config/tintra/themes/" + file, "keep");
    const auto made = create_with(c.name, {}, std::nullopt, c.force, NOW, home.lookup());
    if (c.message) {
      EXPECT_EQ(made, std::unexpected(*c.message)) << c.name;
      EXPECT_FALSE(std::filesystem::exists(home.theme(c.name))) << c.name;
    } else {
      EXPECT_EQ(made, home.theme(c.name)) << c.name;
    }
    for (const auto& file : c.existing) {
      EXPECT_EQ(testing::read_file(home.themes() + "/" + file), "keep") << c.name;
    }
  }
}

TEST(CreateTheme, ForceKeepsCreationStampAndSource) {
  LibraryHome home;
  ASSERT_TRUE(create_with("dark", {}, "kitty:a", false, "t1", home.lookup()).has_value());
  EXPECT_FALSE(create_with("dark", {}, std::nullopt, false, "t2", home.lookup()).has_value());
  const auto replaced =
      create_with("dark", {{"palette-0", "#111111"}}, std::nullopt, true, "t3", home.lookup());
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(testing::read_file(*replaced),
            theme_text("dark", {{"palette-0", "#111111"}}, "t1", "t3", "kitty:a"));
}

// The theme that clashed is the one replaced, whatever the letter case of its file: one file
// remains, under the name given, with the old creation stamp, and a state file that named the
// old theme names the surviving one. A state file naming another theme is left alone.
TEST(CreateTheme, ForceReplacesTheClashingThemeInAnyLetterCase) {
  for (const char* current : {"mygh", "other"}) {
    SCOPED_TRACE(current);
    LibraryHome home;
    ASSERT_TRUE(create_with("mygh", {}, "kitty:a", false, "t1", home.lookup()).has_value());
    ASSERT_TRUE(set_current(current, home.lookup()).has_value());
    const auto replaced =
        create_with("MyGh", {{"palette-0", "#111111"}}, std::nullopt, true, "t2", home.lookup());
    ASSERT_EQ(replaced, home.theme("MyGh"));
    EXPECT_EQ(listed_names(home), Strings{"MyGh"});
    EXPECT_EQ(testing::read_file(*replaced),
              theme_text("MyGh", {{"palette-0", "#111111"}}, "t1", "t2", "kitty:a"));
    EXPECT_EQ(library::themes::current(home.lookup()),
              std::string(current) == "mygh" ? "MyGh" : current);
  }
}

TEST(CreateTheme, ThemesDirectoryCannotBeMade) {
  LibraryHome home;
  home.dir.write("config/tintra", "a file");
  EXPECT_EQ(create_with("dark", {}, std::nullopt, false, NOW, home.lookup()),
            std::unexpected(std::string("Not a directory")));
}

TEST(TimeStamp, LocalTime) {
  // The C library's clock reads TZ from the process itself; no lookup can stand in for it.
  testing::EnvGuard env({"TZ"});
  struct Case {
    const char* tz;
    std::time_t when;
    const char* expected;
  } cases[] = {
      {"UTC0", 1772874303, "2026-03-07T09:05:03"},
      {"CET-1", 1772874303, "2026-03-07T10:05:03"},
      {"UTC0", 0, "1970-01-01T00:00:00"},
      {"UTC0", 1767225599, "2025-12-31T23:59:59"},
  };
  for (const auto& c : cases) {
    env.set("TZ", c.tz);
    EXPECT_EQ(stamp_of(c.when), c.expected) << c.tz << " " << c.when;
  }
  EXPECT_EQ(system_now().size(), 19u);
}

}  // namespace
}  // namespace tintra::library::themes
