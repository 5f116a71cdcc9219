#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/args.hpp"
#include "library/env.hpp"

namespace tintra::cli {

// `import`: copies a terminal configuration's colours into a new library theme, recording where
// they came from. Gives 0 or 1.
int cmd_import(const Cli& cli, const std::optional<std::string>& name, std::ostream& out,
               std::ostream& err, const library::EnvLookup& env);

}  // namespace tintra::cli
