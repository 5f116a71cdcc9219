#include "library/themes/push.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "format/ghostty.hpp"
#include "format/kitty.hpp"
#include "library/backend.hpp"
#include "library/themes/export.hpp"
#include "support/fake_env.hpp"
#include "support/fenced_dir.hpp"
#include "support/library_home.hpp"
#include "support/toml_check.hpp"

namespace tintra::library::themes {
namespace {

using Lines = std::vector<std::string>;
using Pushed = std::vector<std::pair<std::string, std::string>>;
namespace fs = std::filesystem;

// Records every process effect instead of carrying it out.
struct FakeRunner {
  mutable std::vector<std::string> calls;
  bool run_command(std::span<const std::string> command) const {
    calls.push_back(fmt::format("run {}", fmt::join(command, " ")));
    return true;
  }
  bool send_signal(const ProcessDir& process, std::int32_t signal) const {
    calls.push_back(fmt::format("signal {} {}", process.pid(), signal));
    return true;
  }
};

// The real back end's operations, except that writes into `broken` fail, and writes that grow
// `broken_insert` (an insertion of missing keys) fail, as on a full disk.
struct BrokenDisk {
  static inline std::string broken;
  static inline std::string broken_insert;
  static std::expected<backend::Replaced, format::FsError> replace(std::string_view path,
                                                                   std::string_view bytes,
                                                                   const backend::FileId& read) {
    const bool grows = path == broken_insert && bytes.size() > testing::read_file(path).size();
    if (path == broken || grows) return std::unexpected(format::system_error(ENOSPC));
    return backend::rewrite_same_file(path, bytes, read);
  }
  static PushOps ops() {
    PushOps ops = push_ops_of<backend::RealBackend>();
    ops.replace_file = &replace;
    return ops;
  }
};

// A read seam that serves configurations from memory and counts every asking; the files on disk
// stay empty, so a push that read a file past the seam would find no colours in it. Each is served
// as the file on disk, which is the file a write may then replace.
struct ServedFiles {
  static inline std::map<std::string, std::string, std::less<>> files;
  static inline std::map<std::string, int, std::less<>> reads;
  static std::expected<backend::FileBytes, format::FsError> read(std::string_view path) {
    ++reads[std::string(path)];
    const auto found = files.find(path);
    struct stat st {};
    if (found == files.end() || ::stat(std::string(path).c_str(), &st) != 0) {
      return std::unexpected(format::system_error(ENOENT));
    }
    return backend::FileBytes{
        found->second, {st.st_dev, st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec, st.st_size}};
  }
  static PushOps ops() {
    PushOps ops = push_ops_of<backend::RealBackend>();
    ops.read_file = &read;
    return ops;
  }
};

// The real back end, except that right before `path` is replaced a link to `target` takes its
// place: the swap that someone who may write the directory makes between a read and its write.
struct SwapBeforeWrite {
  static inline std::string path;
  static inline std::string target;
  static std::expected<backend::Replaced, format::FsError> replace(std::string_view file,
                                                                   std::string_view bytes,
                                                                   const backend::FileId& read) {
    if (file == path) {
      fs::remove(path);
      fs::create_symlink(target, path);
    }
    return backend::rewrite_same_file(file, bytes, read);
  }
  static PushOps ops() {
    PushOps ops = push_ops_of<backend::RealBackend>();
    ops.replace_file = &replace;
    return ops;
  }
};

// Theme Day: every slot its own colour, palette-N "#1000NN" and the named slots "#2000NN".
core::SlotMap day() {
  core::SlotMap out;
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i) {
    out[std::string(core::SLOT_NAMES[i])] = fmt::format("#{}00{:02x}", i < 16 ? 10 : 20, i);
  }
  return out;
}

// A kitty configuration setting every key kitty has but `dropped` to "#000000"; kitty has no key
// for cursor-text, so that slot is always missing.
std::string kitty_text(std::string_view dropped = "", const char* eol = "\n") {
  std::vector<std::string> keys;
  for (int i = 0; i < 16; ++i)
    keys.push_back(fmt::format("color{}", i));
  for (const char* key :
       {"background", "foreground", "cursor", "selection_background", "selection_foreground"}) {
    keys.emplace_back(key);
  }
  std::string out = std::string("font_size 12") + eol;
  for (const std::string& key : keys) {
    if (key != dropped) out += fmt::format("{} #000000{}", key, eol);
  }
  return out;
}

const std::string KITTY_ALL = kitty_text();
const std::string KITTY_20 = kitty_text("foreground");
const std::string ALACRITTY_BG = "[colors.primary]\nbackground = \"#000000\"\n";
const std::string GHOSTTY_SIX =
    "font-size = 12\nbackground = #000000\nforeground = #000000\npalette = 0=#000000\n"
    "palette = 1=#000000\npalette = 2=#000000\npalette = 3=#000000\n";
const std::string FORMATS = "ghostty, kitty, alacritty";

// The "status" of a whole process (its own thread group) of this user.
std::string own_status(int pid) {
  return fmt::format("Tgid:\t{}\nUid:\t{}\t{}\t{}\t{}\n", pid, ::geteuid(), ::geteuid(),
                     ::geteuid(), ::geteuid());
}

class PushTest : public ::testing::Test {
 protected:
  // The process table names this process as its own.
  PushTest() { fs::create_symlink(std::to_string(::getpid()), proc / "self"); }

