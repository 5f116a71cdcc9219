#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/session_runner.hpp"
#include "cli/push.hpp"
#include "cli/session.hpp"
#include "cli/target.hpp"

namespace tintra::cli {

// The label the editor shows for where its pushes go: `--format`, else the first `--to`, else
// the format of a configuration that has yet to be created or filled, else nothing.
std::string push_label(const Target& target, const PushSpec& push);

// Runs a full-screen edit session on the target through the runner (the terminal's own when
// none is given) under the effects, and prints its report: the lines on `out`, the push and library
// logs on `err`. Off a terminal only writes the hint to run it in one and gives 0. Gives 1 when the
// terminal layer failed or the last push of a library theme failed, else 0.
int run_editor(Target target, const PushSpec& push, std::ostream& out, std::ostream& err,
               bool interactive, std::optional<app::shell::SessionRunner> runner,
               const SessionEffects& effects);

}  // namespace tintra::cli
