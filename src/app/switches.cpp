#include "app/switches.hpp"

#include <cstdlib>

namespace tintra::app::shell {

namespace {

// The variable's value in the process environment, none when absent.
std::optional<std::string> switch_value(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

Switches Switches::from_environment() {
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