  testing::LibraryHome home;
  testing::TempDir proc;
  FakeRunner runner;
  std::map<std::string, std::string, std::less<>> vars{
      {"GHOSTTY_RESOURCES_DIR", (home.dir / "resources").string()}};
  std::vector<std::string> questions;

  std::string ghostty() const { return home.config() + "/ghostty/config"; }
  std::string kitty() const { return home.config() + "/kitty/kitty.conf"; }
  std::string alacritty() const { return home.config() + "/alacritty/alacritty.toml"; }
  static std::string write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string read(const std::string& path) { return testing::read_file(path); }

  Confirm answer(bool yes) {
    return [this, yes](std::string_view question) {
      questions.emplace_back(question);
      return yes;
    };
  }

  PushResult push(PushOptions options, const Confirm& confirm = {},
                  const PushOps& ops = push_ops_of<backend::RealBackend>()) {
    if (!options.theme) options.theme = "Day";
    const auto env = home.lookup(vars);
    const Reload reload = [&](std::string_view terminal) {
      return reload_terminal_with(terminal, runner, proc.path(), env);
    };
    const auto result = push_with(ops, day(), options, reload, confirm, env);
    EXPECT_TRUE(result.has_value()) << result.error();
    return result.value_or(PushResult{});
  }
  std::expected<PushResult, std::string> try_push(const PushOptions& options) {
    return push_confirm<backend::RealBackend>(day(), options, runner, proc.path(), {},
                                              home.lookup(vars));
  }
};

TEST_F(PushTest, TargetListErrorsWriteNothing) {
  write(kitty(), KITTY_ALL);
  struct Case {
    std::vector<std::string> targets;
    std::optional<std::string> config;
    std::string error;
  } cases[] = {
      {{"kitty,Kitty"}, std::nullopt, "unknown format 'Kitty' (choose from " + FORMATS + ")"},
      {{" wezterm "}, std::nullopt, "unknown format 'wezterm' (choose from " + FORMATS + ")"},
      {{","}, std::nullopt, "--to needs at least one format"},
      {{"  ", ""}, std::nullopt, "--to needs at least one format"},
      {{"ghostty", "kitty"},
       kitty(),
       "an explicit config path pushes exactly one target, got 2 target names"},
  };
  for (const auto& c : cases) {
    PushOptions options;
    options.targets = c.targets;
    options.config = c.config;
    EXPECT_EQ(try_push(options), std::unexpected(c.error)) << c.error;
  }
  EXPECT_EQ(read(kitty()), KITTY_ALL);

  PushOptions none;
  none.targets = {"wezterm"};
  none.no_push = true;
  const auto empty = try_push(none);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->lines.empty());
  EXPECT_FALSE(empty->failed);
}

TEST_F(PushTest, UnresolvedTargetsAreReportedInTargetOrder) {
  const std::string txt = write((home.dir / "colours.txt").string(), "nothing here\n");
  struct Case {
    const char* label;
    PushOptions options;
    Lines lines;
  } cases[] = {
      {"--to with repeats",
       {.targets = {"ghostty, kitty", "", "kitty"}, .reload = false},
       {"ghostty: no ghostty config with colours found",
        "kitty: no kitty config with colours found"}},
      {"--to wins over --format",
       {.targets = {"kitty"}, .format = "ghostty"},
       {"kitty: no kitty config with colours found"}},
      {"--config alone, missing",
       {.config = txt + ".gone"},
       {"terminal: no such file: " + txt + ".gone"}},
      {"--config whose format cannot be told",
       {.config = txt},
       {"terminal: cannot tell which format " + txt + " is - pass --format with one of " +
        FORMATS}},
      {"system path",
       {.format = "kitty", .config = "/etc/kitty.conf"},
       {"kitty: refusing to push to system path: /etc/kitty.conf"}},
      {"auto mode without configurations",
       {},
       {"found no terminal config with colours; pass --format with one of " + FORMATS}},
  };
  for (const auto& c : cases) {
    const PushResult result = push(c.options);
    EXPECT_EQ(result.lines, c.lines) << c.label;
    EXPECT_TRUE(result.failed) << c.label;
    EXPECT_TRUE(result.pushed.empty()) << c.label;
  }
}

