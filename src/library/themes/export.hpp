#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "library/env.hpp"
#include "library/hex.hpp"
#include "library/themes/push.hpp"

// Exporting a theme as a Ghostty theme file in the user's Ghostty themes directory and pointing
// Ghostty's main configuration at it.
namespace tintra::library::themes {

// The user's Ghostty themes directory joined with the theme's name, or "invalid theme name".
std::expected<std::string, ThemeError> ghostty_native_path(std::string_view theme,
                                                           const EnvLookup& env);

// The exported file before its colours are written: a header comment and 22 colour lines, all
// "#000000", each ending in a line feed.
std::string ghostty_template();

// The first name of the theme line Ghostty follows for the main configuration (the last of its
// chain) when the user's Ghostty themes directory holds no regular file of that name (an
// absolute name stands for itself); else nothing.
std::optional<std::string> dangling_pointer(const std::string& main_config, const EnvLookup& env);

// The same for the names of a theme line already read.
std::optional<std::string> dangling_name(const std::vector<std::string>& names,
                                         const EnvLookup& env);

// The export step of a push: writes the theme file atomically from the template, points the theme
// line that Ghostty follows at it (`theme_holder`'s, the file holding the last theme line of the
// main configuration's chain; the main configuration's own when none), and reports into `result`
// (the exported file, the theme line, a `dangling` name the theme line had, and each file of the
// chain whose own colour lines override the theme). A main configuration `created` for this push
// (pointing at the theme already) is reported as "ghostty: created {path} with theme = {theme}"
// instead of its theme line and the missing file it named. A failure is one "ghostty: …" line and
// fails the push.
void export_ghostty_native(const PushOps& ops, const std::string& theme,
                           const core::SlotMap& colours,
                           const std::optional<std::string>& main_config,
                           const std::optional<std::string>& theme_holder,
                           const std::optional<std::string>& dangling, bool created,
                           PushResult& result, const EnvLookup& env);

}  // namespace tintra::library::themes
