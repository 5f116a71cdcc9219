#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/session_runner.hpp"
#include "cli/args.hpp"
#include "cli/push.hpp"
#include "library/env.hpp"

namespace tintra::cli {

// `new`: creates a library theme seeded from a terminal configuration (else the built-in ramp),
// makes it current, opens it in the editor and prints a summary. Gives the editor's status.
int cmd_new(const Cli& cli, const std::optional<std::string>& name, const PushSpec& push,
            std::ostream& out, std::ostream& err, bool interactive,
            std::optional<app::shell::SessionRunner> runner, const library::EnvLookup& env);

}  // namespace tintra::cli