TEST_F(PushTest, AutoModePassesOverTerminalsWithoutColours) {
  write(kitty(), KITTY_ALL);
  write(ghostty(), "font-size = 12\n");
  const PushResult result = push({});
  EXPECT_EQ(result.lines, (Lines{"kitty: pushed to " + kitty(),
                                 "kitty: not carried by this config: cursor-text"}));
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.pushed, (Pushed{{"kitty", kitty()}}));
  EXPECT_THAT(read(kitty()), ::testing::HasSubstr("color15 #10000f\nbackground #200010\n"));
}

TEST_F(PushTest, MissingKeysAreAskedAboutOncePerPush) {
  const std::string missing = "foreground, cursor-text";
  {  // yes: foreground inserted; kitty has no key for cursor-text, so it stays not carried
    write(kitty(), KITTY_20);
    const PushResult result = push({.format = "kitty"}, answer(true));
    EXPECT_EQ(result.lines,
              (Lines{"kitty: pushed to " + kitty(),
                     "kitty: inserted 1 missing key(s) into " + kitty() + ": foreground",
                     "kitty: not carried by this config: cursor-text"}));
    EXPECT_EQ(questions,
              Lines{"  kitty: insert 1 missing key(s) (foreground) into " + kitty() + "? [y/N] "});
    EXPECT_FALSE(result.failed);
  }
  {  // no callback: nothing asked, nothing inserted
    write(kitty(), KITTY_20);
    const PushResult result = push({.format = "kitty"});
    EXPECT_EQ(result.lines, (Lines{"kitty: pushed to " + kitty(),
                                   "kitty: not carried by this config: " + missing}));
    EXPECT_EQ(read(kitty()).find("\nforeground"), std::string::npos);
  }
  {  // two targets, no: one question, each its own line
    questions.clear();
    write(kitty(), KITTY_20);
    write(alacritty(), ALACRITTY_BG);
    const PushResult result = push({.targets = {"kitty,alacritty"}}, answer(false));
    EXPECT_EQ(questions.size(), 1u);
    ASSERT_EQ(result.lines.size(), 4u);
    EXPECT_EQ(result.lines[1], "kitty: not carried by this config: " + missing);
    EXPECT_THAT(result.lines[3], ::testing::StartsWith("alacritty: not carried by this config: "));
    EXPECT_FALSE(result.failed);
  }
  {  // first target complete but for an uncarriable key: nothing to ask there, the second asks
    questions.clear();
    write(kitty(), KITTY_ALL);
    write(alacritty(), ALACRITTY_BG);
    const PushResult result = push({.targets = {"kitty", "alacritty"}}, answer(true));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_THAT(questions[0], ::testing::StartsWith("  alacritty: insert 21 missing key(s) ("));
    EXPECT_EQ(result.lines[0], "kitty: pushed to " + kitty());
    EXPECT_EQ(result.lines[1], "kitty: not carried by this config: cursor-text");
    EXPECT_EQ(result.lines[2], "alacritty: pushed to " + alacritty());
    EXPECT_THAT(result.lines[3], ::testing::StartsWith("alacritty: inserted 21 missing key(s)"));
    EXPECT_EQ(result.lines.size(), 4u);
  }
}

