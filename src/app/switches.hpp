#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "render/frame.hpp"

namespace tintra::app::shell {

// The environment switches that shape the full-screen view, as read at one refresh. Each holds
// the variable's value (absent when unset); a feature is turned off only by exactly "0".
struct Switches {
  std::optional<std::string> panels;        // TINTRA_PANELS: "0" keeps the bare column
  std::optional<std::string> panel_limits;  // TINTRA_PANEL_LIMITS: "0" lifts the 160x50 cap
  std::optional<std::string> panel_pad;     // TINTRA_PANEL_PAD: "0" drops the side air
  std::optional<std::string> editor_panel;  // TINTRA_EDITOR_PANEL: "0" drops the top strip
  std::optional<std::string> collapsible;   // TINTRA_COLLAPSIBLE: "0" keeps sections open
  std::optional<std::string> top;           // TINTRA_TOP: "0" drops the top strip
  std::optional<std::string> top_new;       // TINTRA_TOP_NEW: passed on to the frame

  // The values in the process environment now.
  static Switches from_environment();

  // The frame's own switches.
  render::frame::Switches frame() const;
};

// Whether a switch value is exactly "0".
bool switched_off(const std::optional<std::string>& value);

}  // namespace tintra::app::shell
