#include "library/themes/push.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "format/format.hpp"
#include "library/detect/ghostty_theme.hpp"
#include "library/detect/paths.hpp"
#include "library/themes/export.hpp"
#include "library/themes/file.hpp"
#include "library/themes/no_colours.hpp"
#include "library/themes/store.hpp"

namespace tintra::library::themes {

namespace {

using tintra::format::format_list;

// The non-empty "/"-separated components, "." dropped: "a//b/" and "a/./b" are "a/b".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") out.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

bool same_path(std::string_view a, std::string_view b) {
  return a.starts_with('/') == b.starts_with('/') && components(a) == components(b);
}

bool same_file(const std::string& a, const std::string& b) {
  return same_path(realpath(a), realpath(b));
}

// The file that the first name of the main configuration's theme line leads to in the user's
// themes directory; an absolute name stands for itself.
std::optional<std::string> named_theme_path(const std::optional<std::string>& main_config) {
  if (!main_config) return std::nullopt;
  const auto names = detect::ghostty_theme_names(*main_config);
  if (names.empty()) return std::nullopt;
  return detect::join(detect::ghostty_themes_dir(), names.front());
}

// The target list, or the message that ends the push before anything is written.
std::expected<std::vector<std::optional<std::string>>, std::string> target_list(
    const PushOptions& options, bool auto_mode) {
  std::vector<std::optional<std::string>> list;
  if (auto_mode) {
    for (const std::string_view word : tintra::format::FORMAT_NAMES)
      list.emplace_back(word);
  } else if (!options.targets.empty()) {
    // An entry may itself be a comma-separated list, so the entries read as one list.
    const auto words =
        tintra::format::parse_format_list(fmt::format("{}", fmt::join(options.targets, ",")));
    if (!words) return std::unexpected(words.error());
    list.assign(words->begin(), words->end());
    if (list.empty()) return std::unexpected(std::string("--to needs at least one format"));
  } else {
    list.push_back(options.format);
  }
  if (options.config && list.size() != 1) {
    return std::unexpected(fmt::format(
        "an explicit config path pushes exactly one target, got {} target names", list.size()));
  }
  return list;
}

// One push in progress.
class Push {
 public:
  Push(const PushOps& ops, const core::SlotMap& colours, const PushOptions& options,
       const Confirm& confirm, const EnvLookup& env, bool auto_mode)
      : ops_(ops),
        colours_(push_slots(colours)),
        options_(options),
        confirm_(confirm),
        env_(env),
        auto_mode_(auto_mode) {}

  void target(const std::optional<std::string>& entry);
  void finish(const Reload& reload);
  PushResult take() { return std::move(result_); }

 private:
  void edit_in_place(const std::string& format, const std::string& file,
                     const std::optional<std::string>& main_config);
  void missing_keys(const std::string& format, const std::string& file,
                    const core::SlotMap& file_colours);
  void fail(std::string line) {
    result_.lines.push_back(std::move(line));
    result_.failed = true;
  }