TEST_F(PushTest, CrlfConfigurationsKeepTheirLineEnds) {
  // The missing foreground is inserted with the file's own line end.
  write(kitty(), kitty_text("foreground", "\r\n"));
  const PushResult result = push({.format = "kitty"}, answer(true));
  EXPECT_FALSE(result.failed);
  const std::string text = read(kitty());
  EXPECT_THAT(text, ::testing::StartsWith("font_size 12\r\ncolor0 #100000\r\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("background #200010\r\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("foreground #200011\r\n"));
  std::size_t bare = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    bare += text[i] == '\n' && text[i - 1] != '\r';
  EXPECT_EQ(bare, 0u);
}

TEST_F(PushTest, FailuresMidPushDoNotStopLaterTargets) {
  write(kitty(), KITTY_ALL);
  write(alacritty(), ALACRITTY_BG);
  vars["KITTY_PID"] = "42";
  proc.write("42/comm", "kitty\n");
  proc.write("42/status", own_status(42));
  BrokenDisk::broken = kitty();
  PushResult result = push({.targets = {"kitty", "alacritty"}}, {}, BrokenDisk::ops());
  EXPECT_EQ(result.lines,
            (Lines{"kitty: " + kitty() + ": No space left on device",
                   "alacritty: pushed to " + alacritty(),
                   "alacritty: not carried by this config: palette-0, palette-1, palette-2, "
                   "palette-3, palette-4, palette-5, palette-6, palette-7, palette-8, palette-9, "
                   "palette-10, palette-11, palette-12, palette-13, palette-14, palette-15, "
                   "foreground, cursor-color, cursor-text, selection-background, "
                   "selection-foreground"}));
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.pushed, (Pushed{{"alacritty", alacritty()}}));
  EXPECT_TRUE(runner.calls.empty()) << "kitty was not written, alacritty needs no request";

  // A failed insertion keeps the rewritten file pushed and names every missing key.
  BrokenDisk::broken.clear();
  BrokenDisk::broken_insert = kitty();
  write(kitty(), KITTY_20);
  result = push({.targets = {"kitty"}, .reload = false}, answer(true), BrokenDisk::ops());
  EXPECT_EQ(result.lines,
            (Lines{"kitty: pushed to " + kitty(), "kitty: " + kitty() + ": No space left on device",
                   "kitty: not carried by this config: foreground, cursor-text"}));
  EXPECT_EQ(result.pushed, (Pushed{{"kitty", kitty()}}));
  EXPECT_TRUE(result.failed);
  BrokenDisk::broken_insert.clear();
}

TEST_F(PushTest, ReloadsComeAfterEveryTargetInPushOrder) {
  write(ghostty(), GHOSTTY_SIX);
  write(kitty(), KITTY_ALL);
  vars["KITTY_PID"] = "42";
  proc.write("42/comm", "kitty\n");
  proc.write("42/status", own_status(42));
  proc.write("900/comm", "ghostty\n");
  proc.write("900/cmdline", std::string("ghostty\0--gtk-single-instance=true\0", 36));
  proc.write("900/status", own_status(900));
  const PushResult result = push({.targets = {"ghostty", "kitty"}});
  EXPECT_EQ(result.lines,
            (Lines{"ghostty: pushed to " + ghostty(),
                   "ghostty: not carried by this config: palette-4, palette-5, "
                   "palette-6, palette-7, palette-8, palette-9, palette-10, "
                   "palette-11, palette-12, palette-13, palette-14, palette-15, "
                   "cursor-color, cursor-text, selection-background, "
                   "selection-foreground",
                   "kitty: pushed to " + kitty(), "kitty: not carried by this config: cursor-text",
                   "ghostty: reloaded (config re-read, pid 900)",
                   "kitty: reloaded (config re-read, pid 42)"}));
  EXPECT_EQ(result.reloaded, (Lines{"ghostty", "kitty"}));
  EXPECT_EQ(runner.calls, (Lines{"signal 900 12", "signal 42 10"}));

  runner.calls.clear();
  const PushResult quiet = push({.targets = {"ghostty", "kitty"}, .reload = false});
  EXPECT_TRUE(quiet.reloaded.empty());
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_EQ(quiet.pushed.size(), 2u);
}

// Every colour a file sets, read back by its format's reader, is the push's, but for the slots
// `kept` names, which a later file overrides: they keep the "#000000" they had.
void expect_pushed(const std::string& path, core::SlotMap (*read)(std::string_view),
                   const std::set<std::string>& kept = {}) {
  const core::SlotMap colours = read(testing::read_file(path));
  EXPECT_FALSE(colours.empty()) << path;
  for (const auto& [slot, colour] : colours)
    EXPECT_EQ(colour, kept.contains(slot) ? "#000000" : day().at(slot)) << path << ": " << slot;
}

TEST_F(PushTest, EachSlotOfAKittyChainIsWrittenWhereKittyReadsItLast) {
  const std::string dir = home.config() + "/kitty/";
  {  // split over two includes: nothing either holds is missing, both are written
    write(kitty(), "include base.conf\ninclude bright.conf\n");
    write(dir + "base.conf", "background #000000\ncolor1 #000000\n");
    write(dir + "bright.conf", "color9 #000000\ncursor #000000\n");
    questions.clear();
    const PushResult result = push({.format = "kitty", .reload = false}, answer(false));
    EXPECT_EQ(result.pushed, (Pushed{{"kitty", dir + "base.conf"}}));
    EXPECT_EQ(result.lines[0], "kitty: pushed to " + dir + "base.conf");
    EXPECT_EQ(result.lines[1], "kitty: pushed to " + dir + "bright.conf");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].find("palette-9,"), std::string::npos) << questions[0];
    EXPECT_EQ(questions[0].find("cursor-color"), std::string::npos) << questions[0];
    EXPECT_THAT(questions[0], ::testing::HasSubstr("insert 17 missing key(s) (palette-0, "));
    EXPECT_EQ(read(kitty()), "include base.conf\ninclude bright.conf\n");
    expect_pushed(dir + "base.conf", tintra::format::kitty::read_text);
    expect_pushed(dir + "bright.conf", tintra::format::kitty::read_text);
    EXPECT_FALSE(result.failed);
  }
  {  // a line after the include wins in kitty: it takes the background, the included line not
    write(kitty(), "include colours.conf\nbackground #000000\n");
    write(dir + "colours.conf", kitty_text());
    const PushResult result = push({.format = "kitty", .reload = false});
    EXPECT_EQ(result.lines,
              (Lines{"kitty: pushed to " + dir + "colours.conf", "kitty: pushed to " + kitty(),
                     "kitty: not carried by this config: cursor-text"}));
    EXPECT_EQ(read(kitty()), "include colours.conf\nbackground #200010\n");
    expect_pushed(dir + "colours.conf", tintra::format::kitty::read_text, {"background"});
  }
}

