// Backups of directly edited configuration files: placed where the configuration never reads them.
#include "library/themes/backup.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "library/detect/configuration.hpp"
#include "support/fenced_dir.hpp"
#include "support/library_home.hpp"

namespace tintra::library::themes {
namespace {

namespace fs = std::filesystem;

// Where a backup went, or why none was taken.
std::expected<std::string, std::string> placed(const std::expected<Backup, std::string>& backup) {
  if (!backup) return std::unexpected(backup.error());
  return backup->path;
}

class Backups : public ::testing::Test {
 protected:
  std::string kitty_dir() const { return home.config() + "/kitty"; }
  std::string kitty() const { return kitty_dir() + "/kitty.conf"; }
  std::string x_conf() const { return kitty_dir() + "/over/x.conf"; }
  void write(const std::string& path, const std::string& bytes) const {
    home.dir.write(fs::relative(path, home.dir.path()).string(), bytes);
  }
  std::expected<std::string, std::string> back_up_x() const {
    return placed(back_up("kitty", x_conf(), kitty(), x_conf(), home.lookup()));
  }

  testing::LibraryHome home;
};

// Beside the file where the configuration does not read that name; else under the library, at
// the file's whole path, with nothing left beside it.
TEST_F(Backups, GoWhereTheConfigurationNeverReadsThem) {
  struct Case {
    const char* name;
    std::string kitty;
    bool beside;
  } cases[] = {
      {"an include names the file", "include over/x.conf\n", true},
      {"a pattern that takes .conf files only", "globinclude over/*.conf\n", true},
      {"a pattern that takes every file", "globinclude over/*\n", false},
      {"an include names the backup itself",
       "include over/x.conf\ninclude over/x.conf.tintra.bak\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home.config());
    write(kitty(), c.kitty);
    write(x_conf(), "background #101010\n");
    ::chmod(x_conf().c_str(), 0600);
    const std::string beside = x_conf() + ".tintra.bak";
    const std::string kept = home.config() + "/tintra/backups" + x_conf() + ".tintra.bak";
    EXPECT_EQ(backup_in_library(x_conf(), home.lookup()), kept);
    const auto backup = back_up_x();
    ASSERT_TRUE(backup.has_value()) << backup.error();
    EXPECT_EQ(*backup, c.beside ? beside : kept);
    EXPECT_EQ(testing::read_file(*backup), "background #101010\n");
    EXPECT_EQ(fs::status(*backup).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::exists(beside), c.beside) << "nothing the configuration reads is left beside";
    EXPECT_FALSE(chain_reads("kitty", x_conf(), kitty(), *backup, home.lookup()));
    EXPECT_EQ(detect::configuration_colours("kitty", x_conf(), kitty(), home.lookup()),
              (core::SlotMap{{"background", "#101010"}}));
  }
}

// A backup the configuration already reads (left by an older session) is configuration now: it is
// neither replaced by a new backup nor backed up itself.
TEST_F(Backups, ABackupTheConfigurationReadsIsNeverReplacedNorCopied) {
  write(kitty(), "globinclude over/*\n");
  write(x_conf(), "background #101010\n");
  const std::string beside = x_conf() + ".tintra.bak";
  write(beside, "background #202020\n");
  ASSERT_TRUE(chain_reads("kitty", x_conf(), kitty(), beside, home.lookup()));

  EXPECT_EQ(back_up_x(), home.config() + "/tintra/backups" + x_conf() + ".tintra.bak");
  EXPECT_EQ(testing::read_file(beside), "background #202020\n");

  EXPECT_TRUE(is_backup(beside));
  EXPECT_EQ(placed(back_up("kitty", x_conf(), kitty(), beside, home.lookup())),
            std::unexpected(beside + " is a backup itself"));
  EXPECT_FALSE(fs::exists(beside + ".tintra.bak"));
}

// A place that cannot take the copy is passed over for the next; with none left there is no
// backup, and the reason names each place's failure.
TEST_F(Backups, APlaceThatFailsGivesWayToTheNextOrNamesWhyNoneCould) {
  const testing::SystemDir system;
  const std::string long_name = kitty_dir() + "/" + std::string(240, 'k') + ".conf";
  const auto kept_of = [&](const std::string& path) {
    return backup_in_library(path, home.lookup());
  };
  const auto dir_of = [](const std::string& path) { return fs::path(path).parent_path().string(); };
  struct Case {
    const char* name;
    std::string path;
    bool backups_in_fence;
    std::function<std::expected<std::string, std::string>(const std::string&)> expected;
  } cases[] = {
      {"a directory beside the file", kitty(), false,
       [&](const std::string& path) { return kept_of(path); }},
      {"a name of 245 bytes, too long for the suffix at either place", long_name, false,
       [&](const std::string& path) -> std::expected<std::string, std::string> {
         return std::unexpected(backup_beside(path) + ": File name too long; " + kept_of(path) +
                                ": File name too long");
       }},
      {"a directory beside the file and the backups linked into the fence", kitty(), true,
       [&](const std::string& path) -> std::expected<std::string, std::string> {
         return std::unexpected(backup_beside(path) + ": Is a directory; " +
                                "refusing to write system path: " + dir_of(kept_of(path)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home.config());
    write(c.path, "background #101010\n");
    if (c.path == kitty()) fs::create_directories(backup_beside(c.path));
    if (c.backups_in_fence) {
      fs::create_directories(home.config() + "/tintra");
      fs::create_symlink(system.path(), home.config() + "/tintra/backups");
    }
    EXPECT_EQ(placed(back_up("kitty", c.path, c.path, c.path, home.lookup())), c.expected(c.path));
    EXPECT_EQ(testing::read_file(c.path), "background #101010\n");
    EXPECT_TRUE(fs::is_empty(system.path())) << "nothing is ever made in the fence";
  }
}

// Two paths that fold by name to the same text, one of them through a link, lead to two files:
// each keeps a backup of its own in the library.
TEST_F(Backups, TheLibraryPlaceIsNamedAfterTheFileThePathLeadsTo) {
  const fs::path elsewhere = home.dir / "elsewhere";
  fs::create_directories(elsewhere / "sub");
  write(kitty(), "background #111111\n");
  home.dir.write("elsewhere/kitty.conf", "background #222222\n");
  fs::create_symlink(elsewhere / "sub", kitty_dir() + "/link");
  const std::string through_link = kitty_dir() + "/link/../kitty.conf";
  for (const std::string& path : {kitty(), through_link})
    fs::create_directories(backup_beside(path));

  const auto first = placed(back_up("kitty", kitty(), kitty(), kitty(), home.lookup()));
  const auto second =
      placed(back_up("kitty", through_link, through_link, through_link, home.lookup()));

  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(*second, home.config() + "/tintra/backups" +
                         fs::canonical(elsewhere / "kitty.conf").string() + ".tintra.bak");
  EXPECT_NE(*first, *second);
  EXPECT_EQ(testing::read_file(*first), "background #111111\n");
  EXPECT_EQ(testing::read_file(*second), "background #222222\n");
}

}  // namespace
}  // namespace tintra::library::themes
