// The user's files under faults, through the real binary: runs killed or signalled mid-write, two
// runs at once, FIFOs and devices in the library, unreadable themes and configurations, endless and
// huge configurations, files of other owners pushed by an unprivileged user, a stale KITTY_PID or
// one naming a thread, another user's Ghostty, and import origins that hold quotes.
#include <fcntl.h>
#include <fmt/format.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "library/themes/file.hpp"
#include "support/private_mounts.hpp"
#include "support/run_binary.hpp"
#include "support/sandbox_paths.hpp"
#include "support/theme_file.hpp"

namespace tintra::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

core::SlotMap every_slot(const std::string& prefix) {
  core::SlotMap colours;
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i)
    colours[std::string(core::SLOT_NAMES[i])] = fmt::format("#{}{:04x}", prefix, i);
  return colours;
}

// A kitty configuration of about `size` bytes: every colour key once, then much else that a push
// must keep (the user's fonts and key bindings).
std::string large_kitty(std::size_t size) {
  std::string out = "font_family Iosevka\n";
  for (int i = 0; i < 16; ++i)
    out += fmt::format("color{} #000000\n", i);
  for (const char* key :
       {"background", "foreground", "cursor", "selection_background", "selection_foreground"})
    out += fmt::format("{} #000000\n", key);
  for (int n = 0; out.size() < size; ++n)
    out +=
        fmt::format("map ctrl+shift+f{} launch --type=tab --cwd=current sh -c 'echo {}'\n", n, n);
  return out;
}

std::vector<std::string> temps_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().ends_with(".tmp"))
      out.push_back(entry.path().filename().string());
  return out;
}