// Ghostty reads a config-file after the file that names it: the included background wins.
TEST_F(PushTest, AGhosttyChainEditedInPlaceTakesEachSlotWhereGhosttyReadsItLast) {
  const std::string colours = home.config() + "/ghostty/colours";
  write(ghostty(), "config-file = colours\nbackground = #000000\npalette = 9=#000000\n");
  write(colours, "background = #000000\npalette = 1=#000000\n");
  const PushResult result = push({.format = "ghostty", .ghostty_in_place = true, .reload = false});
  EXPECT_EQ(result.pushed, (Pushed{{"ghostty", colours}}));
  EXPECT_EQ(result.lines[0], "ghostty: pushed to " + colours);
  EXPECT_EQ(result.lines[1], "ghostty: pushed to " + ghostty());
  EXPECT_EQ(read(ghostty()), "config-file = colours\nbackground = #000000\npalette = 9=#100009\n");
  expect_pushed(colours, tintra::format::ghostty::read_text);
  EXPECT_THAT(result.lines.back(), ::testing::Not(::testing::HasSubstr("palette-9")));
}

// Ghostty shows the theme of the chain's last theme line under the chain's own lines; a direct
// edit of a colour that comes from that theme file writes it there, and nowhere else.
TEST_F(PushTest, ADirectEditWritesTheGhosttyThemeFileThatTheChainShows) {
  const std::string inc = home.config() + "/ghostty/inc";
  const std::string night = home.config() + "/ghostty/themes/Night";
  write(ghostty(), "config-file = inc\n");
  write(inc, "theme = Night\nforeground = #222222\n");
  write(night, "background = #111111\nforeground = #999999\n");
  const core::SlotMap opened = {{"background", "#111111"}, {"foreground", "#222222"}};
  core::SlotMap edited = opened;
  edited["background"] = "#abcdef";
  const auto saved = edit_chain(push_ops_of<backend::RealBackend>(), "ghostty", inc, ghostty(),
                                edited, opened, {}, home.lookup(vars));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->written, Lines{night});
  EXPECT_EQ(read(night), "background = #abcdef\nforeground = #999999\n");
  EXPECT_EQ(read(inc), "theme = Night\nforeground = #222222\n");
  EXPECT_EQ(read(ghostty()), "config-file = inc\n");
}

