#include "library/themes/ramp.hpp"

namespace tintra::library::themes {

core::SlotMap ramp_slots() {
  core::SlotMap out;
  for (const auto& [slot, colour] : RAMP)
    out.emplace(slot, colour);
  return out;
}

}  // namespace tintra::library::themes