// Moves the modification time of every temporary file in the directory an hour back: what a
// killed run left there long ago.
void age_temps(const fs::path& dir) {
  struct timespec times[2] = {};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  for (const std::string& name : temps_in(dir))
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

int wait_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

class Safety : public ::testing::Test {
 protected:
  Safety() {
    sandbox.record_programs({"kill", "kitty"});
    add_theme("dusk", every_slot("a1"));
    add_theme("dawn", every_slot("b2"));
    sandbox.set_time_limit(60'000);
  }
  void add_theme(const std::string& name, const core::SlotMap& colours) const {
    sandbox.dir().write(THEMES + name + ".toml", theme_file(name, "2001-01-01T00:00:00",
                                                            "2001-01-01T00:00:00", {}, colours));
  }
  std::string path(const std::string& rel) const { return (sandbox.dir() / rel).string(); }
  std::string file(const std::string& rel) const { return read_file(sandbox.dir() / rel); }
  // A file that a push rewrites, and what it holds before the push.
  struct PushedFile {
    const char* label;
    std::string config;
    std::string text;
    std::string format;
  };
  // A kitty configuration, and a Ghostty configuration whose theme line a push rewrites (the
  // theme it names is installed).
  std::vector<PushedFile> pushed_files() const {
    sandbox.dir().write("home/.config/ghostty/themes/Night", "background = #111111\n");
    return {{"a kitty configuration", KITTY, large_kitty(1 << 20), "kitty"},
            {"Ghostty's theme line", GHOSTTY, "theme = Night\nfont-size = 12\n", "ghostty"}};
  }
  // The push left the file as it found it changed, and said so, naming it once.
  void expect_changed_while_pushing(const RunResult& r, const PushedFile& c) const {
    EXPECT_EQ(r.status, 1) << c.label << ": " << r.err;
    EXPECT_NE(r.err.find(fmt::format("tintra: {}: {} changed while pushing - not written\n",
                                     c.format, path(c.config))),
              std::string::npos)
        << c.label << ": " << r.err;
  }
  BinaryRun sandbox;
};

// A run killed at any moment leaves the configuration whole: its old bytes or its new ones.
TEST_F(Safety, AKilledPushLeavesTheOldOrTheNewConfiguration) {
  const std::string old_text = large_kitty(5 << 20);
  sandbox.dir().write(KITTY, old_text);
  const std::vector<std::string> args{"use", "dusk", "--to", "kitty", "--no-reload"};
  const auto started = Clock::now();
  ASSERT_EQ(sandbox.run(args).status, 0);
  const auto one_run = Clock::now() - started;
  const std::string new_text = file(KITTY);
  ASSERT_NE(new_text, old_text);

  // The write comes at the end of a run, so the kills fall in its second half, spread by the
  // golden ratio so that however many the time allows cover it evenly.
  constexpr int KILLS = 40;
  const auto budget = Clock::now() + std::chrono::seconds(4);
  int torn = 0, runs = 0;
  for (int i = 0; i < KILLS && Clock::now() < budget; ++i, ++runs) {
    sandbox.dir().write(KITTY, old_text);
    const pid_t pid = sandbox.start(args);
    const double spread = std::fmod(i * 0.6180339887, 1.0);
    std::this_thread::sleep_for(
        std::chrono::duration_cast<Clock::duration>(one_run * (0.45 + 0.6 * spread)));
    ::kill(pid, SIGKILL);
    wait_status(pid);
    const std::string now = file(KITTY);
    if (now != old_text && now != new_text) ++torn;
  }
  EXPECT_EQ(torn, 0) << torn << " of " << runs << " killed runs left a torn configuration";

  // Whatever the kills left behind goes with the next write of the file once it is stale.
  sandbox.dir().write(KITTY, old_text);
  age_temps(sandbox.dir() / "home/.config/kitty");
  ASSERT_EQ(sandbox.run(args).status, 0);
  EXPECT_EQ(file(KITTY), new_text);
  EXPECT_EQ(temps_in(sandbox.dir() / "home/.config/kitty"), std::vector<std::string>{});
}

// A signal that ends a push while its temporary file is being written leaves the configuration
// as it was and no temporary file. Each push is stopped the moment its temporary file appears,
// so that the signal surely falls inside the write.
TEST_F(Safety, ASignalledPushLeavesNoTemporaryFile) {
  const std::string old_text = large_kitty(20 << 20);
  const fs::path kitty_dir = sandbox.dir() / "home/.config/kitty";
  // The signals' default actions, whatever the test runner left ignored, for the pushes to take.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  constexpr std::array<int, 3> SIGNALS = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, SIGNALS.size()> before{};
  for (std::size_t i = 0; i < SIGNALS.size(); ++i)
    ::sigaction(SIGNALS[i], &defaults, &before[i]);

  for (const int signal : SIGNALS) {
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
      sandbox.dir().write(KITTY, old_text);
      const int watch = ::inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      ASSERT_GE(::inotify_add_watch(watch, kitty_dir.c_str(), IN_CREATE), 0);
      const pid_t pid = sandbox.start({"use", "dusk", "--to", "kitty", "--no-reload"});
      alignas(inotify_event) char events[4096];
      bool created = false;
      int status = 0;
      // A push that ends without writing must not leave the test waiting for ever.
      while (!created) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) {
          ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the push ended without writing";
          continue;
        }
        const ssize_t n = ::read(watch, events, sizeof events);
        ASSERT_GT(n, 0);
        for (ssize_t at = 0; at < n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(events + at);
          if (event->len > 0 && std::string(event->name).ends_with(".tmp")) created = true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      ::kill(pid, SIGSTOP);
      while (::waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
      }
      ::close(watch);
      // Stopped after the write had ended already: no signal would fall inside it; again.
      caught = WIFSTOPPED(status) && !temps_in(kitty_dir).empty();
      if (caught) ::kill(pid, signal);
      ::kill(pid, SIGCONT);
      if (WIFSTOPPED(status)) status = wait_status(pid);
      if (!caught) continue;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
          << strsignal(signal) << ": status " << status;
      EXPECT_EQ(temps_in(kitty_dir), std::vector<std::string>{}) << strsignal(signal);
      EXPECT_TRUE(file(KITTY) == old_text) << strsignal(signal) << ": the configuration changed";
    }
    EXPECT_TRUE(caught) << strsignal(signal) << ": no push was stopped inside its write";
  }
  for (std::size_t i = 0; i < SIGNALS.size(); ++i)
    ::sigaction(SIGNALS[i], &before[i], nullptr);
}

// A configuration name too long to take ".<pid>.<random>.tmp" within the system's limit is pushed
// all the same.
TEST_F(Safety, AConfigurationWithALongNameIsPushed) {
  const std::string config = "configs/" + std::string(246, 'k') + ".conf";
  sandbox.dir().write(config, large_kitty(0));
  const RunResult r = sandbox.run({"use", "dusk", "--to", "kitty", "--config", config});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(file(config), large_kitty(0));
  EXPECT_EQ(temps_in(sandbox.dir() / "configs"), std::vector<std::string>{});
}

// Only the written file's own leftovers go, and only old ones: the user's files that look alike
// stay, and so does a fresh one, which may be a live write of a tintra in another pid namespace.
TEST_F(Safety, StaleTemporaryFilesOfDeadRunsGoOnTheNextWrite) {
  const auto dead = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    wait_status(child);
    return std::to_string(child);
  };
  const std::string kitty_dir = "home/.config/kitty/";
  sandbox.dir().write(KITTY, large_kitty(0));
  const std::vector<std::string> left = {kitty_dir + "kitty.conf." + dead() + ".tmp",
                                         THEMES + "fresh.toml." + dead() + ".tmp",
                                         STATE + "." + dead() + ".tmp"};
  std::vector<std::string> kept;
  for (const std::string& dir : {kitty_dir, THEMES}) {
    for (const std::string name : {"notes.20240101.tmp", "thesis.99999.tmp", "other.conf.123.tmp"})
      kept.push_back(dir + name);
  }
  for (const std::string& rel : left)
    sandbox.dir().write(rel, "half a file");
  for (const std::string& rel : kept)
    sandbox.dir().write(rel, "the user's own");
  for (const std::string& dir : {kitty_dir, THEMES, std::string("home/.config/tintra")})
    age_temps(sandbox.dir() / dir);
  const std::string live = kitty_dir + "kitty.conf." + dead() + ".tmp";
  sandbox.dir().write(live, "a write in another pid namespace");
  kept.push_back(live);

  EXPECT_EQ(sandbox.run({"use", "dusk", "--to", "kitty", "--no-reload"}).status, 0);
  EXPECT_EQ(sandbox.run({"new", "fresh", "--no-push"}).status, 0);

  for (const std::string& rel : left)
    EXPECT_FALSE(fs::exists(path(rel))) << rel;
  for (const std::string& rel : kept)
    EXPECT_TRUE(fs::exists(path(rel))) << rel;
}

// Two pushes at once: the file is one of the two whole results. A push whose file was replaced
// by the other after it read it does not overwrite it, and says so.
TEST_F(Safety, TwoPushesAtOnceLeaveOneWholeResult) {
  const std::string old_text = large_kitty(10 << 20);
  std::map<std::string, std::string> alone;
  for (const std::string theme : {"dusk", "dawn"}) {
    sandbox.dir().write(KITTY, old_text);
    ASSERT_EQ(sandbox.run({"use", theme, "--to", "kitty", "--no-reload"}).status, 0);
    alone[theme] = file(KITTY);
  }
  const auto budget = Clock::now() + std::chrono::seconds(5);
  for (int round = 0; round < 6 && Clock::now() < budget; ++round) {
    sandbox.dir().write(KITTY, old_text);
    auto push = [&](const char* theme) {
      return sandbox.run({"use", theme, "--to", "kitty", "--no-reload"});
    };
    auto first = std::async(std::launch::async, push, "dusk");
    auto second = std::async(std::launch::async, push, "dawn");
    const RunResult a = first.get();
    const RunResult b = second.get();
    const std::string changed =
        "tintra: kitty: " + path(KITTY) + " changed while pushing - not written\n";
    for (const RunResult* r : {&a, &b}) {
      EXPECT_TRUE(r->status == 0 || (r->status == 1 && r->err == changed)) << r->err;
    }
    EXPECT_TRUE(a.status == 0 || b.status == 0) << "one of them read the file first";
    const std::string now = file(KITTY);
    EXPECT_TRUE(now == alone["dusk"] || now == alone["dawn"])
        << "round " << round << ": " << now.size() << " bytes, neither whole result";
  }
}