// A shipped theme that could not be copied into the user's themes directory is read where it
// lies: a direct edit leaves Ghostty's own file alone and names it as what it is, with the changed
// colours it sets last; a colour the configuration sets after it is written there, and an edit
// that changes none of its colours says nothing of it.
TEST_F(PushTest, ADirectEditNeverWritesAShippedThemeReadInPlace) {
  const std::string theme_text =
      "palette = 0=#000000\nbackground = #111111\nforeground = #999999\ncursor-color = #777777\n";
  const std::string shipped = write((home.dir / "resources/themes/Night").string(), theme_text);
  write(home.config() + "/ghostty/themes", "in the way\n");
  const core::SlotMap opened = {{"palette-0", "#000000"},
                                {"background", "#111111"},
                                {"foreground", "#f0f0f1"},
                                {"cursor-color", "#777777"}};
  struct Case {
    const char* label;
    core::SlotMap edits;
    Lines held;
    std::vector<HeldFile> held_files;
    bool config_written;
  } cases[] = {
      {"colours it sets last",
       {{"background", "#abcdef"}, {"palette-0", "#010203"}},
       {"palette-0", "background"},
       {{shipped, "ghostty: " + shipped +
                      " is a theme that ghostty ships and is not written; it still sets palette-0, "
                      "background"}},
       false},
      {"a colour the configuration overrides", {{"foreground", "#123456"}}, {}, {}, true},
      {"no change", {}, {}, {}, false},
  };
  for (const Case& c : cases) {
    const std::string config_text = "theme = Night\nforeground = #f0f0f1\n";
    write(ghostty(), config_text);
    core::SlotMap edited = opened;
    for (const auto& [slot, colour] : c.edits)
      edited[slot] = colour;
    const auto saved = edit_chain(push_ops_of<backend::RealBackend>(), "ghostty", shipped,
                                  ghostty(), edited, opened, {}, home.lookup(vars));
    ASSERT_TRUE(saved) << c.label << ": " << saved.error();
    EXPECT_EQ(saved->held, c.held) << c.label;
    EXPECT_EQ(saved->held_files, c.held_files) << c.label;
    EXPECT_TRUE(saved->notes.empty()) << c.label;
    EXPECT_EQ(read(shipped), theme_text) << c.label;
    EXPECT_EQ(read(ghostty()) != config_text, c.config_written) << c.label;
    EXPECT_EQ(saved->written, c.config_written ? Lines{ghostty()} : Lines{}) << c.label;
  }
}

// The importing file's own colours override the imported ones, through general.import or the
// older top-level import alike: the imported background keeps its value, everything else takes the
// push, and both files stay TOML that reads back right.
TEST_F(PushTest, AnAlacrittyFileAndItsImportsTakeEachSlotWhereAlacrittyReadsItLast) {
  const std::string theme = home.config() + "/alacritty/theme.toml";
  const std::string theme_text =
      "[colors.primary]\nbackground = \"#000000\"\nforeground = '#000000' # own\n"
      "[colors.normal]\nred = \"#000000\"\n";
  for (const std::string import :
       {"[general]\nimport = [\"theme.toml\"]\n", "import = [\"theme.toml\"]\n"}) {
    const std::string main_text =
        import + "\n[colors.primary]\nbackground = \"#000000\"\n[colors.bright]\nred = '#000000'\n";
    write(alacritty(), main_text);
    write(theme, theme_text);
    const PushResult result = push({.format = "alacritty", .reload = false});
    EXPECT_EQ(result.pushed, (Pushed{{"alacritty", theme}})) << import;
    EXPECT_EQ(result.lines[1], "alacritty: pushed to " + alacritty()) << import;
    EXPECT_THAT(result.lines[2], ::testing::Not(::testing::HasSubstr("palette-9,"))) << import;
    expect_pushed(alacritty(), tintra::format::alacritty::read_text);
    expect_pushed(theme, tintra::format::alacritty::read_text, {"background"});
    if (!testing::have_tomllib()) continue;
    const std::string paths = testing::colour_paths(backend::to_slots(day()));
    EXPECT_EQ(testing::toml_difference(main_text, read(alacritty()), paths), "") << import;
    core::SlotMap overridden = day();
    overridden["background"] = "#000000";
    EXPECT_EQ(testing::toml_difference(theme_text, read(theme),
                                       testing::colour_paths(backend::to_slots(overridden))),
              "")
        << import;
  }
}

