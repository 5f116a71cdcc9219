#include "library/themes/export.hpp"

#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "library/backend.hpp"
#include "library/detect/file_cache.hpp"
#include "library/detect/ghostty_theme.hpp"
#include "library/detect/paths.hpp"
#include "library/themes/file.hpp"
#include "library/themes/names.hpp"
#include "library/themes/no_colours.hpp"
#include "library/themes/store.hpp"

namespace tintra::library::themes {

namespace {

constexpr std::string_view NAMED_SLOTS[] = {"background",           "foreground",
                                            "cursor-color",         "cursor-text",
                                            "selection-background", "selection-foreground"};

// The template coloured with the theme, put in place by the one writer of files: made whole
// beside the exported path and renamed over it, in a directory that is no system one.
std::expected<void, format::FsError> write_theme_file(const std::string& path,
                                                      const core::SlotMap& colours) {
  if (auto dir = detect::parent(path); dir && !dir->empty()) {
    if (auto made = backend::create_dirs(*dir); !made) return made;
  }
  const std::string text = tintra::format::by_name("ghostty").write_text(
      ghostty_template(), backend::to_slots(push_slots(colours)));
  return backend::atomic_replace(path, text);
}

void fail(PushResult& result, std::string line) {
  result.lines.push_back(std::move(line));
  result.failed = true;
}

}  // namespace

std::expected<std::string, ThemeError> ghostty_native_path(std::string_view theme,
                                                           const EnvLookup& env) {
  if (!valid_name(theme)) return std::unexpected(ThemeError{std::string(INVALID_NAME)});
  return detect::join(detect::ghostty_themes_dir(env), theme);
}

std::string ghostty_template() {
  std::string out = "# a tintra theme file \u2014 rewritten on every push\n";
  for (int index = 0; index < 16; ++index)
    out += fmt::format("palette = {}=#000000\n", index);
  for (const std::string_view slot : NAMED_SLOTS)
    out += fmt::format("{} = #000000\n", slot);
  return out;
}

std::optional<std::string> dangling_pointer(const std::string& main_config, const EnvLookup& env) {
  return dangling_name(detect::ghostty_theme_names(main_config), env);
}

std::optional<std::string> dangling_name(const std::vector<std::string>& names,
                                         const EnvLookup& env) {
  if (names.empty()) return std::nullopt;
  if (backend::is_regular_file(detect::join(detect::ghostty_themes_dir(env), names.front()))) {
    return std::nullopt;
  }
  return names.front();
}

void export_ghostty_native(const PushOps& ops, const std::string& theme,
                           const core::SlotMap& colours,
                           const std::optional<std::string>& main_config,
                           const std::optional<std::string>& dangling, PushResult& result,
                           const EnvLookup& env) {
  if (!main_config) {
    return fail(result,
                "ghostty: no ghostty config to point at (no config.ghostty or config found)");
  }
  const std::string& main = *main_config;
  // A dangling theme line is the reason to export even when nothing else holds colours.
  if (!dangling && !detect::config_holds_colours(ops.stub, "ghostty", main, env)) {
    return fail(result, fmt::format("ghostty: {}", no_colours_reason(main)));
  }
  const auto path = ghostty_native_path(theme, env);
  if (!path) return fail(result, fmt::format("ghostty: {}: {}", main, path.error().message));
  if (auto written = write_theme_file(*path, colours); !written) {
    return fail(result, fmt::format("ghostty: {}: {}", main, written.error().message));
  }
  const core::SlotMap inline_colours = detect::read_colours(ops.stub, "ghostty", main);
  const auto status = ops.stub.files != nullptr
                          ? detect::ensure_theme_pointer(main, theme, ops.stub.files->bytes(main),
                                                         ops.stub.files->identity(main))
                          : detect::ensure_theme_pointer(main, theme);
  if (!status) return fail(result, fmt::format("ghostty: {}: {}", main, status.error().message));

  result.lines.push_back(fmt::format("ghostty: exported {}", *path));
  result.lines.push_back(
      fmt::format("ghostty: theme = {} {} in {}", theme, detect::pointer_word(*status), main));
  if (dangling) {
    result.lines.push_back(fmt::format(
        "ghostty: {} pointed at '{}', which was not on disk - the colours are back in a file of "
        "that name now",
        main, *dangling));
  }
  if (!inline_colours.empty()) {
    result.lines.push_back(fmt::format(
        "ghostty: the colours in {} are now shadowed by {} - remove the inline ones to change "
        "them again",
        main, *path));
    std::vector<std::string> keys;
    for (const auto& [key, value] : inline_colours)
      keys.push_back(key);
    result.shadowed.emplace(main, std::move(keys));
  }
  result.pushed.emplace_back("ghostty", *path);
}

}  // namespace tintra::library::themes
