#include "app/prompts.hpp"

#include "core/text.hpp"

namespace tintra::app::prompts {
namespace {

volatile std::sig_atomic_t interrupts_seen = 0;

extern "C" void record_interrupt(int) {
  interrupts_seen = 1;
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
  // Installed before the label shows, so an interrupt typed the moment the question appears
  // cannot kill the process halfway through the files a push is writing.
  const InterruptCancel guard;
  output << label;
  output.flush();
  // A terminal gives more input after an end of input (Ctrl+D); a stream remembers the old one.
  input.clear();
  std::string line;
  if (!std::getline(input, line) || input.bad()) return std::nullopt;
  if (!core::text::is_valid_utf8(line)) return std::nullopt;
  return std::string(core::text::trim(line));
}

}  // namespace tintra::app::prompts