// A configuration that opens with a byte order mark and spells its colours "0x…" takes the push:
// its first line (a header, or the import) counts, its colours are written in their spelling, and
// the missing keys go into the tables the file that takes them has, leaving TOML that reads the
// pushed colours.
TEST_F(PushTest, AnAlacrittyFileWithAByteOrderMarkAnd0xColoursTakesThePush) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string imported = home.config() + "/alacritty/imported.toml";
  struct Case {
    std::string main_text;
    std::string imported_text;
    // The spellings the push must keep, in the main file and in the imported one.
    std::string main_value;
    std::string imported_value;
  } cases[] = {
      // No imported colours: the main file takes the missing keys, under its first header.
      {bom + "[colors.primary]\nbackground = '0x000000'\n\n[general]\nimport = "
             "[\"imported.toml\"]\n",
       "[font]\nsize = 11\n", "\nbackground = '0x200010'\n", "[font]\nsize = 11\n"},
      // Imported colours: the imported file is found through the first line and takes them.
      {bom + "import = [\"imported.toml\"]\n\n[colors.primary]\nbackground = \"0x000000\"\n",
       "[colors.normal]\nred = '0x000000'\n", "\nbackground = \"0x200010\"\n",
       "[colors.normal]\nred = '0x100001'\n"},
  };
  for (const Case& c : cases) {
    write(alacritty(), c.main_text);
    write(imported, c.imported_text);
    questions.clear();
    const PushResult result = push({.format = "alacritty", .reload = false}, answer(true));
    EXPECT_FALSE(result.failed) << c.main_text;
    EXPECT_EQ(questions.size(), 1u) << c.main_text;
    const std::string after = read(alacritty());
    EXPECT_TRUE(after.starts_with(bom)) << after;
    EXPECT_THAT(after, ::testing::HasSubstr(c.main_value));
    EXPECT_THAT(read(imported), ::testing::StartsWith(c.imported_value));
    core::SlotMap both = tintra::format::alacritty::read_text(read(imported));
    both.merge(tintra::format::alacritty::read_text(after));
    EXPECT_EQ(both, day()) << after;
    for (const std::string& text : {after, read(imported)}) {
      EXPECT_EQ(text.find("[colors.primary]"), text.rfind("[colors.primary]")) << text;
      EXPECT_EQ(text.find(bom, 1), std::string::npos) << text;
    }
    if (!testing::have_tomllib()) continue;
    const std::string paths = testing::colour_paths(backend::to_slots(day()));
    EXPECT_EQ(testing::toml_difference(c.main_text, after, paths), "") << after;
    EXPECT_EQ(testing::toml_difference(c.imported_text, read(imported), paths), "");
  }
}

TEST_F(PushTest, ASystemFileOfTheChainIsNamedWithItsSlotsAndNotWritten) {
  const testing::SystemDir system;
  const std::string shared =
      write(system.path() + "/colours.conf", "color2 #000000\ncursor #000000\n");
  write(kitty(), kitty_text() + "include " + shared + "\n");
  const PushResult result = push({.format = "kitty", .reload = false});
  EXPECT_EQ(
      result.lines,
      (Lines{"kitty: pushed to " + kitty(),
             "kitty: " + shared +
                 " is a system path and is not written; it still sets palette-2, cursor-color",
             "kitty: not carried by this config: cursor-text"}));
  EXPECT_EQ(read(shared), "color2 #000000\ncursor #000000\n");
  // kitty reads the system file's lines last: the lines they override take nothing either.
  expect_pushed(kitty(), tintra::format::kitty::read_text, {"palette-2", "cursor-color"});
}

// A kitty.conf whose colours all come from a system file it includes, holding the theme's: keys
// inserted into kitty.conf after "yes" were written, and it is named as pushed as any file written
// is; after "no" nothing was, and the theme is only found in place.
TEST_F(PushTest, KeysInsertedWhereTheThemeWasInPlaceArePushed) {
  const testing::SystemDir system;
  const std::string shared =
      write(system.path() + "/k.conf", fmt::format("background {}\nforeground {}\n",
                                                   day().at("background"), day().at("foreground")));
  const std::string own = "font_size 11\ninclude " + shared + "\n";
  {
    write(kitty(), own);
    const PushResult result = push({.format = "kitty", .reload = false}, answer(true));
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_EQ(result.lines[0], "kitty: pushed to " + kitty());
    EXPECT_THAT(result.lines[1],
                ::testing::StartsWith("kitty: inserted 19 missing key(s) into " + kitty() + ": "));
    EXPECT_EQ(result.lines[2], "kitty: not carried by this config: cursor-text");
    EXPECT_EQ(result.pushed, (Pushed{{"kitty", kitty()}}));
    EXPECT_EQ(result.pushed_to, Lines{"kitty"});
    EXPECT_NE(read(kitty()).find("color1 #100001\n"), std::string::npos) << read(kitty());
  }
  {
    write(kitty(), own);
    const PushResult result = push({.format = "kitty", .reload = false}, answer(false));
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[0],
              "kitty: " + kitty() + " already shows the theme's colours - nothing written");
    EXPECT_THAT(result.lines[1], ::testing::StartsWith("kitty: not carried by this config: "));
    EXPECT_EQ(result.pushed, (Pushed{{"kitty", kitty()}}));
    EXPECT_EQ(result.pushed_to, Lines{});
    EXPECT_EQ(read(kitty()), own);
  }
}

