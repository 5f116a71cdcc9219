#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "cli/push.hpp"
#include "cli/session.hpp"
#include "editor/seams.hpp"
#include "library/env.hpp"

// The smaller callbacks of an edit session: removing shadowing colour lines, making sure a
// configuration exists to push into, and creating the themes taken from the import browser.
namespace tintra::cli {

// Removes the colour lines of a Ghostty configuration that shadow an exported theme, notes the
// removal in the push log and, with `reload`, asks Ghostty to re-read its configuration.
editor::seams::DeleteOverrides delete_overrides_fn(SharedRecords records, bool reload,
                                                   library::themes::Reload reloader);

// Ready when a save or apply of the theme (none in a direct session) has a configuration to go
// to, creating one (and filling it from the theme) where the push would otherwise find none: the
// configuration created for the theme's push, if one was; else the message that stops it.
std::expected<std::optional<std::string>, std::string> ensure_push_target(
    const PushSpec& push, const std::optional<std::string>& theme, std::string_view push_label,
    std::string_view target, const library::EnvLookup& env);

// `ensure_push_target` under these push settings, as the editor calls it; a configuration it
// creates for a theme's push goes to `records` (when given), for that push to report.
editor::seams::EnsureTarget ensure_target_fn(PushSpec push, library::EnvLookup env,
                                             SharedRecords records = nullptr);

// Creates a library theme from an imported one, never replacing an existing theme.
editor::seams::ImportWriter import_writer(library::EnvLookup env);

}  // namespace tintra::cli
