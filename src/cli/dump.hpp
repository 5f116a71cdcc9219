#pragma once

#include <ostream>

#include "cli/target.hpp"

namespace tintra::cli {

// The --dump listing: "# {label} {path}", then "{slot}={colour}" for each slot the target holds,
// in slot order; keys that are not slot names are left out.
void dump_target(const Target& target, std::ostream& out);

}  // namespace tintra::cli
