#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/switches.hpp"

// The session's trace for someone looking into its behaviour or speed: off unless TINTRA_DEBUG
// is set (to anything), and never able to disturb the session.
namespace tintra::app::debug {

// Appends one line to the log file at the path, ignoring every failure. The program hands in one
// that writes through its fenced file writer: the path comes from an environment that may belong
// to another user.
using LogAppend = void (*)(std::string_view path, std::string_view line);

// Whether the trace is on and where its copy goes, read once from an environment.
struct Trace {
  bool on = false;                 // TINTRA_DEBUG is present, with any value
  std::optional<std::string> log;  // TINTRA_DEBUG_LOG
  LogAppend append = nullptr;      // writes the log; without it the lines go to standard error only

  static Trace from(const shell::EnvLookup& env, LogAppend append = nullptr);
};

// Writes "tintra.app: {message}" on standard error and, when the log names a path, appends it
// there too through `append`; does nothing while the trace is off.
void emit(const Trace& trace, std::string_view message);

// The statistics line of one screen refresh.
void redraw(const Trace& trace, std::size_t width, std::size_t height, std::size_t rows,
            std::size_t blocks, std::size_t selected, std::size_t widest);

// The timing line of one drawn batch of events, in milliseconds with three decimals.
void stages(const Trace& trace, double key_ms, double frame_ms, double draw_ms);

}  // namespace tintra::app::debug
