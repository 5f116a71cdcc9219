#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/push.hpp"
#include "library/env.hpp"

namespace tintra::cli {

// `use`: makes the library theme current and pushes it into the terminal configurations; asks
// about missing colour keys only when interactive. Gives 0 or 1.
int cmd_use(const std::optional<std::string>& name, const PushSpec& push, std::ostream& out,
            std::ostream& err, bool interactive, const library::EnvLookup& env);

}  // namespace tintra::cli