// An editor that saves into the file itself, or a `>>`, keeps the file's device and inode: a line
// added that way while a push runs stays, and the push says it did not write.
TEST_F(Safety, AFileChangedInPlaceWhileAPushRunsKeepsTheChange) {
  const std::string appended = "# added meanwhile\n";
  sandbox.append_before_rename(appended);
  for (const PushedFile& c : pushed_files()) {
    sandbox.dir().write(c.config, c.text);

    const RunResult r = sandbox.run({"use", "dusk", "--to", c.format, "--no-reload"});

    expect_changed_while_pushing(r, c);
    EXPECT_EQ(file(c.config), c.text + appended) << c.label;
  }
}

// A file its owner made private while a push wrote it keeps its bytes and stays private: the new
// file was given the access the file had, which would have opened it again.
TEST_F(Safety, AFileMadePrivateWhileAPushRunsStaysPrivate) {
  sandbox.chmod_before_rename(0600);
  for (const PushedFile& c : pushed_files()) {
    sandbox.dir().write(c.config, c.text);
    fs::permissions(sandbox.dir() / c.config, fs::perms(0644));

    const RunResult r = sandbox.run({"use", "dusk", "--to", c.format, "--no-reload"});

    expect_changed_while_pushing(r, c);
    EXPECT_EQ(file(c.config), c.text) << c.label;
    EXPECT_EQ(fs::status(sandbox.dir() / c.config).permissions(), fs::perms(0600)) << c.label;
  }
}

// A file whose change time alone moved while a push ran (a touch, or a FUSE mount's attribute
// cache, which moves it with no byte written) still holds what the push read, and is pushed.
TEST_F(Safety, AFileOnlyTouchedWhileAPushRunsIsPushed) {
  sandbox.touch_before_rename();
  for (const PushedFile& c : pushed_files()) {
    sandbox.dir().write(c.config, c.text);

    const RunResult r = sandbox.run({"use", "dusk", "--to", c.format, "--no-reload"});

    EXPECT_EQ(r.status, 0) << c.label << ": " << r.err;
    EXPECT_EQ(r.err.find("changed while pushing"), std::string::npos) << c.label << ": " << r.err;
    EXPECT_NE(file(c.config), c.text) << c.label;
  }
  EXPECT_NE(file(KITTY).find("background " + every_slot("a1").at("background")), std::string::npos);
  EXPECT_EQ(file(GHOSTTY).find("theme = Night\n"), std::string::npos) << file(GHOSTTY);
}

