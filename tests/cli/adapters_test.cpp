// The library adapters of an edit session on a temporary library and temporary theme
// directories of the terminals.
#include "cli/adapters.hpp"

#include <gtest/gtest.h>

#include "cli/session_support.hpp"
#include "library/bundled.hpp"

namespace tintra::testing {
namespace {

using Lines = std::vector<std::string>;
using editor::seams::ImportEntry;
namespace fs = std::filesystem;

const std::string NAME_RULE = " (letters, digits, - and _, 64 max)";

class Adapters : public ::testing::Test {
 protected:
  std::string state() const { return home.config() + "/tintra/state.toml"; }

  SessionHome home;
  cli::SharedRecords records = std::make_shared<cli::SessionRecords>();
  cli::CliLibrary library{records, home.lookup()};
  cli::CliImportLibrary imports{records, home.lookup()};
};

TEST_F(Adapters, ProviderDirectoriesInRisingPrecedence) {
  home.env.set("GHOSTTY_RESOURCES_DIR", "/opt/ghostty");
  const std::string conf = home.config();
  struct Case {
    std::string format;
    Lines dirs;
  } cases[] = {
      {"ghostty", {"/opt/ghostty/themes", conf + "/ghostty/themes"}},
      {"kitty", {conf + "/kitty/themes", conf + "/kitty/kitty-themes/themes"}},
      {"alacritty", {conf + "/alacritty/themes"}},
      {"wezterm", {}},
      {"Kitty", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cli::provider_dirs(c.format, home.lookup()), c.dirs) << c.format;
}

TEST_F(Adapters, NamesListValidThemeFilesInFileNameOrder) {
  EXPECT_EQ(library.names(), Lines{}) << "no themes directory";
  for (const char* file : {"b.toml", "a.toml", "a-b.toml", "bad name.toml", "c.txt"})
    home.write(home.themes() + "/" + file, "");
  EXPECT_EQ(library.names(), (Lines{"a-b", "a", "b"}));
}

TEST_F(Adapters, LoadingAdoptsTheThemeAndLogsWhatTheLoaderSaid) {
  home.add_theme("dusk", dusk());
  home.write(home.theme("odd"), "[colors]\nbackground = \"nope\"\n");
  home.write(state(), "current = \"dusk\"\n");

  EXPECT_EQ(library.load("gone"), std::nullopt);
  EXPECT_EQ(records->library_log, Lines{"no such theme: gone"});
  EXPECT_EQ(home.read(state()), "current = \"dusk\"\n");

  records->library_log.clear();
  const auto odd = library.load("odd");
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->slots, cli::to_slots({}));
  EXPECT_EQ(odd->path, home.theme("odd"));
  EXPECT_EQ(home.read(state()), "current = \"odd\"\n");
  ASSERT_EQ(records->library_log.size(), 2u);
  EXPECT_EQ(records->library_log[0], "odd: background = 'nope' is not a colour - ignored");

  records->library_log.clear();
  fs::remove(state());
  fs::create_directories(state());
  const auto adopted = library.load("dusk");
  ASSERT_TRUE(adopted.has_value()) << "adopted even when it cannot be made current";
  EXPECT_EQ(adopted->slots, cli::to_slots(dusk()));
  ASSERT_EQ(records->library_log.size(), 1u);
  EXPECT_TRUE(records->library_log[0].starts_with("cannot write state: "));
}

TEST_F(Adapters, CreatingRefusesBadNamesAndClashesWithTheNameRule) {
  home.add_theme("dusk", dusk());
  const std::string before = home.read(home.theme("dusk"));
  EXPECT_EQ(library.create("two words", cli::to_slots({}), false),
            std::unexpected("invalid theme name" + NAME_RULE));
  EXPECT_EQ(library.create("Dusk", cli::to_slots({}), false),
            std::unexpected("theme Dusk already exists (--force replaces it)" + NAME_RULE));
  EXPECT_FALSE(home.exists(home.theme("Dusk")));
  EXPECT_EQ(home.read(home.theme("dusk")), before);
  EXPECT_EQ(records->library_log, Lines{});
  EXPECT_FALSE(home.exists(state()));

  EXPECT_EQ(library.create("Dusk", cli::to_slots(dusk()), true), home.theme("Dusk"));
  EXPECT_EQ(home.read(state()), "current = \"Dusk\"\n");
  const std::string text = home.read(home.theme("Dusk"));
  EXPECT_EQ(text, theme_file_like(text, "Dusk", std::nullopt, dusk()));
}

TEST_F(Adapters, CreationFailuresGoToTheLog) {
  home.write(home.config() + "/tintra/themes", "a file in the way");
  EXPECT_EQ(library.create("new", cli::to_slots({}), false),
            std::unexpected(std::string("could not create new")));
  EXPECT_EQ(records->library_log, Lines{"could not create new: File exists"});

  records->library_log.clear();
  fs::remove(home.config() + "/tintra/themes");
  fs::create_directories(state());
  EXPECT_EQ(library.create("new", cli::to_slots({}), false), home.theme("new"));
  ASSERT_EQ(records->library_log.size(), 1u);
  EXPECT_TRUE(
      records->library_log[0].starts_with("created new but the state file could not be written: "));
}

TEST_F(Adapters, TheBuiltInThemesAsAnImportSource) {
  EXPECT_EQ(imports.entries("bundled"),
            (std::vector<ImportEntry>{{"plain-light", "bundled:plain-light"},
                                      {"plain-dark", "bundled:plain-dark"},
                                      {"nightspice", "bundled:nightspice"}}));
  const auto dark = cli::to_slots(*library::bundled::read("plain-dark"));
  EXPECT_EQ(imports.read("bundled", "bundled:plain-dark"), dark);
  EXPECT_EQ(imports.read("bundled", "plain-dark"), dark);
  EXPECT_EQ(imports.read("bundled", "bundled:nope"), std::nullopt);
  EXPECT_EQ(imports.read("bundled", "bundled:"), std::nullopt);
}

TEST_F(Adapters, TerminalThemeFilesAsImportSources) {
  const std::string dir = home.config() + "/kitty/themes/";
  const std::string nice = home.write(dir + "Nice.conf", "background #112233\ncolor16 #000000\n");
  const std::string empty = home.write(dir + "Empty.conf", "font_size 3\n");
  const std::string skipped = empty + ": no colours found, skipped";
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(imports.entries("kitty"), (std::vector<ImportEntry>{{"Nice", nice}}));
  EXPECT_EQ(records->library_log, Lines{skipped}) << "once per session";
  EXPECT_EQ(imports.entries("wezterm"), std::vector<ImportEntry>{});
  EXPECT_EQ(imports.entries("ghostty"), std::vector<ImportEntry>{});
  EXPECT_EQ(records->library_log, Lines{skipped});

  EXPECT_EQ(imports.read("kitty", nice), cli::to_slots({{"background", "#112233"}}));
  EXPECT_EQ(imports.read("kitty", empty), std::nullopt);
  EXPECT_EQ(imports.read("kitty", dir + "Gone.conf"), std::nullopt);
  EXPECT_EQ(imports.read("wezterm", nice), std::nullopt);

  for (const auto& [source, format] :
       std::vector<std::pair<std::string, std::string>>{{"bundled", "bundled"},
                                                        {"kitty", "kitty"},
                                                        {"alacritty", "alacritty"},
                                                        {"wezterm", "wezterm"}})
    EXPECT_EQ(imports.format_of(source), format) << source;
}

}  // namespace
}  // namespace tintra::testing
