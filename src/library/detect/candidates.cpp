#include "library/detect/candidates.hpp"

#include <sys/stat.h>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/text.hpp"
#include "format/ghostty.hpp"
#include "library/backend.hpp"
#include "library/detect/file_cache.hpp"
#include "library/detect/ghostty_theme.hpp"
#include "library/detect/includes.hpp"
#include "library/detect/paths.hpp"
#include "library/detect/terminal.hpp"

namespace tintra::library::detect {
namespace {

// Why an explicit configuration path is no file to read: missing, something other than a
// regular file, or out of reach.
std::string not_a_config(const std::string& path) {
  struct stat st {};
  if (path.find('\0') != std::string::npos) return fmt::format("no such file: {}", path);
  if (::stat(path.c_str(), &st) == 0) return fmt::format("not a regular file: {}", path);
  if (errno == ENOENT || errno == ENOTDIR) return fmt::format("no such file: {}", path);
  return fmt::format("{}: {}", path, std::strerror(errno));
}

using tintra::format::FORMAT_NAMES;

using tintra::format::is_format_word;

bool holds(const StubOps& ops, std::string_view format, std::string_view path) {
  return !read_colours(ops, format, path).empty();
}

// How many keys speak for the format in the file when its format is guessed: every key its reader
// finds, also one that is no slot name (a kitty color16 line). Ghostty's reader also takes a value
// in double quotes, as TOML writes every colour; under a TOML table header such a line is
// Alacritty's, and counting it for Ghostty too would make a tie of a plain Alacritty file.
std::size_t evidence(const StubOps& ops, std::string_view format, std::string_view path) {
  if (format != "ghostty") return read_colours(ops, format, path).size();
  if (ops.files != nullptr) {
    const std::string* bytes = ops.files->bytes(path);
    return bytes ? tintra::format::ghostty::read_unlike_toml(*bytes).size() : 0;
  }
  const auto bytes = backend::read_file(path);
  return bytes ? tintra::format::ghostty::read_unlike_toml(*bytes).size() : 0;
}

// The files a configuration includes, on the bytes `ops.files` keeps when set.
std::vector<std::string> chain_of(const StubOps& ops, std::string_view format,
                                  std::string_view root, const EnvLookup& env) {
  const auto scanner = include_scanner(format);
  if (!scanner) return {};
  if (ops.files == nullptr) return follow_chain(root, *scanner, env);
  return follow_chain(
      root, *scanner, [&](std::string_view path) { return ops.files->bytes(path); }, env);
}

// The theme line Ghostty follows for a configuration, its files read from `ops.files` when set.
std::optional<ChainTheme> chain_theme_of(const StubOps& ops, std::string_view config,
                                         const EnvLookup& env) {
  if (ops.files == nullptr) return ghostty_chain_theme(config, env);
  return ghostty_chain_theme(
      config, [&](std::string_view path) { return ops.files->bytes(path); }, env);
}

// The theme file of a Ghostty configuration: where the last theme line of its chain leads.
std::optional<std::string> theme_file_of(const StubOps& ops, std::string_view config,
                                         const EnvLookup& env) {
  const auto theme = chain_theme_of(ops, config, env);
  return theme ? ghostty_theme_file_named(theme->names, env) : std::nullopt;
}

// The file an environment variable leads to: the row's file name in the directory it names, or
// beside the file it names.
std::string env_candidate(const std::string& value, std::string_view file) {
  if (backend::is_directory(value)) return join(value, file);
  const auto dir = parent(value);
  return join(dir && !dir->empty() ? *dir : ".", file);
}

Resolution failure(std::optional<std::string_view> format, std::string message) {
  return Resolution{format ? std::optional<std::string>(*format) : std::nullopt, std::nullopt,
                    std::move(message)};
}

// The file of one candidate that holds the colours: a file of its include chain first, then
// its Ghostty theme file in its place, then the candidate itself. A push passes over the files of
// the chain it never writes; when only such files hold the chain's colours, the configuration is
// still the user's and holds colours, so the candidate itself is taken, as an explicit path is,
// and the push says what those files still set. So is it when its theme line names a system file
// that holds colours: the push rewrites the user's own theme line, never that file. A shipped
// theme read in place there is taken itself, to be exported over or refused by name.
std::optional<std::string> colours_of_candidate(const StubOps& ops, std::string_view format,
                                                const std::string& candidate, bool skip_system,
                                                const EnvLookup& env) {
  bool passed_over = false;
  for (std::string& file : chain_of(ops, format, candidate, env)) {
    if (!holds(ops, format, file)) continue;
    if (!skip_system || push_may_write(file, env)) return std::move(file);
    passed_over = true;
  }
  std::string own = candidate;
  if (format == "ghostty") {
    if (auto theme = theme_file_of(ops, candidate, env)) own = std::move(*theme);
  }
  if (holds(ops, format, own)) return skip_system && is_system_path(own) ? candidate : own;
  if (passed_over) return candidate;
  return std::nullopt;
}

}  // namespace

bool push_may_write(std::string_view path, const EnvLookup& env) {
  return !is_system_path(path) && !is_shipped_theme(path, env);
}

core::SlotMap read_colours(const StubOps& ops, std::string_view format, std::string_view path) {
  if (ops.files == nullptr) return ops.read(format, path);
  const std::string* bytes = ops.files->bytes(path);
  return bytes ? colours_in_bytes(format, *bytes) : core::SlotMap{};
}

std::string default_config_path(std::string_view format, const EnvLookup& env) {
  std::string rel;
  if (format == "ghostty") {
    rel = "ghostty/config";
  } else if (format == "kitty") {
    rel = "kitty/kitty.conf";
  } else if (format == "alacritty") {
    rel = "alacritty/alacritty.toml";
  } else {
    rel = std::string(format) + "/config";
  }
  return join(config_home(env), rel);
}

std::vector<std::string> candidate_paths(const StubOps& ops, std::string_view format,
                                         const EnvLookup& env) {
  std::vector<std::string> out;
  const auto add = [&](std::string path) {
    if (backend::is_regular_file(path)) out.push_back(std::move(path));
  };
  for (const auto& row : ops.env_table(format)) {
    if (const auto value = env_set(env, row.variable)) add(env_candidate(*value, row.file));
  }
  std::vector<std::string> expanded;
  for (const std::string& path : ops.default_paths(format)) {
    for (std::string& one : expand_config_dirs(path, env))
      expanded.push_back(std::move(one));
  }
  const std::string home = config_home(env);
  std::vector<std::string> defaults = prefer_xdg(expanded, home);
  if (format == "kitty") defaults.insert(defaults.begin(), join(home, "kitty/kitty.conf"));
  for (const std::string& path : defaults)
    add(expanduser(path, env));
  return out;
}

std::optional<std::string> infer_format(const StubOps& ops, std::string_view path) {
  const auto name = file_name(path);
  if (!name) return std::nullopt;
  const std::string lowered = core::text::to_lower(*name);
  for (const std::string_view format : FORMAT_NAMES) {
    for (const std::string& known : ops.default_paths(format)) {
      const std::string_view last = std::string_view(known).substr(known.rfind('/') + 1);
      if (core::text::to_lower(last) == lowered) return std::string(format);
    }
  }
  std::optional<std::string> best;
  std::size_t best_count = 0;
  bool tie = false;
  for (const std::string_view format : FORMAT_NAMES) {
    const std::size_t count = evidence(ops, format, path);
    if (count > best_count) {
      best = std::string(format);
      best_count = count;
      tie = false;
    } else if (count == best_count && count > 0) {
      tie = true;
    }
  }
  return tie ? std::nullopt : best;
}

bool config_holds_colours(const StubOps& ops, std::string_view format, std::string_view path,
                          const EnvLookup& env) {
  if (holds(ops, format, path)) return true;
  for (const std::string& file : chain_of(ops, format, path, env)) {
    if (holds(ops, format, file)) return true;
  }
  if (format != "ghostty") return false;
  const auto theme = theme_file_of(ops, path, env);
  return theme && holds(ops, format, *theme);
}

Resolution resolve_inner(const StubOps& ops, std::optional<std::string_view> format,
                         std::optional<std::string_view> config, bool skip_system,
                         const EnvLookup& env) {
  return resolve_rooted(ops, format, config, skip_system, env).resolution;
}

RootedResolution resolve_rooted(const StubOps& ops, std::optional<std::string_view> format,
                                std::optional<std::string_view> config, bool skip_system,
                                const EnvLookup& env) {
  if (format && !is_format_word(*format)) {
    return {failure(std::nullopt, fmt::format("unknown format '{}'", *format)), std::nullopt};
  }
  if (config) {
    std::string path = expanduser(*config, env);
    if (!backend::is_regular_file(path)) return {failure(format, not_a_config(path)), std::nullopt};
    auto found = format ? std::optional<std::string>(*format) : infer_format(ops, path);
    return {Resolution{std::move(found), path, std::nullopt}, path};
  }
  std::vector<std::string> formats;
  if (format) {
    formats.emplace_back(*format);
  } else {
    // "wezterm" may lead the order; it has no format.
    for (std::string& name : detect_order_in(FORMAT_NAMES, env)) {
      if (is_format_word(name)) formats.push_back(std::move(name));
    }
  }
  for (const std::string& word : formats) {
    for (const std::string& candidate : candidate_paths(ops, word, env)) {
      if (skip_system && is_system_path(candidate)) continue;
      if (auto file = colours_of_candidate(ops, word, candidate, skip_system, env)) {
        return {Resolution{word, std::move(*file), std::nullopt}, candidate};
      }
    }
  }
  if (format) {
    return {failure(format, fmt::format("no {} config with colours found", *format)), std::nullopt};
  }
  return {failure(std::nullopt,
                  fmt::format("found no terminal config with colours; pass --format with one of {}",
                              tintra::format::format_list())),
          std::nullopt};
}

Resolution resolve_for_push(const StubOps& ops, std::optional<std::string_view> format,
                            std::optional<std::string_view> config, const EnvLookup& env) {
  return resolve_rooted_for_push(ops, format, config, env).resolution;
}

RootedResolution resolve_rooted_for_push(const StubOps& ops, std::optional<std::string_view> format,
                                         std::optional<std::string_view> config,
                                         const EnvLookup& env) {
  if (config && (is_system_path(*config) || is_system_path(expanduser(*config, env)))) {
    return {failure(format, fmt::format("refusing to push to system path: {}", *config)),
            std::nullopt};
  }
  return resolve_rooted(ops, format, config, true, env);
}

std::expected<std::string, std::string> ensure_config_file(const StubOps& ops,
                                                           std::string_view format,
                                                           std::string_view path,
                                                           std::optional<std::string_view> theme,
                                                           const EnvLookup& env) {
  if (is_system_path(path)) {
    return std::unexpected(fmt::format("refusing to write system path: {}", path));
  }
  // The fence's refusal names its path already.
  const auto cannot = [](std::string_view what, const library::format::FsError& error) {
    return backend::is_refusal(error) ? error.message
                                      : fmt::format("cannot create {}: {}", what, error.message);
  };
  if (const auto dir = parent(path); dir && !dir->empty()) {
    if (auto made = backend::create_dirs(*dir); !made) {
      return std::unexpected(cannot(*dir, made.error()));
    }
  }
  if (!backend::is_regular_file(path)) {
    if (auto made = backend::create_file(path, ""); !made) {
      return std::unexpected(cannot(path, made.error()));
    }
  }
  if (format == "ghostty" && theme && !config_holds_colours(ops, format, path, env)) {
    // The line Ghostty follows is the chain's last theme line, wherever it stands.
    const auto line = chain_theme_of(ops, path, env);
    const std::string holder = line ? line->holder : std::string(path);
    if (auto pointed = ensure_theme_pointer(holder, *theme); !pointed) {
      return std::unexpected(backend::write_failure(holder, pointed.error()));
    }
  }
  return std::string(path);
}

std::optional<std::string> ghostty_main_config(const StubOps& ops,
                                               std::optional<std::string_view> config,
                                               const EnvLookup& env) {
  if (config) {
    std::string path = expanduser(*config, env);
    if (backend::is_regular_file(path)) return path;
    return std::nullopt;
  }
  auto candidates = candidate_paths(ops, "ghostty", env);
  if (candidates.empty()) return std::nullopt;
  return std::move(candidates.front());
}

}  // namespace tintra::library::detect
