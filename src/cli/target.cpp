#include "cli/target.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <algorithm>

#include "cli/write.hpp"
#include "format/format.hpp"
#include "library/backend.hpp"
#include "library/detect/configuration.hpp"
#include "library/detect/paths.hpp"
#include "library/detect/terminal.hpp"
#include "library/themes/file.hpp"
#include "library/themes/names.hpp"
#include "library/themes/no_colours.hpp"
#include "library/themes/ramp.hpp"

namespace tintra::cli {
namespace {

using library::backend::RealBackend;

std::optional<std::string_view> view(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

Target seeded(std::string_view format, std::string path) {
  return Target{std::nullopt, std::string(format), std::move(path), library::themes::ramp_slots(),
                true};
}

}  // namespace

std::string likely_format(const library::EnvLookup& env) {
  for (const std::string& word : library::detect::detect_order_in(format::FORMAT_NAMES, env))
    if (format::is_format_word(word)) return word;
  return "ghostty";
}

core::SlotMap config_colours(std::string_view format, std::string_view path,
                             const std::optional<std::string>& config,
                             const library::EnvLookup& env) {
  return library::detect::configuration_colours(format, std::string(path), config, env);
}

core::SlotMap config_colours(const library::detect::RootedResolution& found,
                             const library::EnvLookup& env) {
  const auto& [format, path, error] = found.resolution;
  if (!format || !path) return {};
  return config_colours(*format, *path, found.config, env);
}

std::optional<std::string> grey_slots_note(const core::SlotMap& colours, std::string_view path) {
  const auto grey = library::themes::grey_slots(colours);
  if (grey.empty()) return std::nullopt;
  return fmt::format(
      "{} {} not found in {} - {} {}: {}", grey.size(), grey.size() == 1 ? "slot" : "slots", path,
      grey.size() == 1 ? "it holds" : "they hold", core::GREY, fmt::join(grey, ", "));
}

std::string no_colours_reason(std::string_view path, std::string otherwise) {
  if (const auto readable = library::backend::check_readable(path); !readable) {
    return library::backend::read_failure(path, readable.error());
  }
  return otherwise;
}

void tell_refused_globs(std::ostream& err, const std::optional<std::string>& format,
                        const std::optional<std::string>& config, const library::EnvLookup& env) {
  std::optional<std::string> word = format;
  if (!word && config) {
    word = library::detect::infer_format<RealBackend>(library::detect::expanduser(*config, env));
  }
  if (word && *word != "kitty") return;
  for (const std::string& line : library::themes::refused_glob_lines(view(config), false, env))
    fail(err, line);
}

library::detect::Resolution resolve_trio(const std::optional<std::string>& format,
                                         const std::optional<std::string>& config,
                                         const library::EnvLookup& env) {
  return resolve_trio_rooted(format, config, env).resolution;
}

library::detect::RootedResolution resolve_trio_rooted(const std::optional<std::string>& format,
                                                      const std::optional<std::string>& config,
                                                      const library::EnvLookup& env) {
  auto rooted = library::detect::resolve_rooted(library::detect::ops_of<RealBackend>(),
                                                view(format), view(config), false, env);
  auto& found = rooted.resolution;
  if (found.error) return {{std::nullopt, std::nullopt, std::move(found.error)}, std::nullopt};
  if (found.format) return rooted;
  return {{std::nullopt, std::nullopt,
           fmt::format("cannot tell which format this config is - pass --format with one of {}",
                       format::format_list())},
          std::nullopt};
}

std::optional<std::string> checked_name(const std::optional<std::string>& name,
                                        std::string_view action, std::ostream& err) {
  if (!name) {
    fail(err, fmt::format("{} needs a theme name", action));
    return std::nullopt;
  }
  if (!library::themes::valid_name(*name)) {
    fail(err, library::themes::INVALID_NAME);
    return std::nullopt;
  }
  return name;
}

std::optional<Target> theme_target(std::string_view name, std::ostream& err,
                                   const library::EnvLookup& env) {
  if (!library::themes::valid_name(name)) {
    fail(err, library::themes::INVALID_NAME);
    return std::nullopt;
  }
  const auto path = library::themes::theme_path(name, env);
  auto loaded = library::themes::load(name, env);
  if (!path || !loaded) {
    fail(err, path ? loaded.error() : path.error());
    return std::nullopt;
  }
  for (const std::string& warning : loaded->warnings)
    fail(err, warning);
  return Target{std::string(name), fmt::format("theme {}", name), *path, std::move(loaded->colors),
                false};
}

std::expected<Target, std::string> shown_config_target(const Cli& cli,
                                                       const library::EnvLookup& env) {
  const auto rooted = resolve_trio_rooted(cli.format, cli.config, env);
  const auto& found = rooted.resolution;
  if (found.error) return std::unexpected(*found.error);
  core::SlotMap colours = config_colours(rooted, env);
  if (colours.empty()) {
    return std::unexpected(
        no_colours_reason(*found.path, fmt::format("no colours found in {}", *found.path)));
  }
  return Target{std::nullopt, *found.format, *found.path, std::move(colours), false, rooted.config};
}

std::optional<Target> silent_terminal(const std::optional<std::string>& format,
                                      const std::optional<std::string>& config,
                                      const library::EnvLookup& env) {
  const auto rooted = resolve_trio_rooted(format, config, env);
  const auto& found = rooted.resolution;
  if (!found.format || !found.path) return std::nullopt;
  core::SlotMap colours = config_colours(rooted, env);
  if (colours.empty()) return std::nullopt;
  return Target{std::nullopt, *found.format, *found.path, std::move(colours), false, rooted.config};
}

Target edit_direct_target(const Cli& cli, const library::EnvLookup& env) {
  if (cli.format || cli.config) {
    if (auto target = silent_terminal(cli.format, cli.config, env)) return std::move(*target);
    return no_target_fallback(cli, env);
  }
  const library::detect::Detected in_use = library::detect::detected(env);
  if (in_use.probed) {
    // Inside a known terminal its own configuration is the one to edit, even without colours:
    // another terminal's file would change nothing on this screen.
    if (auto target = silent_terminal(in_use.name, std::nullopt, env)) return std::move(*target);
    return seeded(in_use.name, library::detect::default_config_path(in_use.name, env));
  }
  if (auto target = silent_terminal(std::nullopt, std::nullopt, env)) return std::move(*target);
  return no_target_fallback(cli, env);
}

Target no_target_fallback(const Cli& cli, const library::EnvLookup& env) {
  std::optional<std::string> format = cli.format;
  if (!format && cli.config)
    format =
        library::detect::infer_format<RealBackend>(library::detect::expanduser(*cli.config, env));
  if (!format) format = likely_format(env);
  std::string path = cli.config ? library::detect::expanduser(*cli.config, env)
                                : library::detect::default_config_path(*format, env);
  return seeded(*format, std::move(path));
}

void populate_empty_target(std::string_view format, std::string_view path, std::string_view theme,
                           const library::EnvLookup& env) {
  if (format == "ghostty") return;
  if (library::detect::config_holds_colours<RealBackend>(format, path, env)) return;
  const auto loaded = library::themes::load(theme, env);
  if (!loaded) return;
  (void)RealBackend::insert_missing(format, path, loaded->colors);
}

}  // namespace tintra::cli
