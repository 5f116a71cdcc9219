#pragma once

#include <csignal>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/debug.hpp"

namespace tintra::app::prompts {

// While alive, an interrupt (SIGINT) is only recorded: it neither ends the process nor breaks
// the read under way, which resumes. Dropping the guard restores the previous disposition; a
// failed installation leaves the guard empty and the process as it was.
class InterruptCancel {
 public:
  InterruptCancel();
  ~InterruptCancel();
  InterruptCancel(const InterruptCancel&) = delete;
  InterruptCancel& operator=(const InterruptCancel&) = delete;

  // Whether the recording handler is in place.
  bool active() const { return installed_; }

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// Writes the label as it is, flushes, and reads one line: the line trimmed of white space (maybe
// empty), or nothing at end of input, on a read error or for bytes that are not UTF-8. An
// interrupt while it waits does what the caller has made of it: by default it ends the process.
std::optional<std::string> read_prompt_line(std::string_view label, std::istream& input,
                                            std::ostream& output);

// The editor's prompter during a full-screen session: suspends the view (raw mode off, normal
// screen, mouse reporting off, cursor shown), asks on the normal screen with the terminal's own
// line editing, then brings the view back and has the next draw repaint every cell. Input that
// reached the terminal before the question showed is discarded, and an interrupt while it waits
// is caught (`InterruptCancel`). The line is read from the session's terminal (standard input
// unless that is not a terminal); without a running session it simply asks on standard input and
// output, catching interrupts all the same. Terminal switching failures are ignored: the question
// is still asked.
// Each question is written to the debug trace first.
std::optional<std::string> suspending_prompter(std::string_view label,
                                               const debug::Trace& trace = {});

}  // namespace tintra::app::prompts
