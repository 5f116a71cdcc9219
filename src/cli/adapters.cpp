#include "cli/adapters.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "cli/target.hpp"
#include "core/text.hpp"
#include "library/bundled.hpp"
#include "library/detect/ghostty_theme.hpp"
#include "library/detect/paths.hpp"
#include "library/providers.hpp"
#include "library/themes/file.hpp"
#include "library/themes/listing.hpp"
#include "library/themes/names.hpp"
#include "library/themes/store.hpp"

namespace tintra::cli {
namespace {

constexpr std::string_view BUNDLED = "bundled";
constexpr std::string_view BUNDLED_PREFIX = "bundled:";

// Colours only when the source gave at least one.
std::optional<core::Slots> some_colours(const std::optional<core::SlotMap>& colours) {
  if (!colours || colours->empty()) return std::nullopt;
  return to_slots(*colours);
}

}  // namespace

std::vector<std::string> provider_dirs(std::string_view format, const library::EnvLookup& env) {
  using library::detect::join;
  if (format == "ghostty")
    return {join(library::detect::ghostty_resources_dir(env), "themes"),
            library::detect::ghostty_themes_dir(env)};
  const std::string home = library::detect::config_home(env);
  if (format == "kitty")
    return {join(home, "kitty/themes"), join(home, "kitty/kitty-themes/themes")};
  if (format == "alacritty") return {join(home, "alacritty/themes")};
  return {};
}

std::vector<std::string> CliLibrary::names() {
  std::vector<std::string> out;
  for (library::themes::ThemeEntry& entry : library::themes::list_themes(env_))
    out.push_back(std::move(entry.name));
  return out;
}

std::optional<editor::seams::LoadedTheme> CliLibrary::load(std::string_view name) {
  auto& log = records_->library_log;
  auto loaded = library::themes::load(name, env_);
  if (!loaded) {
    log.push_back(std::move(loaded.error()));
    return std::nullopt;
  }
  if (const auto state = library::themes::set_current(name, env_); !state)
    log.push_back(fmt::format("cannot write state: {}", state.error()));
  for (std::string& warning : loaded->warnings)
    log.push_back(std::move(warning));
  const auto path = library::themes::theme_path(name, env_);
  if (!path) return std::nullopt;
  return editor::seams::LoadedTheme{to_slots(loaded->colors), core::text::lossy(*path)};
}

std::expected<std::string, std::string> CliLibrary::create(std::string_view name,
                                                           const core::Slots& slots,
                                                           bool overwrite) {
  const auto created = library::themes::create_with(name, to_slotmap(slots), std::nullopt,
                                                    overwrite, library::themes::system_now(), env_);
  if (created) {
    if (const auto state = library::themes::set_current(name, env_); !state)
      records_->library_log.push_back(fmt::format(
          "created {} but the state file could not be written: {}", name, state.error()));
    return core::text::lossy(*created);
  }
  const std::string& message = created.error();
  if (message == library::themes::INVALID_NAME ||
      message.find("already exists") != std::string::npos)
    return std::unexpected(fmt::format("{} (letters, digits, - and _, 64 max)", message));
  records_->library_log.push_back(fmt::format("could not create {}: {}", name, message));
  return std::unexpected(fmt::format("could not create {}", name));
}

std::vector<editor::seams::ImportEntry> CliImportLibrary::entries(std::string_view source) {
  std::vector<editor::seams::ImportEntry> out;
  if (source == BUNDLED) {
    for (const std::string& name : library::bundled::list())
      out.push_back({name, fmt::format("{}{}", BUNDLED_PREFIX, name)});
    return out;
  }
  const std::vector<std::string> dirs = provider_dirs(source, env_);
  auto listing = library::providers::list_themes(source, dirs);
  if (!listing) return out;
  // A file without colours is skipped again at every listing; the user hears of it once.
  auto& log = records_->library_log;
  for (std::string& warning : listing->warnings)
    if (std::ranges::find(log, warning) == log.end()) log.push_back(std::move(warning));
  for (auto& [name, path] : listing->themes)
    out.push_back({std::move(name), core::text::lossy(path)});
  return out;
}

std::optional<core::Slots> CliImportLibrary::read(std::string_view source,
                                                  std::string_view locator) {
  if (source == BUNDLED) {
    if (locator.starts_with(BUNDLED_PREFIX)) locator.remove_prefix(BUNDLED_PREFIX.size());
    return some_colours(library::bundled::read(locator));
  }
  const auto provider = library::providers::known(source);
  if (!provider) return std::nullopt;
  return some_colours(config_colours(provider->format, locator, std::nullopt, env_));
}

std::string CliImportLibrary::format_of(std::string_view source) {
  if (source == BUNDLED) return std::string(BUNDLED);
  if (const auto provider = library::providers::known(source)) return std::string(provider->format);
  return std::string(source);
}

}  // namespace tintra::cli
