#include "app/switches.hpp"

namespace tintra::app::shell {

Switches Switches::from(const EnvLookup& env) {
  return Switches{env("TINTRA_PANELS"),       env("TINTRA_PANEL_LIMITS"), env("TINTRA_PANEL_PAD"),
                  env("TINTRA_EDITOR_PANEL"), env("TINTRA_COLLAPSIBLE"),  env("TINTRA_TOP"),
                  env("TINTRA_TOP_NEW")};
}

render::frame::Switches Switches::frame() const {
  render::frame::Switches out;
  if (top) out.top = *top;
  if (top_new) out.top_new = *top_new;
  return out;
}

bool switched_off(const std::optional<std::string>& value) {
  return value == "0";
}

}  // namespace tintra::app::shell
