#include "app/switches.hpp"

#include "render/grid.hpp"

namespace tintra::app::shell {

Switches Switches::from_environment() {
  using render::grid::switch_value;
  return Switches{switch_value("TINTRA_PANELS"),      switch_value("TINTRA_PANEL_LIMITS"),
                  switch_value("TINTRA_PANEL_PAD"),   switch_value("TINTRA_EDITOR_PANEL"),
                  switch_value("TINTRA_COLLAPSIBLE"), switch_value("TINTRA_TOP"),
                  switch_value("TINTRA_TOP_NEW")};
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
