#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/args.hpp"
#include "core/slots.hpp"
#include "library/detect/candidates.hpp"
#include "library/env.hpp"

namespace tintra::cli {

// The one theme that show, edit and --dump act on: a library theme (name present), or the colours
// of a terminal configuration that an edit rewrites directly.
struct Target {
  std::optional<std::string> name = {};  // absent for a terminal configuration
  std::string label = {};                // "theme {name}", or the format word
  std::filesystem::path path = {};  // theme file, or configuration file (maybe missing if seeded)
  core::SlotMap colours = {};
  bool seeded = false;  // the colours are the built-in ramp: no configuration with colours read
  // For a terminal configuration: the configuration `path` was found from (itself, or the file
  // whose include chain holds it); a direct save writes the colour lines of its whole chain.
  std::optional<std::string> config = {};
};

// Why a configuration gave no colours: the reason it cannot be read ("{path}: Permission
// denied", "not a regular file: {path}") when there is one, else `otherwise`.
std::string no_colours_reason(std::string_view path, std::string otherwise);

// After a search that found no colours, with the `--format` and `--config` it was given: writes
// "tintra: kitty: {file} has a globinclude line with an absolute pattern, which kitty does not
// follow" for each file of kitty's configuration where such a line may hide the colours. Nothing
// when the search was for another format.
void tell_refused_globs(std::ostream& err, const std::optional<std::string>& format,
                        const std::optional<std::string>& config, const library::EnvLookup& env);

// The slot colours a terminal configuration shows: the chain of `config` (of `path` alone when
// absent) with `path`, the file that holds the colours, read in the terminal's own order, a later
// definition winning (kitty's color16 or Ghostty's palette 16 are colours of no slot). Empty when
// nothing can be read.
core::SlotMap config_colours(std::string_view format, std::string_view path,
                             const std::optional<std::string>& config,
                             const library::EnvLookup& env);

// The note for a theme made from a configuration's colours: the slots the configuration at
// `path` does not set, which the theme holds as the grey stand-in; none when it sets all 22.
std::optional<std::string> grey_slots_note(const core::SlotMap& colours, std::string_view path);

// The colours of the configuration a resolution found, as `config_colours` reads them.
core::SlotMap config_colours(const library::detect::RootedResolution& found,
                             const library::EnvLookup& env);

// Which configuration file, in which format, a command means: `--config` as given ("~"
// expanded), else the first configuration with colours (of `format`, or in detection order).
// Either a format and a path, or an error alone.
library::detect::Resolution resolve_trio(const std::optional<std::string>& format,
                                         const std::optional<std::string>& config,
                                         const library::EnvLookup& env);

// `resolve_trio` with the configuration the colours were found from.
library::detect::RootedResolution resolve_trio_rooted(const std::optional<std::string>& format,
                                                      const std::optional<std::string>& config,
                                                      const library::EnvLookup& env);

// The theme name a command was given, when it is present and valid; otherwise writes "tintra:
// {action} needs a theme name" or "tintra: invalid theme name" and gives nothing.
std::optional<std::string> checked_name(const std::optional<std::string>& name,
                                        std::string_view action, std::ostream& err);

// The library theme of that name; nothing after its "tintra: " message on the error stream. Load
// warnings are written there too.
std::optional<Target> theme_target(std::string_view name, std::ostream& err,
                                   const library::EnvLookup& env);

// The terminal configuration that an explicit `show` without a name previews, read without the
// library (`--format` and `--config` choose it), or the message why there is none.
std::expected<Target, std::string> shown_config_target(const Cli& cli,
                                                       const library::EnvLookup& env);

// The configuration that `resolve_trio` finds, when it holds slot colours; failures are silent.
std::optional<Target> silent_terminal(const std::optional<std::string>& format,
                                      const std::optional<std::string>& config,
                                      const library::EnvLookup& env);

// The terminal configuration that an edit without a library theme rewrites directly: the one in
// use, else the one `--format` and `--config` name, else a file seeded with the built-in ramp.
Target edit_direct_target(const Cli& cli, const library::EnvLookup& env);

// The terminal that a configuration is made for when nothing names one: the first format word
// of the detection order, else "ghostty".
std::string likely_format(const library::EnvLookup& env);

// The seeded target when no configuration with colours can be read: the ramp, in the format and
// at the path that `--format` and `--config` name, or else detection suggests.
Target no_target_fallback(const Cli& cli, const library::EnvLookup& env);

// Gives a configuration without colours a line for every slot, valued from the library theme,
// so that a direct save or apply has lines to rewrite. Ghostty is left alone (its theme line
// serves instead); failures are left for the push that follows to report.
void populate_empty_target(std::string_view format, std::string_view path, std::string_view theme,
                           const library::EnvLookup& env);

}  // namespace tintra::cli
