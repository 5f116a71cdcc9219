#include "cli/hooks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "cli/target.hpp"
#include "format/format.hpp"
#include "library/backend.hpp"
#include "library/detect/candidates.hpp"
#include "library/detect/paths.hpp"
#include "library/themes/listing.hpp"
#include "library/themes/overrides.hpp"
#include "library/themes/store.hpp"

namespace tintra::cli {
namespace {

using library::backend::RealBackend;
using Ready = std::expected<std::optional<std::string>, std::string>;

// The configuration a push can find for the format (any format when none is given), passing
// over system files as the push does.
library::detect::Resolution push_resolution(std::optional<std::string_view> format,
                                            const library::EnvLookup& env) {
  return library::detect::resolve_inner<RealBackend>(format, std::nullopt, true, env);
}

// Creates the configuration when it is missing and gives it the theme's colours when it holds
// none; the configuration when it was created here, or the message when it cannot be made.
Ready make_target(const std::string& format, const std::string& path, const std::string& theme,
                  const library::EnvLookup& env) {
  const bool existed = library::backend::is_regular_file(path);
  const auto made = library::detect::ensure_config_file<RealBackend>(format, path, theme, env);
  if (!made) return std::unexpected(made.error());
  populate_empty_target(format, path, theme, env);
  return existed ? std::nullopt : std::optional(path);
}

// A library theme's check: the configurations its push is going to look for.
Ready ensure_for_theme(const PushSpec& push, const std::string& theme,
                       const library::EnvLookup& env) {
  if (push.config) {
    // The bytes as given: the push writes to exactly this file.
    const std::string path = library::detect::expanduser(*push.config, env);
    std::optional<std::string> format = push.format;
    if (!format && !push.targets.empty()) format = push.targets.front();
    if (!format) format = library::detect::infer_format<RealBackend>(path);
    return make_target(format.value_or(likely_format(env)), path, theme, env);
  }
  if (!push.format && push.targets.empty()) {
    const auto found = push_resolution(std::nullopt, env);
    if (found.format && found.path) return std::nullopt;
    const std::string format = likely_format(env);
    return make_target(format, library::detect::default_config_path(format, env), theme, env);
  }
  std::vector<std::string> candidates = push.targets;
  if (push.format && std::ranges::find(candidates, *push.format) == candidates.end())
    candidates.push_back(*push.format);
  for (const std::string& candidate : candidates) {
    const auto found = push_resolution(candidate, env);
    if (!found.format || !found.path) continue;
    if (!RealBackend::read(*found.format, *found.path).empty() ||
        library::detect::config_holds_colours<RealBackend>(*found.format, *found.path, env))
      return std::nullopt;
  }
  const std::string& format = candidates.front();
  return make_target(format, library::detect::default_config_path(format, env), theme, env);
}

}  // namespace

editor::seams::DeleteOverrides delete_overrides_fn(SharedRecords records, bool reload,
                                                   library::themes::Reload reloader) {
  return [records = std::move(records), reload, reloader = std::move(reloader)](
             const std::string& path) -> std::expected<std::string, std::string> {
    const auto removed = library::themes::clear_ghostty_overrides(path);
    if (!removed) return std::unexpected(removed.error().message);
    if (*removed == 0) return fmt::format("no overrides left in {}", path);
    records->push_log.push_back(
        fmt::format("ghostty: removed {} override(s) from {}", *removed, path));
    if (reload) {
      std::string line = reloader("ghostty");
      if (!line.empty()) records->push_log.push_back(std::move(line));
    }
    return fmt::format("removed {} override(s) from {} - theme now shows", *removed, path);
  };
}

Ready ensure_push_target(const PushSpec& push, const std::optional<std::string>& theme,
                         std::string_view push_label, std::string_view target,
                         const library::EnvLookup& env) {
  if (theme) return push.no_push ? Ready() : ensure_for_theme(push, *theme, env);
  // A direct session writes its own configuration; only one whose format was named, or that
  // was seeded, is created here. One that stands already needs nothing: its save is fenced over
  // the files it writes, which need not include the target itself (a system file that holds the
  // colours the user left alone).
  if (push_label.empty() || target.empty() || !format::is_format_word(push_label) ||
      library::backend::is_regular_file(target))
    return {};
  const auto made =
      library::detect::ensure_config_file<RealBackend>(push_label, target, std::nullopt, env);
  if (!made) return std::unexpected(made.error());
  return {};
}

editor::seams::EnsureTarget ensure_target_fn(PushSpec push, library::EnvLookup env,
                                             SharedRecords records) {
  return [push = std::move(push), env = std::move(env), records = std::move(records)](
             const std::optional<std::string>& theme, const std::string& push_label,
             const std::string& target) -> std::optional<std::string> {
    auto ready = ensure_push_target(push, theme, push_label, target, env);
    if (!ready) return std::move(ready.error());
    if (*ready && records) records->created_config = std::move(**ready);
    return std::nullopt;
  };
}

editor::seams::ImportWriter import_writer(library::EnvLookup env) {
  return [env = std::move(env)](const std::string& name, const core::Slots& slots,
                                const std::string& origin) -> std::optional<std::string> {
    const auto created = library::themes::create_with(name, to_slotmap(slots), origin, false,
                                                      library::themes::system_now(), env);
    if (!created) return created.error();
    return std::nullopt;
  };
}

}  // namespace tintra::cli
