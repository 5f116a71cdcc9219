#include "library/themes/names.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_env.hpp"

namespace tintra::library::themes {
namespace {

TEST(ThemeNames, Rule) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"a", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"9lives", true},
      {"dark-", true},
      {"dark_", true},
      {"Dark_Mode-2", true},
      {"-dark", false},
      {"_dark", false},
      {"dark.toml", false},
      {"da rk", false},
      {"da/rk", false},
      {"caf\xC3\xA9", false},
      {"..", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(valid_name(c.name), c.valid) << c.name;
}

TEST(ThemeNames, LibraryPaths) {
  testing::EnvTable env;
  env.set("HOME", "/h");
  env.unset("XDG_CONFIG_HOME");
  EXPECT_EQ(themes_dir(env.with()), "/h/.config/tintra/themes");
  EXPECT_EQ(state_path(env.with()), "/h/.config/tintra/state.toml");
  EXPECT_EQ(theme_path("Dark", env.with()), "/h/.config/tintra/themes/Dark.toml");
  EXPECT_EQ(theme_path("a b", env.with()), std::unexpected(std::string(INVALID_NAME)));
  EXPECT_EQ(INVALID_NAME, "invalid theme name");

  env.set("XDG_CONFIG_HOME", "/x/");
  EXPECT_EQ(theme_path("dark", env.with()), "/x/tintra/themes/dark.toml");
}

}  // namespace
}  // namespace tintra::library::themes
