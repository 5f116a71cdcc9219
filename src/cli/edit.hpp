#pragma once

#include <optional>
#include <ostream>

#include "app/session_runner.hpp"
#include "cli/push.hpp"
#include "cli/target.hpp"

namespace tintra::cli {

// Runs a full-screen edit session on the target and prints its report; off a terminal only
// writes the hint to run it in one and gives 0. Gives 0, or 1 after a failed last push.
int run_editor(Target target, const PushSpec& push, std::ostream& out, std::ostream& err,
               bool interactive, std::optional<app::shell::SessionRunner> runner);

}  // namespace tintra::cli
