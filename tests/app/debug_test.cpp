#include "app/debug.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>

#include "cli/session.hpp"
#include "support/fake_env.hpp"
#include "support/fenced_dir.hpp"
#include "support/tempdir.hpp"

namespace tintra::app::debug {
namespace {

class DebugLog : public ::testing::Test {
 protected:
  // The trace the table's variables give, its log written as the program writes it.
  Trace trace() const { return cli::debug_trace(env.with()); }

  // What one message left on standard error.
  static std::string emitted(const std::function<void()>& write) {
    ::testing::internal::CaptureStderr();
    write();
    return ::testing::internal::GetCapturedStderr();
  }

  testing::TempDir dir;
  testing::EnvTable env;
};

TEST_F(DebugLog, OffUnlessTintraDebugIsPresent) {
  const auto log = dir / "log";
  env.set("TINTRA_DEBUG_LOG", log.string());
  EXPECT_EQ(emitted([&] { emit(trace(), "hidden"); }), "");
  EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(DebugLog, AnEmptyValueTurnsItOnAndTheLogIsAppended) {
  const auto log = dir.write("log", "old\n");
  env.set("TINTRA_DEBUG", "");
  env.set("TINTRA_DEBUG_LOG", log.string());
  EXPECT_EQ(emitted([&] { emit(trace(), "prompt 'hex'"); }), "tintra.app: prompt 'hex'\n");
  EXPECT_EQ(testing::read_file(log), "old\ntintra.app: prompt 'hex'\n");
}

TEST_F(DebugLog, ANewLogFileHonoursTheCreationMask) {
  const auto log = dir / "new.log";
  env.set("TINTRA_DEBUG", "1");
  env.set("TINTRA_DEBUG_LOG", log.string());
  const mode_t mask = ::umask(027);
  emitted([&] { emit(trace(), "x"); });
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DebugLog, AnUnusableLogStillWritesStandardError) {
  env.set("TINTRA_DEBUG", "1");
  for (const std::string& path : {std::string(""), dir.str(), dir.str() + "/missing/log"}) {
    env.set("TINTRA_DEBUG_LOG", path);
    EXPECT_EQ(emitted([&] { emit(trace(), "still"); }), "tintra.app: still\n") << path;
  }
}

TEST_F(DebugLog, APipeWithoutAReaderDoesNotStopTheSession) {
  const auto fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  env.set("TINTRA_DEBUG", "1");
  env.set("TINTRA_DEBUG_LOG", fifo.string());
  EXPECT_EQ(emitted([&] { emit(trace(), "on"); }), "tintra.app: on\n");
}

// The trace writes its log only through the writer handed to it: the path comes from an
// environment that may be another user's.
TEST_F(DebugLog, WithoutAWriterTheLogIsNeverTouched) {
  const auto log = dir / "log";
  env.set("TINTRA_DEBUG", "1");
  env.set("TINTRA_DEBUG_LOG", log.string());
  EXPECT_EQ(emitted([&] { emit(Trace::from(env.with()), "only here"); }),
            "tintra.app: only here\n");
  EXPECT_FALSE(std::filesystem::exists(log));
}

// Root running the session with a user's environment (sudo -E) meets a log name that user
// planted as a link into the system's directory: the line still shows on standard error, and
// nothing is made or appended there.
TEST_F(DebugLog, ALogLinkedIntoTheFenceIsNeverWritten) {
  const testing::SystemDir system;
  const auto victim = system.dir().write("passwd", "root:x:0:0\n");
  env.set("TINTRA_DEBUG", "1");
  for (const auto& into : {std::filesystem::path(system.path()) / "ld.so.preload", victim}) {
    const auto log = dir / "debug.log";
    std::filesystem::create_symlink(into, log);
    env.set("TINTRA_DEBUG_LOG", log.string());
    EXPECT_EQ(emitted([&] { emit(trace(), "resize to 80x24"); }), "tintra.app: resize to 80x24\n");
    std::filesystem::remove(log);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(system.path()) / "ld.so.preload"));
  EXPECT_EQ(testing::read_file(victim), "root:x:0:0\n");
}

TEST_F(DebugLog, StatisticsLines) {
  env.set("TINTRA_DEBUG", "1");
  EXPECT_EQ(emitted([&] { stages(trace(), 1.0, 2.5, 0.0004); }),
            "tintra.app: stages key=1.000ms frame=2.500ms draw=0.000ms\n");
  EXPECT_EQ(emitted([&] { redraw(trace(), 120, 40, 38, 5, 17, 96); }),
            "tintra.app: redraw 120x40: 38 rows, 5 blocks, sel=17, widest=96\n");
}

}  // namespace
}  // namespace tintra::app::debug