// A directory of `store` shown at `at` by `rclone mount` with the cache mode given (its write
// cache by default), for as long as it lives; not mounted where rclone or FUSE cannot be had.
class RcloneMount {
 public:
  RcloneMount(const fs::path& store, const fs::path& at, const fs::path& cache,
              std::string_view cache_mode)
      : at_(at) {
    if (::access("/usr/bin/rclone", X_OK) != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) return;
    const std::string command = fmt::format(
        "/usr/bin/rclone mount '{}' '{}' --vfs-cache-mode {} --cache-dir '{}' --config '' "
        "--daemon --daemon-timeout 10s </dev/null >/dev/null 2>&1",
        store.string(), at.string(), cache_mode, cache.string());
    if (std::system(command.c_str()) != 0) return;
    for (int tries = 0; tries < 100 && !mounted_; ++tries) {
      std::ifstream table("/proc/self/mountinfo");
      for (std::string line; std::getline(table, line);) {
        if (line.find(" " + at.string() + " ") != std::string::npos &&
            line.find("fuse.rclone") != std::string::npos)
          mounted_ = true;
      }
      if (!mounted_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~RcloneMount() {
    if (!mounted_) return;
    const std::string command =
        fmt::format("/usr/bin/fusermount3 -u '{0}' 2>/dev/null || umount -l '{0}'", at_.string());
    static_cast<void>(std::system(command.c_str()));
  }
  RcloneMount(const RcloneMount&) = delete;
  RcloneMount& operator=(const RcloneMount&) = delete;

  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// A home on an rclone mount, where the sandbox's runs look for their files.
class RcloneHome {
 public:
  explicit RcloneHome(BinaryRun& sandbox, std::string_view cache_mode = "writes")
      : mount_(store_.path(), at_.path(), cache_.path(), cache_mode), home_(at_.path() / "home") {
    sandbox.set_env("HOME", home_.string());
    sandbox.set_env("XDG_CONFIG_HOME", (home_ / ".config").string());
  }
  bool mounted() const { return mount_.mounted(); }
  std::string path(const std::string& rel) const { return (home_ / rel).string(); }
  void put(const std::string& rel, const std::string& text) const {
    fs::create_directories((home_ / rel).parent_path());
    std::ofstream(home_ / rel) << text;
  }
  std::string read(const std::string& rel) const {
    std::string text;
    std::getline(std::ifstream(home_ / rel), text, '\0');
    return text;
  }
  // A theme in the library, every slot of it `every_slot(seed)`.
  void put_theme(const std::string& name, const std::string& seed) const {
    put(fmt::format(".config/tintra/themes/{}.toml", name),
        theme_file(name, "2001-01-01T00:00:00", "2001-01-01T00:00:00", {}, every_slot(seed)));
  }
  // The names in a directory, in the order it lists them.
  std::vector<std::string> names_in(const std::string& rel) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home_ / rel))
      names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  const TempDir store_, cache_, at_;
  const RcloneMount mount_;
  const fs::path home_;
};

// rclone's caches move a file's change time, size or inode number with no byte written: pushes
// back to back into a home on an rclone mount, with nothing else writing, all go through.
TEST_F(Safety, PushesBackToBackIntoAHomeOnAnRcloneMountAllGoThrough) {
  const RcloneHome home(sandbox);
  if (!home.mounted()) GTEST_SKIP() << "no rclone mount can be had here";
  home.put_theme("dusk", "a1");
  home.put_theme("dawn", "b2");
  home.put(".config/kitty/kitty.conf", large_kitty(0));
  home.put(".config/ghostty/config", "theme = dusk\nfont-size = 12\n");
  for (const auto& [format, runs] : {std::pair<std::string, int>{"kitty", 30}, {"ghostty", 10}}) {
    for (int i = 0; i < runs; ++i) {
      const RunResult r =
          sandbox.run({"use", i % 2 == 0 ? "dawn" : "dusk", "--to", format, "--no-reload"});
      EXPECT_EQ(r.status, 0) << format << " push " << i << ": " << r.err;
    }
  }
  EXPECT_NE(
      home.read(".config/kitty/kitty.conf").find("background " + every_slot("a1").at("background")),
      std::string::npos);
}

// On an rclone mount a file's change time is its modification time, and a file keeps its inode
// number when another is renamed over it: an edit of the same size made while a push writes, its
// modification time put back (`cp -p`, a sync tool), leaves the file's status as the push read it.
// The edit is kept all the same, and the push says so.
TEST_F(Safety, AnEditOnAnRcloneMountThatPutsTheTimesBackIsKept) {
  const RcloneHome home(sandbox);
  if (!home.mounted()) GTEST_SKIP() << "no rclone mount can be had here";
  home.put_theme("dusk", "a1");
  home.put(".config/kitty/kitty.conf", "font_size 12\n" + large_kitty(0));
  sandbox.edit_keeping_times_before_rename("font_size 13");

  const RunResult r = sandbox.run({"use", "dusk", "--to", "kitty", "--no-reload"});

  const std::string kitty = home.path(".config/kitty/kitty.conf");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(kitty + " changed while pushing - not written"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("pushed to"), std::string::npos) << r.err;
  EXPECT_EQ(home.read(".config/kitty/kitty.conf"), "font_size 13\n" + large_kitty(0));
}

// Without a write cache, rclone brings back a file removed while it is still open once it is
// closed: a push refused as changed (an editor saved over the configuration meanwhile) closes its
// temporary file before removing it, and leaves no copy of the configuration beside it.
TEST_F(Safety, APushRefusedOnAnRcloneMountWithoutAWriteCacheLeavesNoTemporaryFile) {
  for (const char* mode : {"off", "minimal"}) {
    SCOPED_TRACE(mode);
    const RcloneHome home(sandbox, mode);
    if (!home.mounted()) GTEST_SKIP() << "no rclone mount can be had here";
    home.put_theme("dusk", "a1");
    home.put(".config/kitty/kitty.conf", "font_size 12\n" + large_kitty(0));
    sandbox.replace_before_rename("font_size 13\n");

    const RunResult r = sandbox.run({"use", "dusk", "--to", "kitty", "--no-reload"});

    const std::string kitty = home.path(".config/kitty/kitty.conf");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(kitty + " changed while pushing - not written"), std::string::npos)
        << r.err;
    EXPECT_EQ(home.read(".config/kitty/kitty.conf"), "font_size 13\n");
    EXPECT_EQ(home.names_in(".config/kitty"), std::vector<std::string>{"kitty.conf"});
  }
}

// The same mount: a push ended by a signal while it writes closes its temporary file before it
// removes it, so that the file does not come back when the process's descriptors close.
TEST_F(Safety, APushSignalledOnAnRcloneMountWithoutAWriteCacheLeavesNoTemporaryFile) {
  const RcloneHome home(sandbox, "off");
  if (!home.mounted()) GTEST_SKIP() << "no rclone mount can be had here";
  home.put_theme("dusk", "a1");
  home.put(".config/kitty/kitty.conf", large_kitty(20 << 20));
  const auto listing = [&] { return home.names_in(".config/kitty"); };
  const pid_t pid = sandbox.start({"use", "dusk", "--to", "kitty", "--no-reload"});
  // A push that ends before its temporary file is seen leaves nothing to test.
  bool writing = false;
  int status = 0;
  for (int i = 0; i < 2000 && !writing; ++i) {
    writing =
        std::ranges::any_of(listing(), [](const std::string& n) { return n.ends_with(".tmp"); });
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGTERM);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!writing || !WIFSIGNALED(status)) GTEST_SKIP() << "the push ended before the signal";
  EXPECT_EQ(listing(), std::vector<std::string>{"kitty.conf"});
}

// tintra's own files keep a change of their access made while they are written: a theme replaced
// by an import, the state file and an exported Ghostty theme, each made private at the rename,
// stay private and hold what tintra wrote.
TEST_F(Safety, TintrasOwnFilesMadePrivateWhileWrittenStayPrivate) {
  const std::string exported = "home/.config/ghostty/themes/dusk";
  sandbox.dir().write("source.conf", "background #123456\n");
  sandbox.dir().write(THEMES + "aa.toml", "");
  sandbox.dir().write(STATE, "");
  sandbox.dir().write(exported, "background = #000000\n");
  sandbox.dir().write(GHOSTTY, "theme = dusk\n");
  for (const std::string& rel : {THEMES + "aa.toml", STATE, exported})
    fs::permissions(sandbox.dir() / rel, fs::perms(0644));
  sandbox.chmod_before_rename(0600);
  const struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string holds;
  } cases[] = {
      {{"import", "aa", "--config", path("source.conf"), "--force"}, THEMES + "aa.toml", "#123456"},
      {{"use", "dawn", "--no-push"}, STATE, "dawn"},
      {{"use", "dusk", "--to", "ghostty", "--no-reload"},
       exported,
       every_slot("a1").at("background")},
  };
  for (const Case& c : cases) {
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.status, 0) << c.file << ": " << r.err;
    EXPECT_NE(file(c.file).find(c.holds), std::string::npos) << c.file << ": " << file(c.file);
    EXPECT_EQ(fs::status(sandbox.dir() / c.file).permissions(), fs::perms(0600)) << c.file;
  }
}

