#include "library/providers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/tempdir.hpp"

namespace tintra::library::providers {
namespace {

using testing::TempDir;
using Themes = std::vector<std::pair<std::string, std::string>>;

constexpr const char* KITTY_COLOURS = "background #101014\n";
const std::string UNKNOWN = "unknown provider '{}' (choose from ghostty, kitty, alacritty)";

std::string unknown(const std::string& name) {
  std::string out = UNKNOWN;
  return out.replace(out.find("{}"), 2, name);
}

TEST(Providers, KnownByExactName) {
  ASSERT_TRUE(known("kitty").has_value());
  EXPECT_EQ(known("kitty")->format, "kitty");
  for (const std::string name : {"Kitty", "wezterm", ""}) {
    EXPECT_EQ(known(name), std::unexpected(unknown(name))) << name;
  }
  const std::vector<std::string> dirs;
  EXPECT_EQ(list_themes("wezterm", dirs), std::unexpected(unknown("wezterm")));
}

TEST(Providers, DisplayNames) {
  struct Case {
    const char* provider;
    const char* file;
    std::optional<std::string> name;
  } cases[] = {
      {"kitty", "Dracula.conf", "Dracula"},
      {"kitty", "Nord.CONF", "Nord"},
      {"kitty", ".conf", std::nullopt},
      {"kitty", ".hidden.conf", std::nullopt},
      {"kitty", "README", std::nullopt},
      {"kitty", "x.conf.bak", std::nullopt},
      {"kitty", "Ünï.Conf", "Ünï"},
      {"alacritty", "x.toml", "x"},
      {"alacritty", "x.yml", "x"},
      {"alacritty", "x.YAML", "x"},
      {"alacritty", "x.json", std::nullopt},
      {"ghostty", "Dracula", "Dracula"},
      {"ghostty", "Solarized Dark", "Solarized Dark"},
      {"ghostty", "Dracula.bak", std::nullopt},
      {"ghostty", ".hidden", std::nullopt},
      {"ghostty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(display_name(*known(c.provider), c.file), c.name) << c.provider << " " << c.file;
  }
}

TEST(Providers, LaterDirectoriesAndLaterFilesWin) {
  TempDir a;
  TempDir b;
  a.write("Nord.conf", KITTY_COLOURS);
  b.write("Nord.conf", KITTY_COLOURS);
  const std::vector<std::string> dirs = {a.str(), (a / "missing").string(), b.str()};
  const auto kitty = list_themes("kitty", dirs);
  ASSERT_TRUE(kitty.has_value());
  EXPECT_EQ(kitty->themes, (Themes{{"Nord", (b / "Nord.conf").string()}}));

  TempDir c;
  // Every Alacritty theme file is read by the TOML scanner, whatever its extension.
  const std::string alacritty = "[colors.primary]\nbackground = \"#101014\"\n";
  c.write("x.toml", alacritty);
  c.write("x.yml", alacritty);
  const std::vector<std::string> one = {c.str()};
  EXPECT_EQ(list_themes("alacritty", one)->themes, (Themes{{"x", (c / "x.yml").string()}}));
}

TEST(Providers, SortedByLowerCasedNameAndSkippedFilesWarned) {
  TempDir dir;
  for (const char* name : {"beta.conf", "Alpha.conf", "alpha2.conf"})
    dir.write(name, KITTY_COLOURS);
  dir.write("empty.conf", "font_size 12\n");
  dir.write("notes.txt", KITTY_COLOURS);
  std::filesystem::create_directories(dir / "folder.conf");
  const std::vector<std::string> dirs = {dir.str()};
  const auto listing = list_themes("kitty", dirs);
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(listing->themes, (Themes{{"Alpha", (dir / "Alpha.conf").string()},
                                     {"alpha2", (dir / "alpha2.conf").string()},
                                     {"beta", (dir / "beta.conf").string()}}));
  EXPECT_EQ(listing->warnings, std::vector<std::string>{(dir / "empty.conf").string() +
                                                        ": no colours found, skipped"});
}

TEST(Providers, GhosttyThemeFilesAreReadAsGhosttyConfigurations) {
  TempDir dir;
  dir.write("Night", "palette = 0=#000000\nbackground = #101014\n");
  dir.write("Night.bak", "background = #101014\n");
  const std::vector<std::string> dirs = {dir.str()};
  EXPECT_EQ(list_themes("ghostty", dirs)->themes, (Themes{{"Night", (dir / "Night").string()}}));
}

}  // namespace
}  // namespace tintra::library::providers
