#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "render/frame.hpp"

namespace tintra::app::shell {

// One environment variable as raw bytes, none when absent. The session's switches are read
// through one of these, so that tests hand them a table instead of the process environment.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The environment switches that shape the full-screen view, read once for the session. Each
// holds the variable's value (absent when unset); a feature is turned off only by exactly "0".
struct Switches {
  std::optional<std::string> panels;        // TINTRA_PANELS: "0" keeps the bare column
  std::optional<std::string> panel_limits;  // TINTRA_PANEL_LIMITS: "0" lifts the 160x50 cap
  std::optional<std::string> panel_pad;     // TINTRA_PANEL_PAD: "0" drops the side air
  std::optional<std::string> editor_panel;  // TINTRA_EDITOR_PANEL: "0" drops the top strip
  std::optional<std::string> collapsible;   // TINTRA_COLLAPSIBLE: "0" keeps sections open
  std::optional<std::string> top;           // TINTRA_TOP: "0" drops the top strip
  std::optional<std::string> top_new;       // TINTRA_TOP_NEW: passed on to the frame

  // The values in an environment.
  static Switches from(const EnvLookup& env);

  // The frame's own switches.
  render::frame::Switches frame() const;
};

// Whether a switch value is exactly "0".
bool switched_off(const std::optional<std::string>& value);

}  // namespace tintra::app::shell