// A tintra that is pid 1 of a container, killed in the middle of a push, leaves a temporary file
// with its process id; the next container's tintra is pid 1 again, and its push is not stopped by
// that leftover.
TEST_F(Safety, ARunKilledAsPidOneOfAContainerBlocksNoLaterRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make a pid namespace";
  sandbox.launch_through({"/usr/bin/unshare", "--pid", "--fork", "--mount-proc"});
  if (sandbox.run({"--version"}).status != 0) {
    GTEST_SKIP() << "unshare cannot make a pid namespace here";
  }
  const std::vector<std::string> args{"use", "dusk", "--to", "kitty", "--no-reload"};
  const fs::path kitty_dir = sandbox.dir() / "home/.config/kitty";
  sandbox.dir().write(KITTY, large_kitty(0));
  sandbox.exit_before_rename(true);
  const RunResult killed = sandbox.run(args);
  ASSERT_EQ(killed.status, 137) << killed.err;
  const std::vector<std::string> left = temps_in(kitty_dir);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left.front().starts_with("kitty.conf.1.")) << left.front();
  ASSERT_EQ(file(KITTY), large_kitty(0));

  sandbox.exit_before_rename(false);
  const RunResult again = sandbox.run(args);

  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(file(KITTY), large_kitty(0));
  // Fresh, the leftover may be a live write of a tintra in another pid namespace: it stays.
  EXPECT_EQ(temps_in(kitty_dir), left);
}

// Nothing in the library can make a command wait for ever or read without end.
TEST_F(Safety, FifosAndDevicesInTheLibraryAreRefusedWithoutWaiting) {
  // Short: a reader of /dev/zero that does not stop grows by gigabytes a second.
  sandbox.set_time_limit(5'000);
  ASSERT_EQ(::mkfifo(path(THEMES + "piped.toml").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path(THEMES + "zero.toml"));
  ASSERT_EQ(::mkfifo(path(STATE).c_str(), 0600), 0);

  const RunResult listed = sandbox.run({"list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("dusk"), std::string::npos) << listed.out;

  for (const std::string name : {"piped", "zero"}) {
    const RunResult shown = sandbox.run({"show", name});
    EXPECT_EQ(shown.status, 1) << name;
    EXPECT_EQ(shown.err, "tintra: no such theme: " + name + "\n");
  }

  const RunResult made = sandbox.run({"new", "piped", "--force", "--no-push"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::is_regular_file(path(THEMES + "piped.toml")));
  EXPECT_TRUE(fs::is_regular_file(path(STATE)));
  EXPECT_EQ(file(STATE), "current = \"piped\"\n");
}

TEST_F(Safety, AConfigurationThatIsNoFileIsNamedSo) {
  fs::create_directories(path("adir"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  sandbox.set_time_limit(20'000);
  for (const std::string& config : {path("adir"), path("fifo"), std::string("/dev/null")}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", "--format", "kitty", "--config", config},
          {"use", "dusk", "--to", "kitty", "--config", config}}) {
      const RunResult r = sandbox.run(args);
      EXPECT_EQ(r.status, 1) << args[0] << " " << config;
      EXPECT_NE(r.err.find("not a regular file: " + config), std::string::npos)
          << args[0] << ": " << r.err;
    }
  }
}

TEST_F(Safety, AThemeWithoutColoursIsNotPushed) {
  sandbox.dir().write(THEMES + "blank.toml", "[theme]\nname = \"blank\"\n");
  const std::string config = large_kitty(0);
  sandbox.dir().write(KITTY, config);
  const RunResult r = sandbox.run({"use", "blank", "--to", "kitty"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tintra: theme blank holds no colours - nothing pushed\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(file(KITTY), config);
}

// Root reads every file, so the unreadable cases run as an unprivileged user.
class Unprivileged : public Safety {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) return;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody to drop to";
    // The whole sandbox belongs to that user, so only the modes below keep it out.
    for (const auto& entry : fs::recursive_directory_iterator(sandbox.dir().path()))
      ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chown(sandbox.dir().path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    sandbox.run_as(nobody->pw_uid, nobody->pw_gid);
  }
};

TEST_F(Unprivileged, AnUnreadableThemeFailsEveryCommandAndPushesNothing) {
  const std::string config = large_kitty(0);
  sandbox.dir().write(KITTY, config);
  ASSERT_EQ(::chmod(path(THEMES + "dusk.toml").c_str(), 0), 0);
  const std::string message =
      "tintra: cannot read " + path(THEMES + "dusk.toml") + ": Permission denied\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"show", "dusk"},
                                               {"--dump", "dusk"},
                                               {"edit", "dusk"},
                                               {"use", "dusk", "--to", "kitty"}}) {
    const RunResult r = sandbox.run(args);
    EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << args[0] << ": " << r.err;
    EXPECT_EQ(r.out.find("#808080"), std::string::npos) << args[0] << ": no grey preview";
  }
  EXPECT_EQ(file(KITTY), config);
}

TEST_F(Unprivileged, UnreadableConfigurationsAndLibrariesNameTheCause) {
  const std::string config = large_kitty(0);
  sandbox.dir().write(KITTY, config);
  ASSERT_EQ(::chmod(path(KITTY).c_str(), 0), 0);
  const std::string denied = path(KITTY) + ": Permission denied";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", "--format", "kitty", "--config", path(KITTY)},
        {"use", "dusk", "--to", "kitty", "--config", path(KITTY)},
        {"import", "mine", "--from", "kitty", "--config", path(KITTY)}}) {
    const RunResult r = sandbox.run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find(denied), std::string::npos) << args[0] << ": " << r.err;
    EXPECT_EQ(r.err.find("no colours"), std::string::npos) << args[0] << ": " << r.err;
  }

  // A themes directory that cannot be searched hides every theme: each command says so, as the
  // list does, instead of calling the theme missing.
  ASSERT_EQ(::chmod(path(THEMES).c_str(), 0), 0);
  const std::string hidden =
      "tintra: " + path(THEMES).substr(0, path(THEMES).size() - 1) + ": Permission denied\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, {"use", "dusk"}, {"show", "dusk"}, {"--dump", "dusk"}}) {
    const RunResult r = sandbox.run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, hidden) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
  }
  ::chmod(path(THEMES).c_str(), 0755);
}

