#include "app/debug.hpp"

#include <fmt/format.h>
#include <unistd.h>
#include <string>

#include "core/text.hpp"
#include "term/output.hpp"

namespace tintra::app::debug {

Trace Trace::from(const shell::EnvLookup& env, LogAppend append) {
  return Trace{env("TINTRA_DEBUG").has_value(), env("TINTRA_DEBUG_LOG"), append};
}

void emit(const Trace& trace, std::string_view message) {
  if (!trace.on) return;
  const std::string line = fmt::format("tintra.app: {}\n", message);
  // Best effort: a failure drops the rest of the line.
  static_cast<void>(term::write_fully(STDERR_FILENO, line));
  if (!trace.append || !trace.log || trace.log->empty() || !core::text::is_valid_utf8(*trace.log))
    return;
  // Appended line by line, so a log removed or rotated meanwhile is simply made again.
  trace.append(*trace.log, line);
}

void redraw(const Trace& trace, std::size_t width, std::size_t height, std::size_t rows,
            std::size_t blocks, std::size_t selected, std::size_t widest) {
  emit(trace, fmt::format("redraw {}x{}: {} rows, {} blocks, sel={}, widest={}", width, height,
                          rows, blocks, selected, widest));
}

void stages(const Trace& trace, double key_ms, double frame_ms, double draw_ms) {
  emit(trace,
       fmt::format("stages key={:.3f}ms frame={:.3f}ms draw={:.3f}ms", key_ms, frame_ms, draw_ms));
}

}  // namespace tintra::app::debug
