#pragma once

#include <ostream>

#include "library/env.hpp"

namespace tintra::cli {

// `list`: the library's themes as an aligned table, or tab-separated with `porcelain`; status 1
// with the reason when the themes directory cannot be read.
int cmd_list(std::ostream& out, std::ostream& err, bool porcelain, const library::EnvLookup& env);

}  // namespace tintra::cli
