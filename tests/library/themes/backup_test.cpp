// Backups of directly edited configuration files: placed where the configuration never reads them.
#include "library/themes/backup.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "library/detect/configuration.hpp"
#include "support/library_home.hpp"

namespace tintra::library::themes {
namespace {

namespace fs = std::filesystem;

class Backups : public ::testing::Test {
 protected:
  std::string kitty_dir() const { return home.config() + "/kitty"; }
  std::string kitty() const { return kitty_dir() + "/kitty.conf"; }
  std::string x_conf() const { return kitty_dir() + "/over/x.conf"; }
  void write(const std::string& path, const std::string& bytes) const {
    home.dir.write(fs::relative(path, home.dir.path()).string(), bytes);
  }
  std::expected<std::string, std::string> back_up_x() const {
    return back_up("kitty", x_conf(), kitty(), x_conf(), home.lookup());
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
  EXPECT_EQ(back_up("kitty", x_conf(), kitty(), beside, home.lookup()),
            std::unexpected(beside + " is a backup itself"));
  EXPECT_FALSE(fs::exists(beside + ".tintra.bak"));
}

}  // namespace
}  // namespace tintra::library::themes
