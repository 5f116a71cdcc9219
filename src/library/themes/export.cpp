#include "library/themes/export.hpp"

#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "library/backend.hpp"
#include "library/detect/file_cache.hpp"
#include "library/detect/ghostty_theme.hpp"
#include "library/detect/includes.hpp"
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

// The files of the main configuration's chain that set colours themselves, in the order Ghostty
// loads them, each with the keys it sets (in byte order): Ghostty reads them over the theme file.
std::vector<std::pair<std::string, std::vector<std::string>>> inline_colours(
    const PushOps& ops, const std::string& main, const std::string& theme_file,
    const EnvLookup& env) {
  const auto includes_of = [&](std::string_view path) {
    if (ops.stub.files == nullptr) return detect::ghostty_direct_includes(path, env);
    const std::string* bytes = ops.stub.files->bytes(path);
    return bytes ? detect::ghostty_includes_in(path, *bytes, env) : std::vector<std::string>{};
  };
  const std::string exported = detect::chain_identity(theme_file);
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (std::string& file : detect::ghostty_load_order(main, includes_of)) {
    if (detect::chain_identity(file) == exported) continue;
    std::vector<std::string> keys;
    for (const auto& [key, value] : detect::read_colours(ops.stub, "ghostty", file))
      keys.push_back(key);
    if (!keys.empty()) out.emplace_back(std::move(file), std::move(keys));
  }
  return out;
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
  const auto line = detect::ghostty_chain_theme(main_config, env);
  return line ? dangling_name(line->names, env) : std::nullopt;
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
                           const std::optional<std::string>& theme_holder,
                           const std::optional<std::string>& dangling, bool created,
                           PushResult& result, const EnvLookup& env) {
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
  auto overrides = inline_colours(ops, main, *path, env);
  const std::string& holder = theme_holder.value_or(main);
  const auto status = ops.stub.files != nullptr ? detect::ensure_theme_pointer(
                                                      holder, theme, ops.stub.files->bytes(holder),
                                                      ops.stub.files->identity(holder))
                                                : detect::ensure_theme_pointer(holder, theme);
  if (!status) {
    return fail(result, fmt::format("ghostty: {}", backend::write_failure(holder, status.error())));
  }

  result.lines.push_back(fmt::format("ghostty: exported {}", *path));
  if (created) {
    // Its theme line was written with it, naming a file this export has only now made.
    result.lines.push_back(fmt::format("ghostty: created {} with theme = {}", holder, theme));
  } else {
    result.lines.push_back(
        fmt::format("ghostty: theme = {} {} in {}", theme, detect::pointer_word(*status), holder));
  }
  if (dangling && !created) {
    result.lines.push_back(fmt::format(
        "ghostty: {} pointed at '{}', which was not on disk - the colours are back in a file of "
        "that name now",
        holder, *dangling));
  }
  // Ghostty reads a configuration's own colour lines over its theme: say where they stand, and
  // offer the first file's for removal.
  for (const auto& [file, keys] : overrides) {
    result.lines.push_back(
        fmt::format("ghostty: the inline colours in {} override {} - remove them to see the theme",
                    file, *path));
  }
  if (!overrides.empty()) result.shadowed.emplace(std::move(overrides.front()));
  result.pushed.emplace_back("ghostty", *path);
  result.pushed_to.emplace_back("ghostty");
}

}  // namespace tintra::library::themes
