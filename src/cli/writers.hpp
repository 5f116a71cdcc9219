#pragma once

#include <optional>
#include <string>

#include "cli/push.hpp"
#include "cli/session.hpp"
#include "editor/seams.hpp"

// The two callbacks through which an edit session puts the editor's buffer into the world. On a
// library theme a save writes the theme file and pushes it like `use`, and an apply only
// pushes; both keep the push's report in the push log and its outcome in the failure flag. In a
// direct session both rewrite the configuration's colour lines in place.
namespace tintra::cli {

// The save writer of a session whose target carries `label` (the format word of a directly
// edited configuration) and, for a direct session, the configuration `config` whose chain the
// target belongs to (the target itself when absent). Its push asks the missing-keys question
// through a fresh prompter of the effects, only while standard input is a terminal.
editor::seams::SaveWriter save_writer(PushSpec push, std::string label, SharedRecords records,
                                      SessionEffects effects,
                                      std::optional<std::string> config = std::nullopt);

// The apply writer: the same targets, the theme file left alone, and no question asked.
editor::seams::ApplyWriter apply_writer(PushSpec push, std::string label, SharedRecords records,
                                        SessionEffects effects,
                                        std::optional<std::string> config = std::nullopt);

}  // namespace tintra::cli