  const PushOps& ops_;
  const core::SlotMap colours_;
  const PushOptions& options_;
  const Confirm& confirm_;
  const EnvLookup& env_;
  const bool auto_mode_;
  PushResult result_;
  // The missing-keys question is asked at most once per push; its answer holds for every target.
  std::optional<bool> answer_;
};

void Push::target(const std::optional<std::string>& entry) {
  const std::optional<std::string_view> format =
      entry ? std::optional<std::string_view>(*entry) : std::nullopt;
  const std::optional<std::string_view> config =
      options_.config ? std::optional<std::string_view>(*options_.config) : std::nullopt;
  detect::Resolution resolution = detect::resolve_for_push(ops_.stub, format, config, env_);
  const std::string label = entry.value_or("terminal");

  std::optional<std::string> main_config;
  bool main_asked = false;
  std::optional<std::string> dangling;
  if (!entry || *entry == "ghostty") {
    main_config = detect::ghostty_main_config(ops_.stub, config, env_);
    main_asked = true;
    if (main_config) dangling = dangling_pointer(*main_config);
  }

  if (!resolution.format || !resolution.path) {
    if (!dangling) {
      if (auto_mode_) return;
      const std::string message = resolution.error.value_or(
          fmt::format("cannot tell which format {} is - pass --format with one of {}",
                      options_.config.value_or("?"), format_list()));
      return fail(fmt::format("{}: {}", label, message));
    }
    if (!options_.theme || options_.ghostty_in_place) {
      const char* hint = options_.theme
                             ? "drop --ghostty-in-place to have tintra export it"
                             : "save the buffer as a theme (N) and tintra will export it";
      return fail(fmt::format("{}: {} points at theme '{}', which is not on disk - {}", label,
                              *main_config, *dangling, hint));
    }
    // The theme line names a file that is gone: exporting the theme under its own name repairs
    // the pointer, so the main configuration stands in for the missing colour file.
    if (!main_config) core::broken_invariant("dangling needs main");
    resolution = {"ghostty", *main_config, std::nullopt};
  }

  const std::string& resolved_format = *resolution.format;
  const std::string& file = *resolution.path;
  if (resolved_format == "ghostty" && !main_asked) {
    main_config = detect::ghostty_main_config(ops_.stub, config, env_);
  }
  if (export_or_edit(resolved_format, file, options_.theme, main_config, options_.ghostty_native,
                     options_.ghostty_in_place)) {
    if (!options_.theme) core::broken_invariant("export needs a name");
    return export_ghostty_native(ops_, *options_.theme, colours_, main_config, dangling, result_,
                                 env_);
  }
  edit_in_place(resolved_format, file, main_config);
}

void Push::edit_in_place(const std::string& format, const std::string& file,
                         const std::optional<std::string>& main_config) {
  const core::SlotMap file_colours = ops_.stub.read(format, file);
  if (file_colours.empty()) {
    if (!auto_mode_) fail(fmt::format("{}: {}", format, no_colours_reason(file)));
    return;
  }
  // A theme file named on Ghostty's theme line by its path is as much a theme file as one in the
  // themes directory.
  const auto named = format == "ghostty" ? named_theme_path(main_config) : std::nullopt;
  const bool names_theme_file = named && named->starts_with('/') && same_file(*named, file);
  if (auto refusal =
          foreign_theme(file, options_.theme, file_colours, colours_, names_theme_file)) {
    return fail(fmt::format("ghostty: {}", *refusal));
  }
  if (auto written = ops_.write(format, file, colours_); !written) {
    return fail(fmt::format("{}: {}: {}", format, file, written.error().message));
  }
  result_.pushed.emplace_back(format, file);
  result_.lines.push_back(fmt::format("{}: pushed to {}", format, file));
  missing_keys(format, file, file_colours);
}

void Push::missing_keys(const std::string& format, const std::string& file,
                        const core::SlotMap& file_colours) {
  std::vector<std::string> missing;
  for (const std::string_view slot : core::SLOT_NAMES) {
    if (!file_colours.contains(slot)) missing.emplace_back(slot);
  }
  if (missing.empty()) return;
  if (confirm_ && !answer_) answer_ = confirm_(insert_prompt(format, file, missing));
  std::vector<std::string> inserted;
  if (confirm_ && *answer_) {
    if (auto added = ops_.insert_missing(format, file, colours_); added) {
      inserted = std::move(*added);
      if (!inserted.empty()) result_.lines.push_back(inserted_line(format, file, inserted));
    } else {
      fail(fmt::format("{}: {}: {}", format, file, added.error().message));
    }
  }
  std::erase_if(missing, [&](const std::string& key) {
    return std::ranges::find(inserted, key) != inserted.end();
  });
  if (!missing.empty()) {
    result_.lines.push_back(
        fmt::format("{}: not carried by this config: {}", format, fmt::join(missing, ", ")));
  }
}

void Push::finish(const Reload& reload) {
  if (auto_mode_ && result_.pushed.empty() && !result_.failed) {
    fail(fmt::format("found no terminal config with colours; pass --format with one of {}",
                     format_list()));
  }
  if (!options_.reload) return;
  // Only after every file is written, so that no terminal reads a half-pushed theme.
  for (const auto& [terminal, path] : result_.pushed) {
    std::string line = reload(terminal);
    if (line.empty()) continue;
    result_.lines.push_back(std::move(line));
    result_.reloaded.push_back(terminal);
  }
}

}  // namespace

core::SlotMap push_slots(const core::SlotMap& colours) {
  core::SlotMap out;
  for (const std::string_view slot : core::SLOT_NAMES) {
    out.emplace(std::string(slot), slot_value(colours, slot));
  }
  return out;
}

bool export_or_edit(std::string_view format, const std::string& colour_file,
                    const std::optional<std::string>& theme,
                    const std::optional<std::string>& main_config, bool native, bool in_place) {
  if (format != "ghostty" || in_place || !theme) return false;
  if (!main_config || native) return true;
  const auto named = named_theme_path(main_config);
  if (!named) return false;
  return same_file(colour_file, *named) || same_file(colour_file, *main_config);
}

std::optional<std::string> foreign_theme(const std::string& file,
                                         const std::optional<std::string>& theme,
                                         const core::SlotMap& file_colours,
                                         const core::SlotMap& push_colours, bool names_theme_file) {
  if (!theme) return std::nullopt;
  const std::string name = core::text::lossy(detect::file_name(file).value_or(""));
  if (name == *theme) return std::nullopt;
  if (!names_theme_file) {
    const auto dir = detect::parent(realpath(file));
    if (!dir || !same_path(*dir, realpath(detect::ghostty_themes_dir()))) return std::nullopt;
  }
  for (const std::string_view slot : core::SLOT_NAMES) {
    const auto held = file_colours.find(slot);
    if (held == file_colours.end() || held->second == slot_value(push_colours, slot)) continue;
    return fmt::format(
        "refusing to write theme '{}' into {}: that is the theme file for '{}', and a save must "
        "never cross two themes' names - drop --ghostty-in-place to export '{}' as its own theme "
        "file",
        *theme, file, name, *theme);
  }
  return std::nullopt;
}

std::string insert_prompt(std::string_view format, std::string_view file,
                          std::span<const std::string> missing) {
  return fmt::format("  {}: insert {} missing key(s) ({}) into {}? [y/N] ", format, missing.size(),
                     fmt::join(missing, ", "), file);
}

std::string inserted_line(std::string_view format, std::string_view file,
                          std::span<const std::string> inserted) {
  return fmt::format("{}: inserted {} missing key(s) into {}: {}", format, inserted.size(), file,
                     fmt::join(inserted, ", "));
}

std::expected<PushResult, std::string> push_with(const PushOps& ops, const core::SlotMap& colours,
                                                 const PushOptions& options, const Reload& reload,
                                                 const Confirm& confirm, const EnvLookup& env) {
  if (options.no_push) return PushResult{};
  const bool auto_mode = options.targets.empty() && !options.format && !options.config;
  const auto targets = target_list(options, auto_mode);
  if (!targets) return std::unexpected(targets.error());
  Push push(ops, colours, options, confirm, env, auto_mode);
  for (const auto& entry : *targets)
    push.target(entry);
  push.finish(reload);
  return push.take();
}

}  // namespace tintra::library::themes