// An unprivileged user's push keeps the set-id bits of the user's own file, and says so when a
// file that the user may write but does not own, or whose group the user is not in, cannot keep
// its owner or group; a set-id bit goes with the owner or group it stood for.
TEST_F(Unprivileged, SetIdBitsStayAndALostOwnerOrGroupIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the files to other owners";
  const passwd* nobody = ::getpwnam("nobody");
  const std::string user = nobody->pw_name;
  const std::string root_group = ::getgrgid(0)->gr_name;
  const std::string own_group = ::getgrgid(nobody->pw_gid)->gr_name;
  struct Case {
    const char* label;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    mode_t after_mode;
    uid_t after_uid;
    gid_t after_gid;
    std::string line;
  } cases[] = {
      {"the user's own", nobody->pw_uid, nobody->pw_gid, 06755, 06755, nobody->pw_uid,
       nobody->pw_gid, ""},
      {"root's, group-writable", 0, nobody->pw_gid, 04664, 0664, nobody->pw_uid, nobody->pw_gid,
       "owner root could not be kept - the file now belongs to " + user +
           ", without its set-user-ID bit"},
      {"in a group the user is not in", nobody->pw_uid, 0, 02646, 0646, nobody->pw_uid,
       nobody->pw_gid,
       "group " + root_group + " could not be kept - the file now belongs to group " + own_group +
           ", without its set-group-ID bit"},
      {"root's in root's group, writable by all", 0, 0, 0666, 0666, nobody->pw_uid, nobody->pw_gid,
       "owner root and group " + root_group + " could not be kept - the file now belongs to " +
           user + " and group " + own_group},
  };
  // The user's own directory, as every configuration directory is.
  sandbox.dir().write(KITTY, "");
  const std::string kitty_dir = path("home/.config/kitty");
  ASSERT_EQ(::chown(kitty_dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  for (const Case& c : cases) {
    sandbox.dir().write(KITTY, large_kitty(0));
    ASSERT_EQ(::chown(path(KITTY).c_str(), c.uid, c.gid), 0) << c.label;
    ASSERT_EQ(::chmod(path(KITTY).c_str(), c.mode), 0) << c.label;

    const RunResult r = sandbox.run({"use", "dusk", "--to", "kitty", "--no-reload"});

    EXPECT_EQ(r.status, 0) << c.label << ": " << r.err;
    EXPECT_NE(file(KITTY), large_kitty(0)) << c.label;
    struct stat st {};
    ASSERT_EQ(::stat(path(KITTY).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after_mode) << c.label;
    EXPECT_EQ(st.st_uid, c.after_uid) << c.label;
    EXPECT_EQ(st.st_gid, c.after_gid) << c.label;
    const std::string pushed = "tintra: kitty: pushed to " + path(KITTY) + "\n";
    const std::string expected =
        c.line.empty() ? pushed : pushed + "tintra: kitty: " + path(KITTY) + ": " + c.line + "\n";
    EXPECT_NE(r.err.find(expected), std::string::npos) << c.label << ": " << r.err;
    EXPECT_EQ(r.err.find("could not be kept") != std::string::npos, !c.line.empty()) << c.label;
  }
}

// A KITTY_PID left over from a closed kitty may name any process by now.
TEST_F(Safety, AStaleKittyPidSignalsNoOtherProgram) {
  sandbox.dir().write(KITTY, large_kitty(0));
  const auto sleeper = path("notakitty");
  fs::create_symlink("/bin/sleep", sleeper);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl(sleeper.c_str(), "notakitty", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
  for (int i = 0; i < 10'000 && read_file(comm) != "notakitty\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(read_file(comm), "notakitty\n");
  sandbox.set_env("KITTY_PID", std::to_string(pid));

  const RunResult r = sandbox.run({"use", "dusk", "--to", "kitty"});
  const bool alive = ::waitpid(pid, nullptr, WNOHANG) == 0;
  ::kill(pid, SIGKILL);
  wait_status(pid);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(alive) << "notakitty got the signal";
  EXPECT_EQ(file("kitty.args"), "@ load-config\n") << "the remote-control command instead";
}

// A /proc file reports no size and may go on for gigabytes; a sparse file claims more than the
// machine holds. Neither is read into memory, and nothing is written.
TEST_F(Safety, EndlessAndHugeConfigurationsAreRefusedInBoundedMemory) {
  sandbox.set_memory_limit(1024);
  const std::string endless = "/proc/self/pagemap";
  if (::access(endless.c_str(), R_OK) != 0) GTEST_SKIP() << endless << " cannot be read here";
  const std::string including = large_kitty(0) + "include " + endless + "\n";
  sandbox.dir().write(KITTY, including);
  const std::string huge = path("huge.conf");
  { std::ofstream{huge}; }
  std::error_code no_room;
  fs::resize_file(huge, std::uintmax_t{64} << 30, no_room);
  if (no_room) GTEST_SKIP() << "no sparse file of 64 GB here: " << no_room.message();

  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"use", "dusk", "--to", "kitty"}, "tintra: kitty: " + endless + ": file too large\n"},
      {{"show", "--format", "kitty", "--config", huge}, "tintra: " + huge + ": file too large\n"},
      {{"use", "dusk", "--to", "kitty", "--config", huge},
       "tintra: kitty: " + huge + ": file too large\n"},
      {{"import", "big", "--from", "kitty", "--config", huge},
       "tintra: " + huge + ": file too large\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = sandbox.run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos)
        << c.args[0] << " " << c.args.back() << ": " << r.err;
  }
  EXPECT_EQ(file(KITTY), including);
  EXPECT_EQ(fs::file_size(huge), std::uintmax_t{64} << 30);
  EXPECT_EQ(temps_in(fs::path(path(KITTY)).parent_path()), std::vector<std::string>{});
  EXPECT_EQ(temps_in(sandbox.dir().path()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(path(THEMES + "big.toml")));
}

// A thread named "kitty" inside another program: its id answers in /proc like a process's, and a
// signal sent to it reaches the whole program, which SIGUSR1 ends.
TEST_F(Safety, AKittyPidNamingAThreadOfAnotherProgramSignalsNothing) {
  sandbox.dir().write(KITTY, large_kitty(0));
  int ids[2];
  ASSERT_EQ(::pipe(ids), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    std::thread([out = ids[1]] {
      ::prctl(PR_SET_NAME, "kitty", 0, 0, 0);
      const pid_t tid = ::gettid();
      if (::write(out, &tid, sizeof tid) != sizeof tid) ::_exit(1);
      for (;;)
        ::pause();
    }).detach();
    for (;;)
      ::pause();
  }
  ::close(ids[1]);
  pid_t tid = 0;
  const bool told = ::read(ids[0], &tid, sizeof tid) == static_cast<ssize_t>(sizeof tid);
  ::close(ids[0]);
  const std::string comm = told ? read_file("/proc/" + std::to_string(tid) + "/comm") : "";
  sandbox.set_env("KITTY_PID", std::to_string(tid));

  const RunResult r = told ? sandbox.run({"use", "dusk", "--to", "kitty"}) : RunResult{};
  // A fatal signal fixes how the program ends when it is sent: one that tintra signalled ends by
  // SIGUSR1 even if it is still dying now.
  ::kill(program, SIGKILL);
  const int ended = wait_status(program);
  ASSERT_TRUE(told);
  ASSERT_EQ(comm, "kitty\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGKILL)
      << "the program holding the thread got the signal: " << ended;
  EXPECT_EQ(file("kitty.args"), "@ load-config\n") << "the remote-control command instead";
}

// Another user's Ghostty is none of ours, even for root: a single-instance Ghostty run as nobody
// is neither signalled (SIGUSR2 would end most programs) nor reported reloaded.
TEST_F(Safety, AnotherUsersGhosttyIsNotSignalled) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can start a process as another user";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody to run the other Ghostty as";
  std::string ghostty_config;
  for (int i = 0; i < 16; ++i)
    ghostty_config += fmt::format("palette = {}=#000000\n", i);
  for (const char* key : {"background", "foreground", "cursor-color", "cursor-text",
                          "selection-background", "selection-foreground"})
    ghostty_config += fmt::format("{} = #000000\n", key);
  sandbox.dir().write(GHOSTTY, ghostty_config);
  // The sandbox may be closed to nobody; the program lies where every user may reach it. Its
  // name gives the command name; its first argument, free text to sleep, gives the command line
  // of a single-instance Ghostty.
  TempDir shared;
  fs::permissions(shared.path(), fs::perms(0755));
  const std::string program = (shared / "ghostty").string();
  fs::create_symlink("/bin/sleep", program);
  int exec_done[2];
  ASSERT_EQ(::pipe2(exec_done, O_CLOEXEC), 0);
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0) {
      ::execl(program.c_str(), "ghostty --gtk-single-instance=true", "60",
              static_cast<char*>(nullptr));
    }
    const int error = errno;
    if (::write(exec_done[1], &error, sizeof error) != sizeof error) ::_exit(126);
    ::_exit(127);
  }
  ::close(exec_done[1]);
  // The pipe closes without a word when the exec succeeds.
  int error = 0;
  const bool started = ::read(exec_done[0], &error, sizeof error) == 0;
  ::close(exec_done[0]);

  const RunResult r = started ? sandbox.run({"use", "dusk", "--to", "ghostty"}) : RunResult{};
  ::kill(pid, SIGKILL);
  const int ended = wait_status(pid);
  ASSERT_TRUE(started) << std::strerror(error);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGKILL)
      << "nobody's ghostty got a signal: " << ended;
  EXPECT_EQ((r.out + r.err).find("reloaded"), std::string::npos) << r.out << r.err;
}

TEST_F(Safety, AnImportOriginWithQuotesReadsBackExactly) {
  const std::string weird = "we\"ird\\dir/kitty.conf";
  sandbox.dir().write(weird, large_kitty(0));
  const RunResult r = sandbox.run({"import", "q", "--from", "kitty", "--config", weird});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto parsed = library::themes::parse_text(file(THEMES + "q.toml"));
  EXPECT_EQ(parsed.sections.at("theme").at("source"), "kitty:" + weird);
  EXPECT_EQ(parsed.skipped, 0u);

  // A later save keeps the line as it is.
  ASSERT_EQ(sandbox.run({"new", "q", "--force", "--no-push"}).status, 0);
  const auto again = library::themes::parse_text(file(THEMES + "q.toml"));
  EXPECT_EQ(again.sections.at("theme").at("source").find("import origin"), std::string::npos);
}

// Root running tintra with another user's configuration home (sudo -E) meets the links that
// user planted into the system's directories: the theme, the state file, the exported theme and
// the shipped theme's copy are each refused with the path, and nothing is made or changed there.
// The program built for tests fences a scratch directory as it fences "/etc".
TEST_F(Safety, LinksIntoTheFenceAreRefusedForEveryFileWritten) {
  const TempDir fence;
  sandbox.fence(fence.str());
  const std::string config = path("home/.config");
  add_theme("passwd", every_slot("00"));
  struct Case {
    const char* label;
    std::string link;
    std::function<void()> arrange;
    std::vector<std::string> args;
    std::string refused;
  } cases[] = {
      {"a theme",
       config + "/tintra/themes",
       [] {},
       {"import", "evil", "--from", "kitty"},
       config + "/tintra/themes"},
      {"the state file",
       config + "/tintra",
       [&] { fence.write("themes/dusk.toml", file(THEMES + "dusk.toml")); },
       {"use", "dusk", "--no-push"},
       config + "/tintra"},
      {"an exported theme",
       config + "/ghostty/themes",
       [] {},
       {"use", "passwd", "--to", "ghostty", "--ghostty-native", "--no-reload"},
       config + "/ghostty/themes"},
      {"a shipped theme's copy and the export after it",
       config + "/ghostty/themes",
       [&] {
         sandbox.dir().write(GHOSTTY, "theme = evil\n");
         sandbox.dir().write("resources/themes/evil", "background = #000000\n");
         sandbox.set_env("GHOSTTY_RESOURCES_DIR", path("resources"));
       },
       {"use", "dusk", "--to", "ghostty", "--no-reload"},
       config + "/ghostty/themes"},
  };
  for (const Case& c : cases) {
    fs::remove_all(fence.path());
    fence.write("passwd", "root:x:0:0\n");
    sandbox.dir().write(KITTY, large_kitty(0));
    sandbox.dir().write(GHOSTTY, "background = #000000\n");
    c.arrange();
    const auto kept =
        fs::path(c.link).replace_filename(fs::path(c.link).filename().string() + ".kept");
    if (fs::exists(c.link)) fs::rename(c.link, kept);
    fs::create_directories(fs::path(c.link).parent_path());
    fs::create_directory_symlink(fence.path(), c.link);
    std::vector<std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(fence.path()))
      before.push_back(entry.path().string());

    const RunResult r = sandbox.run(c.args);

    EXPECT_EQ(r.status, 1) << c.label << ": " << r.err;
    EXPECT_NE(r.err.find("refusing to write system path: " + c.refused), std::string::npos)
        << c.label << ": " << r.err;
    std::vector<std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(fence.path()))
      after.push_back(entry.path().string());
    EXPECT_EQ(after, before) << c.label;
    EXPECT_EQ(read_file(fence / "passwd"), "root:x:0:0\n") << c.label;
    fs::remove(c.link);
    if (fs::exists(kept)) fs::rename(kept, c.link);
  }
}

