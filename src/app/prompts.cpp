#include "app/prompts.hpp"

#include <fmt/format.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "app/debug.hpp"
#include "core/text.hpp"
#include "term/session.hpp"

namespace tintra::app::prompts {
namespace {

volatile std::sig_atomic_t interrupts_seen = 0;

extern "C" void record_interrupt(int) {
  interrupts_seen = 1;
}

// Reads a terminal one byte at a time, so that nothing after the answer's line is taken away from
// the session's own event reading.
class TerminalReader : public std::streambuf {
 public:
  explicit TerminalReader(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override {
    while (true) {
      const ssize_t n = ::read(fd_, &byte_, 1);
      if (n == 1) {
        setg(&byte_, &byte_, &byte_ + 1);
        return traits_type::to_int_type(byte_);
      }
      if (n < 0 && errno == EINTR) continue;
      return traits_type::eof();
    }
  }

 private:
  int fd_;
  char byte_ = 0;
};

// Back to the terminal as it was before the session, for the length of one question. Each
// switch goes through the session so that its crash handlers know what is on.
void suspend(term::Session& session) {
  (void)session.set_raw(false);
  if (session.set_alternate_screen(false)) (void)session.set_mouse(false);
  (void)session.set_cursor_visible(true);
}

// The full-screen view back; entering the alternate screen again makes the session's next draw
// send every cell, because that screen comes back blank.
void resume(term::Session& session) {
  (void)session.set_raw(true);
  if (session.set_alternate_screen(true)) (void)session.set_mouse(true);
  (void)session.set_cursor_visible(false);
}

void discard_pending_input(int fd) {
  int rc;
  do {
    rc = ::tcflush(fd, TCIFLUSH);
  } while (rc < 0 && errno == EINTR);
}

// A line from standard input. The C library's end-of-input mark on it is sticky: left set by an
// earlier Ctrl+D, every later question would end at once without reading the terminal.
std::optional<std::string> read_standard_input(std::string_view label) {
  std::clearerr(stdin);
  return read_prompt_line(label, std::cin, std::cout);
}

}  // namespace

InterruptCancel::InterruptCancel() {
  struct sigaction action {};
  action.sa_handler = record_interrupt;
  sigemptyset(&action.sa_mask);
  // The read blocked in the kernel resumes instead of failing with EINTR, which the stream
  // would take for a read error and so for a cancelled question.
  action.sa_flags = SA_RESTART;
  installed_ = sigaction(SIGINT, &action, &previous_) == 0;
}

InterruptCancel::~InterruptCancel() {
  if (installed_) sigaction(SIGINT, &previous_, nullptr);
}

std::optional<std::string> read_prompt_line(std::string_view label, std::istream& input,
                                            std::ostream& output) {
  output << label;
  output.flush();
  // A terminal gives more input after an end of input (Ctrl+D); a stream remembers the old one.
  input.clear();
  std::string line;
  if (!std::getline(input, line) || input.bad()) return std::nullopt;
  if (!core::text::is_valid_utf8(line)) return std::nullopt;
  return std::string(core::text::trim(line));
}

std::optional<std::string> suspending_prompter(std::string_view label, const debug::Trace& trace) {
  debug::emit(trace, fmt::format("prompt '{}'", label));
  term::Session* session = term::Session::current();
  if (session == nullptr) {
    const InterruptCancel guard;
    return read_standard_input(label);
  }
  suspend(*session);
  // Installed before the label shows, so an interrupt typed the moment the question appears
  // cannot end the session halfway through the files a save is writing.
  const InterruptCancel guard;
  // What reached the terminal before the question showed (motion reports sent until mouse
  // reporting went off, keys typed ahead) was meant for the full-screen view, not the answer;
  // nor is it a command after the question, however much of it the session had read already.
  discard_pending_input(session->device().fd());
  session->mark_read_ahead_stale();
  std::optional<std::string> answer;
  if (session->device().fd() == STDIN_FILENO) {
    answer = read_standard_input(label);
  } else {
    TerminalReader reader(session->device().fd());
    std::istream input(&reader);
    answer = read_prompt_line(label, input, std::cout);
  }
  resume(*session);
  return answer;
}

}  // namespace tintra::app::prompts