// A file of the chain swapped for a link into "/etc" (or a file standing for one) between the
// push's read and its write: that file is not written, whether it holds the colours or is a later
// member; a direct session's save refuses the same way.
TEST_F(PushTest, AFileSwappedForALinkBetweenReadAndWriteIsNotWritten) {
  const testing::SystemDir system;
  const std::vector<std::string> victims = {(home.dir / "etc/passwd").string(),
                                            system.path() + "/passwd"};
  const std::string colours = home.config() + "/kitty/colours.conf";
  const std::string config_text = "include colours.conf\nbackground #000000\n";
  const auto changed = [](const std::string& path) {
    return path + " changed while pushing - not written";
  };
  struct Case {
    std::string swapped;
    Lines lines;
  } cases[] = {
      {colours, {"kitty: " + changed(colours)}},
      {kitty(),
       {"kitty: pushed to " + colours, "kitty: " + changed(kitty()),
        "kitty: not carried by this config: cursor-text"}},
  };
  for (const std::string& victim : victims) {
    for (const Case& c : cases) {
      const std::string label = c.swapped + " -> " + victim;
      write(victim, "root:x:0:0\n");
      for (const bool direct : {false, true}) {
        write(kitty(), config_text);
        write(colours, kitty_text());
        SwapBeforeWrite::path = c.swapped;
        SwapBeforeWrite::target = victim;
        if (direct) {
          const auto saved = edit_chain(SwapBeforeWrite::ops(), "kitty", colours, kitty(), day(),
                                        {}, {}, home.lookup(vars));
          ASSERT_FALSE(saved) << label;
          EXPECT_EQ(saved.error(), changed(c.swapped)) << label;
        } else {
          const PushResult result =
              push({.format = "kitty", .reload = false}, {}, SwapBeforeWrite::ops());
          EXPECT_EQ(result.lines, c.lines) << label;
          EXPECT_TRUE(result.failed) << label;
        }
        EXPECT_EQ(read(victim), "root:x:0:0\n") << label;
        EXPECT_TRUE(fs::is_symlink(c.swapped)) << label;
        fs::remove(c.swapped);
      }
    }
  }
}

TEST_F(PushTest, EveryFileOfAPushIsReadOnceThroughTheReadSeam) {
  // Ghostty's colours come from the theme file its theme line names (an export); kitty's from a
  // file its configuration includes; Alacritty's from its own file.
  const std::string night = home.config() + "/ghostty/themes/Night";
  const std::string colours = home.config() + "/kitty/colors.conf";
  ServedFiles::files = {
      {ghostty(), "theme = Night\nfont-size = 12\n"},
      {night, "background = #000000\n"},
      {kitty(), "include colors.conf\nfont_size 12\n"},
      {colours, KITTY_ALL},
      {alacritty(), ALACRITTY_BG},
  };
  ServedFiles::reads.clear();
  for (const auto& [path, text] : ServedFiles::files)
    write(path, "");

  const PushResult result = push({.reload = false}, {}, ServedFiles::ops());

  EXPECT_FALSE(result.failed) << fmt::format("{}", fmt::join(result.lines, "\n"));
  const std::string exported = home.config() + "/ghostty/themes/Day";
  EXPECT_EQ(result.pushed,
            (Pushed{{"ghostty", exported}, {"kitty", colours}, {"alacritty", alacritty()}}));
  const std::map<std::string, int, std::less<>> once = {
      {ghostty(), 1}, {night, 1}, {kitty(), 1}, {colours, 1}, {alacritty(), 1}};
  EXPECT_EQ(ServedFiles::reads, once);
  // What was written is the served bytes rewritten: the disk's empty files were never read.
  EXPECT_EQ(read(ghostty()), "theme = Day\nfont-size = 12\n");
  EXPECT_EQ(read(colours), tintra::format::kitty::write_text(KITTY_ALL, backend::to_slots(day())));
  EXPECT_EQ(read(kitty()), "");
}

}  // namespace
}  // namespace tintra::library::themes