// An overlay on the system's directory shows what its lower directories hold and keeps its
// changes in its upper one: a theme written through a link into either lands there. The
// program built for tests fences a scratch directory as it fences "/etc".
TEST_F(Safety, LinksIntoTheLayersOfAnOverlayOnTheFenceAreRefused) {
  const TempDir fence, layers;
  for (const char* layer : {"lower", "upper", "work"})
    fs::create_directories(layers / layer);
  layers.write("lower/passwd", "root:x:0:0\n");
  sandbox.fence(fence.str());
  sandbox.dir().write(KITTY, large_kitty(0));
  const std::string themes = path(THEMES.substr(0, THEMES.size() - 1));
  const int status = in_private_mounts([&] {
    mount_or_leave("overlay", fence.path(), "overlay", 0,
                   fmt::format("lowerdir={},upperdir={},workdir={}", (layers / "lower").string(),
                               (layers / "upper").string(), (layers / "work").string()));
    fs::rename(themes, themes + ".kept");
    for (const char* layer : {"lower", "upper"}) {
      fs::create_directory_symlink(layers / layer, themes);
      const RunResult r = sandbox.run({"import", "evil", "--from", "kitty"});
      EXPECT_EQ(r.status, 1) << layer << ": " << r.err;
      EXPECT_NE(r.err.find("refusing to write system path: " + themes), std::string::npos)
          << layer << ": " << r.err;
      fs::remove(themes);
    }
    EXPECT_EQ(read_file(fence / "passwd"), "root:x:0:0\n");
    EXPECT_TRUE(fs::is_empty(layers / "upper"));
    EXPECT_EQ(fs::directory_iterator(layers / "lower")->path().filename(), "passwd");
  });
  if (status == NO_MOUNTS) GTEST_SKIP() << "cannot mount an overlay here (the reason is above)";
  EXPECT_EQ(status, 0);
}

