#include "library/detect/ghostty_theme.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_env.hpp"
#include "support/fenced_dir.hpp"
#include "support/tempdir.hpp"

namespace tintra::library::detect {
namespace {

using testing::EnvTable;
using testing::fake_env;
using testing::read_file;
using testing::TempDir;
using Names = std::vector<std::string>;

TEST(GhosttyThemeNames, Table) {
  TempDir dir;
  struct Case {
    const char* text;
    Names expected;
  } cases[] = {
      {"theme = Day\n", {"Day"}},
      {"theme = \"Day Night\"\n", {"Day Night"}},
      {"theme = a,b\n", {"a,b"}},
      {"theme = light:Day,dark:Night\r\n", {"Day", "Night"}},
      {"theme = dark: Night,light:Day\n", {"Night", "Day"}},
      {"theme = light:Day,Night\n", {"Day", "Night"}},
      {"theme = light:,dark:\n", {}},
      {"theme = Light:Day\n", {"Light:Day"}},
      {"theme = One\ntheme = Two # later wins\n", {"Two"}},
      {"theme = One\ntheme =\n", {}},
      {"# theme = Day\nthemes = Day\ntheme-x = Day\n", {}},
      {"\xEF\xBB\xBFtheme = Day\n", {"Day"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    dir.write("config", c.text);
    EXPECT_EQ(ghostty_theme_names((dir / "config").string()), c.expected) << c.text;
  }
  EXPECT_TRUE(ghostty_theme_names((dir / "missing").string()).empty());
}

TEST(SplitThemeValue, Table) {
  EXPECT_EQ(split_theme_value("light:Day, dark:Night"), (Names{"Day", "Night"}));
  EXPECT_EQ(split_theme_value(" dark: Night,light:Day,, "), (Names{"Night", "Day"}));
  EXPECT_EQ(split_theme_value("light:dark:X"), (Names{"dark:X"}));
}

class GhosttyThemeFile : public ::testing::Test {
 protected:
  // The resources lie in a tree that every class may search, as "/usr/share" is, so that a copy
  // keeps its shipped theme's bits.
  GhosttyThemeFile() {
    env_.set("XDG_CONFIG_HOME", (dir_ / "home").string());
    ::chmod(dir_.path().c_str(), 0755);
  }

  std::optional<std::string> resolve(const std::string& config_text) {
    dir_.write("home/ghostty/config", config_text);
    return ghostty_theme_file((dir_ / "home/ghostty/config").string(),
                              env_.with({{"GHOSTTY_RESOURCES_DIR", (dir_ / "res").string()}}));
  }
  std::string path(const std::string& rel) const { return (dir_ / rel).string(); }

  TempDir dir_;
  EnvTable env_;
};

TEST_F(GhosttyThemeFile, UserCopyWinsAndNothingIsCopied) {
  dir_.write("home/ghostty/themes/Both", "user");
  dir_.write("res/themes/Both", "shipped");
  EXPECT_EQ(resolve("theme = Both\n"), path("home/ghostty/themes/Both"));
  EXPECT_EQ(read_file(path("home/ghostty/themes/Both")), "user");
}

TEST_F(GhosttyThemeFile, ShippedThemeIsCopiedWithItsMode) {
  const auto shipped = dir_.write("res/themes/Night", "background = #000000\n");
  ASSERT_EQ(::chmod(shipped.c_str(), 0640), 0);
  EXPECT_EQ(resolve("theme = Night\n"), path("home/ghostty/themes/Night"));
  EXPECT_EQ(read_file(path("home/ghostty/themes/Night")), "background = #000000\n");
  struct stat st {};
  ASSERT_EQ(::stat(path("home/ghostty/themes/Night").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// With another user's resources directory, root's copy of a shipped set-user-ID file would be a
// root-owned program of that user's choosing; the copy keeps its other bits only. A themes
// directory that leads into the fence gets no copy at all: the shipped file is read in place.
TEST_F(GhosttyThemeFile, AShippedCopyIsNeverASetIdFileOfAnotherOwnerNorInTheFence) {
  const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  if (nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody to own the shipped theme";
  const auto shipped = dir_.write("res/themes/evil", "background = #000000\n");
  ASSERT_EQ(::chown(shipped.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::chmod(shipped.c_str(), 06755), 0);
  EXPECT_EQ(resolve("theme = evil\n"), path("home/ghostty/themes/evil"));
  struct stat st {};
  ASSERT_EQ(::stat(path("home/ghostty/themes/evil").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(st.st_uid, ::geteuid());

  const testing::SystemDir system;
  std::filesystem::remove_all(path("home/ghostty/themes"));
  std::filesystem::create_directory_symlink(system.path(), path("home/ghostty/themes"));
  EXPECT_EQ(resolve("theme = evil\n"), shipped.string());
  EXPECT_TRUE(std::filesystem::is_empty(system.path()));
}

// A shipped theme that cannot be copied is read where it lies and never written there; the
// reason is kept once for the command to say, however often the theme line is followed.
TEST_F(GhosttyThemeFile, AShippedThemeThatCannotBeCopiedIsReadInPlace) {
  const std::string shipped = dir_.write("res/themes/Night", "background = #000000\n").string();
  dir_.write("home/ghostty/themes", "in the way\n");
  const EnvLookup env = env_.with({{"GHOSTTY_RESOURCES_DIR", path("res")}});
  const std::string line = "cannot copy " + shipped + " to " + path("home/ghostty/themes/Night") +
                           ": " + path("home/ghostty/themes") +
                           ": File exists - reading it in place";
  {
    ShippedThemeReports reports;
    EXPECT_EQ(resolve("theme = Night\n"), shipped);
    EXPECT_EQ(resolve("theme = light:Night,dark:Night\n"), shipped);
    EXPECT_EQ(reports.take(), std::vector<std::string>{line});
    EXPECT_EQ(resolve("theme = Night\n"), shipped);
    EXPECT_TRUE(reports.take().empty());
  }
  // Without a command to tell, the theme is read all the same.
  EXPECT_EQ(resolve("theme = Night\n"), shipped);
  EXPECT_TRUE(is_shipped_theme(shipped, env));
  EXPECT_FALSE(is_shipped_theme(path("home/ghostty/themes/Night"), env));
  // Resources kept in the user's own Ghostty directory ship nothing of Ghostty's.
  const EnvLookup own = env_.with({{"GHOSTTY_RESOURCES_DIR", path("home/ghostty")}});
  EXPECT_FALSE(is_shipped_theme(path("home/ghostty/themes/Night"), own));
}

TEST_F(GhosttyThemeFile, NamesThatNeverResolve) {
  dir_.write("home/ghostty/themes/sub/Day", "");
  dir_.write("res/themes/sub/Day", "");
  dir_.write("abs/Day", "");
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  } cases[] = {
      {"theme = sub/Day\n", std::nullopt},
      {"theme = ..\n", std::nullopt},
      {"theme = Missing\n", std::nullopt},
      {"theme = " + path("abs/Day") + "\n", path("abs/Day")},
      {"theme = " + path("abs/None") + "\n", std::nullopt},
      {"theme = light:A,dark:" + path("abs/Day") + "\n", path("abs/Day")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolve(c.text), c.expected) << c.text;
  EXPECT_FALSE(std::filesystem::exists(path("home/ghostty/themes/Day")));
}

TEST(GhosttyResourcesDir, VariableOrDefault) {
  EXPECT_EQ(ghostty_resources_dir(fake_env({})), "/usr/share/ghostty");
  EXPECT_EQ(ghostty_resources_dir(fake_env({{"GHOSTTY_RESOURCES_DIR", ""}})), "/usr/share/ghostty");
  EXPECT_EQ(ghostty_resources_dir(fake_env({{"GHOSTTY_RESOURCES_DIR", "~/r"}})), "~/r");
}

TEST(EnsureThemePointer, RewritesOrAppends) {
  TempDir dir;
  struct Case {
    const char* before;
    const char* after;
    PointerStatus status;
  } cases[] = {
      {"theme = \"Old\"  # mine\n", "theme = \"New\"  # mine\n", PointerStatus::Rewritten},
      {"theme = 'Old'\r\n", "theme = 'New'\r\n", PointerStatus::Rewritten},
      {"theme =\n", "theme =New\n", PointerStatus::Rewritten},
      {"theme =\r\n", "theme =New\r\n", PointerStatus::Rewritten},
      {"  theme=light:A,dark:B\n", "  theme=New\n", PointerStatus::Rewritten},
      {"theme = A\nx = 1\ntheme = B\n", "theme = A\nx = 1\ntheme = New\n",
       PointerStatus::Rewritten},
      {"a = 1\r\n", "a = 1\r\ntheme = New\r\n", PointerStatus::Appended},
      {"a = 1", "a = 1\ntheme = New", PointerStatus::Appended},
      {"a = 1\r\nb = 2", "a = 1\r\nb = 2\r\ntheme = New", PointerStatus::Appended},
      {"", "theme = New\n", PointerStatus::Appended},
      {"# theme = New\nthemes = New\n", "# theme = New\nthemes = New\ntheme = New\n",
       PointerStatus::Appended},
      {"\xe9t\xe9\ntheme = Old\n", "\xe9t\xe9\ntheme = New\n", PointerStatus::Rewritten},
      // A byte order mark hides no theme line and stays where it stands.
      {"\xEF\xBB\xBFtheme = Old\n", "\xEF\xBB\xBFtheme = New\n", PointerStatus::Rewritten},
      {"\xEF\xBB\xBF", "\xEF\xBB\xBFtheme = New\n", PointerStatus::Appended},
  };
  for (const auto& c : cases) {
    const auto file = dir.write("config", c.before);
    EXPECT_EQ(ensure_theme_pointer(file.string(), "New"), c.status) << c.before;
    EXPECT_EQ(read_file(file), c.after) << c.before;
  }
}

TEST(EnsureThemePointer, UnchangedFileIsNotWritten) {
  TempDir dir;
  const auto file = dir.write("config", "theme = New\n");
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(file, old_time);
  EXPECT_EQ(ensure_theme_pointer(file.string(), "New"), PointerStatus::Unchanged);
  EXPECT_EQ(std::filesystem::last_write_time(file), old_time);
}

// Bytes read at the start of a push are written back only while the file is the one they came
// from: a save the user made meanwhile is kept, and the rewrite says so.
TEST(EnsureThemePointer, BytesReadEarlierNeverOverwriteASaveMadeSince) {
  TempDir dir;
  const auto file = dir.write("config", "background = #000000\n");
  const auto read = backend::read_file_id(file.string());
  ASSERT_TRUE(read.has_value());
  const auto saved = dir.write("config.saved", "background = #ffffff\nfont-size = 14\n");
  std::filesystem::rename(saved, file);

  const auto got = ensure_theme_pointer(file.string(), "New", &read->bytes, read->id);

  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, backend::CHANGED);
  EXPECT_EQ(got.error().message, file.string() + " changed while pushing - not written");
  EXPECT_EQ(read_file(file), "background = #ffffff\nfont-size = 14\n");
  // Read afresh, it is written.
  const auto fresh = backend::read_file_id(file.string());
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(ensure_theme_pointer(file.string(), "New", &fresh->bytes, fresh->id),
            PointerStatus::Appended);
  EXPECT_EQ(read_file(file), "background = #ffffff\nfont-size = 14\ntheme = New\n");
}

TEST(EnsureThemePointer, Refusals) {
  TempDir dir;
  const auto file = dir.write("config", "a = 1\n");
  std::filesystem::create_directory_symlink("/etc", dir / "link");
  struct Case {
    std::string path;
    std::string theme;
    std::errc kind;
    std::string message;
  } cases[] = {
      {file.string(), "x#y", std::errc::invalid_argument, "not a usable theme name: 'x#y'"},
      {file.string(), "", std::errc::invalid_argument, "not a usable theme name: ''"},
      {file.string(), "a\"b", std::errc::invalid_argument, "not a usable theme name: 'a\"b'"},
      {"/etc/ghostty/config", "", std::errc::permission_denied,
       "refusing to write system path: /etc/ghostty/config"},
      {(dir / "link").string(), "New", std::errc::permission_denied,
       "refusing to write system path: " + (dir / "link").string()},
      {(dir / "missing").string(), "New", std::errc::no_such_file_or_directory,
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    const auto got = ensure_theme_pointer(c.path, c.theme);
    ASSERT_FALSE(got.has_value()) << c.path << " " << c.theme;
    EXPECT_EQ(got.error().kind, c.kind) << c.path << " " << c.theme;
    EXPECT_EQ(got.error().message, c.message);
  }
  EXPECT_EQ(read_file(file), "a = 1\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace tintra::library::detect
