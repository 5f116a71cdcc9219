#include "cli/dump.hpp"

#include <fmt/format.h>

#include "cli/write.hpp"

namespace tintra::cli {

void dump_target(const Target& target, std::ostream& out) {
  std::string block;
  append_line(block, fmt::format("# {} {}", target.label, target.path.string()));
  for (std::string_view slot : core::SLOT_NAMES)
    if (const auto it = target.colours.find(slot); it != target.colours.end())
      append_line(block, fmt::format("{}={}", slot, it->second));
  write_raw(out, block);
}

}  // namespace tintra::cli
