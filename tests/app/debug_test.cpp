#include "app/debug.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>

#include "support/fake_env.hpp"
#include "support/tempdir.hpp"

namespace tintra::app::debug {
namespace {

class DebugLog : public ::testing::Test {
 protected:
  // The trace the table's variables give.
  Trace trace() const { return Trace::from(env.with()); }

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

TEST_F(DebugLog, StatisticsLines) {
  env.set("TINTRA_DEBUG", "1");
  EXPECT_EQ(emitted([&] { stages(trace(), 1.0, 2.5, 0.0004); }),
            "tintra.app: stages key=1.000ms frame=2.500ms draw=0.000ms\n");
  EXPECT_EQ(emitted([&] { redraw(trace(), 120, 40, 38, 5, 17, 96); }),
            "tintra.app: redraw 120x40: 38 rows, 5 blocks, sel=17, widest=96\n");
}

}  // namespace
}  // namespace tintra::app::debug
