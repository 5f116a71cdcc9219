#include "app/prompts.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>
#include <functional>
#include <sstream>
#include <thread>

namespace tintra::app::prompts {
namespace {

TEST(Prompts, ReadsOneTrimmedLine) {
  struct Case {
    const char* what;
    std::string input;
    std::optional<std::string> expected;
  } cases[] = {
      {"a word", "yes\n", "yes"},
      {"empty line is an empty answer", "\n", ""},
      {"end of input is no answer", "", std::nullopt},
      {"blanks and CRLF removed", "  y \t\r\n", "y"},
      {"unicode white space removed", "\u3000ja\u00a0\n", "ja"},
      {"last line without a line feed", "last", "last"},
      {"only the first line", "a\nb\n", "a"},
      {"bytes that are not UTF-8", "\xFFno\n", std::nullopt},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    EXPECT_EQ(read_prompt_line("label? ", in, out), c.expected) << c.what;
    EXPECT_EQ(out.str(), "label? ") << c.what;
  }
}

TEST(Prompts, AskingAgainAfterEndOfInputReadsAgain) {
  std::istringstream in("");
  std::ostringstream out;
  EXPECT_EQ(read_prompt_line("", in, out), std::nullopt);
  in.str("again\n");
  EXPECT_EQ(read_prompt_line("", in, out), "again");
}

// Calls a hook when the prompt flushes its label, that is while the question waits.
class FlushHook : public std::stringbuf {
 public:
  std::function<void()> hook;

 protected:
  int sync() override {
    if (hook) std::exchange(hook, nullptr)();
    return 0;
  }
};

// The guard that the full-screen prompter holds while it reads; a bare `read_prompt_line` holds
// none, so that an interrupt at the question of `use` ends the command.
TEST(Prompts, UnderTheInterruptGuardAnInterruptWhileWaitingNeitherKillsNorCancels) {
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &before), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  __gnu_cxx::stdio_filebuf<char> in_buffer(fds[0], std::ios::in);
  std::istream in(&in_buffer);
  const pthread_t reader = pthread_self();
  std::thread typist;
  FlushHook out_buffer;
  out_buffer.hook = [&] {
    typist = std::thread([&] {
      pthread_kill(reader, SIGINT);
      ASSERT_EQ(::write(fds[1], "still here\n", 11), 11);
    });
  };
  std::ostream out(&out_buffer);

  std::optional<std::string> answer;
  {
    const InterruptCancel guard;
    ASSERT_TRUE(guard.active());
    answer = read_prompt_line("name? ", in, out);
    typist.join();
  }
  ::close(fds[1]);

  EXPECT_EQ(answer, "still here");
  EXPECT_EQ(out_buffer.str(), "name? ");
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace tintra::app::prompts