// Root running tintra with a user's GHOSTTY_RESOURCES_DIR (sudo -E) copies the shipped theme that
// the user's configuration names into the user's themes directory: a shipped name planted as a
// link to a file only root can reach must not come out readable by that user.
TEST_F(Safety, AShippedThemeCopyOpensToNoOneWhatTheyCouldNotReadBefore) {
  ASSERT_EQ(::chmod(sandbox.dir().path().c_str(), 0755), 0);
  struct Case {
    const char* label;
    mode_t dir_mode;
    unsigned copied;
  } cases[] = {
      {"a readable file in root's private directory", 0700, 0600},
      {"a shipped theme anyone may read", 0755, 0644},
  };
  for (const Case& c : cases) {
    fs::remove_all(path("home/.config/ghostty/themes"));
    const fs::path secret = sandbox.dir().write("private/secret", "background = #000000\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(path("private").c_str(), c.dir_mode), 0);
    fs::create_directories(path("resources/themes"));
    fs::remove(path("resources/themes/evil"));
    fs::create_symlink(secret, path("resources/themes/evil"));
    sandbox.set_env("GHOSTTY_RESOURCES_DIR", path("resources"));
    sandbox.dir().write(GHOSTTY, "theme = evil\n");

    const RunResult r = sandbox.run({"use", "dusk", "--to", "ghostty", "--no-reload"});

    EXPECT_EQ(r.status, 0) << c.label << ": " << r.err;
    const fs::path copy = path("home/.config/ghostty/themes/evil");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(copy))) << c.label;
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0) << c.label;
    EXPECT_EQ(st.st_mode & 07777, c.copied) << c.label;
  }
}

// The fence is the program's own: only the program built for tests takes a directory to fence,
// or a change to make before a rename, from the environment; the program itself never mentions
// either variable.
TEST(Fence, NothingOutsideTheProgramMovesIt) {
  const std::string program = read_file(TINTRA_BINARY);
  const std::string for_tests = read_file(TINTRA_FENCED_BINARY);
  ASSERT_FALSE(program.empty());
  for (const std::string variable :
       {"TINTRA_TEST_FENCE", "TINTRA_TEST_APPEND_BEFORE_RENAME", "TINTRA_TEST_TOUCH_BEFORE_RENAME",
        "TINTRA_TEST_EXIT_BEFORE_RENAME"}) {
    EXPECT_EQ(program.find(variable), std::string::npos) << variable;
    EXPECT_NE(for_tests.find(variable), std::string::npos) << variable;
  }
}

}  // namespace
}  // namespace tintra::testing
