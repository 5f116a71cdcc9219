#include "library/detect/ghostty_theme.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <utility>

#include "core/error.hpp"
#include "core/text.hpp"
#include "format/base.hpp"
#include "library/backend.hpp"
#include "library/detect/includes.hpp"
#include "library/detect/paths.hpp"

namespace tintra::library::detect {
namespace {

namespace text = core::text;
using format::FsError;

// Split on line feeds; each line keeps a carriage return before its line feed, and a text ending
// in a line feed has an empty last element.
std::vector<std::string> split_lf(std::string_view bytes) {
  std::vector<std::string> out;
  for (;;) {
    const std::size_t lf = bytes.find('\n');
    out.emplace_back(bytes.substr(0, lf));
    if (lf == std::string_view::npos) return out;
    bytes.remove_prefix(lf + 1);
  }
}

struct ThemeLine {
  std::size_t index;
  Assignment found;
};

// The last line that sets the theme; comment lines are passed over.
std::optional<ThemeLine> last_theme_line(const std::vector<std::string>& lines) {
  std::optional<ThemeLine> last;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_ghostty_comment(lines[i])) continue;
    if (auto found = match_assignment(lines[i], "theme")) last = ThemeLine{i, *found};
  }
  return last;
}

std::string_view slice(std::string_view line, Span span) {
  return line.substr(span.begin, span.end - span.begin);
}

bool has_mode_prefix(std::string_view part) {
  part = text::trim(part);
  return part.starts_with("light:") || part.starts_with("dark:");
}

// A name that can stand in a theme line: quotes, "#" and line ends would change the line's form.
bool usable_theme(std::string_view theme) {
  return !theme.empty() && theme.find_first_of("\n\r\"#'") == std::string_view::npos;
}

ShippedThemeReports* live_reports = nullptr;

// The shipped theme copied into the user's themes directory, or, when that fails, the shipped
// file itself: its colours are what Ghostty shows all the same, only the copy is missing.
std::string take_shipped(const std::string& shipped, const std::string& user_dir,
                         const std::string& user_copy) {
  std::string reason;
  if (auto made = backend::create_dirs(user_dir); !made) {
    reason = backend::write_failure(user_dir, made.error());
  } else if (auto copied = backend::copy_file(shipped, user_copy); !copied) {
    reason = copied.error().message;
  } else {
    return user_copy;
  }
  if (live_reports != nullptr) {
    live_reports->report(
        fmt::format("cannot copy {} to {}: {} - reading it in place", shipped, user_copy, reason));
  }
  return shipped;
}

// Ghostty's directory of the themes it ships.
std::string shipped_dir(const EnvLookup& env) {
  return join(ghostty_resources_dir(env), "themes");
}

std::optional<std::string> resolve_name(const std::string& name, const EnvLookup& env) {
  if (name.empty()) return std::nullopt;
  if (name.starts_with('/')) {
    return backend::is_regular_file(name) ? std::optional(name) : std::nullopt;
  }
  if (name.find('/') != std::string::npos || name == "..") return std::nullopt;
  const std::string user_dir = ghostty_themes_dir(env);
  std::string user_copy = join(user_dir, name);
  if (backend::is_regular_file(user_copy)) return user_copy;
  const std::string shipped = join(shipped_dir(env), name);
  if (!backend::is_regular_file(shipped)) return std::nullopt;
  return take_shipped(shipped, user_dir, user_copy);
}

// The file with its last theme line naming the theme, or the line appended.
std::pair<std::string, PointerStatus> pointed(std::string_view bytes, std::string_view theme) {
  // A byte order mark stays where it stands, outside the first line that is matched.
  const std::string_view bom =
      bytes.substr(0, bytes.size() - tintra::format::base::skip_bom(bytes).size());
  std::vector<std::string> lines = split_lf(bytes.substr(bom.size()));
  if (const auto last = last_theme_line(lines)) {
    std::string& line = lines[last->index];
    const Assignment& a = last->found;
    if (slice(line, a.value) == theme) return {std::string(bytes), PointerStatus::Unchanged};
    std::string quote = a.quote == '\0' ? "" : std::string(1, a.quote);
    line = line.substr(0, a.written.begin) + quote + std::string(theme) + quote +
           line.substr(a.written.end);
    return {std::string(bom) + join_lines(lines), PointerStatus::Rewritten};
  }
  const bool crlf = bytes.find("\r\n") != std::string_view::npos;
  std::string added = fmt::format("theme = {}", theme);
  if (lines.back().empty()) {
    if (crlf) added += '\r';
    lines.insert(lines.end() - 1, std::move(added));
  } else {
    // The old last line gains the file's line end; the new one ends the file without one.
    if (crlf && !lines.back().ends_with('\r')) lines.back() += '\r';
    lines.push_back(std::move(added));
  }
  return {std::string(bom) + join_lines(lines), PointerStatus::Appended};
}

}  // namespace

std::string_view pointer_word(PointerStatus status) {
  switch (status) {
    case PointerStatus::Unchanged:
      return "unchanged";
    case PointerStatus::Rewritten:
      return "rewritten";
    case PointerStatus::Appended:
      return "appended";
  }
  core::broken_invariant("tintra-library: unknown pointer status");
}

std::string ghostty_themes_dir(const EnvLookup& env) {
  return join(join(config_home(env), "ghostty"), "themes");
}

std::string ghostty_resources_dir(const EnvLookup& env) {
  return env_set(env, "GHOSTTY_RESOURCES_DIR").value_or("/usr/share/ghostty");
}

std::vector<std::string> ghostty_theme_names(std::string_view config) {
  const auto bytes = backend::read_file(config);
  if (!bytes) return {};
  return ghostty_theme_names_in(*bytes);
}

std::vector<std::string> ghostty_theme_names_in(std::string_view bytes) {
  return ghostty_theme_line_in(bytes).value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>> ghostty_theme_line_in(std::string_view bytes) {
  // The last theme line, found line by line without splitting the whole file: a configuration
  // may be large.
  std::string_view last;
  std::optional<Assignment> found;
  for (const std::string_view line : tintra::format::base::Bodies(bytes)) {
    if (is_ghostty_comment(line)) continue;
    if (auto assignment = match_assignment(line, "theme")) {
      last = line;
      found = assignment;
    }
  }
  if (!found) return std::nullopt;
  const std::string value = text::lossy(slice(last, found->value));
  if (value.empty()) return std::vector<std::string>{};
  std::string_view rest = value;
  for (;;) {
    const std::size_t comma = rest.find(',');
    if (has_mode_prefix(rest.substr(0, comma))) return split_theme_value(value);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return std::vector<std::string>{value};
}

ThemeSource ghostty_theme_source(std::string_view path, std::string_view bytes,
                                 const EnvLookup& env) {
  return {ghostty_includes_in(path, bytes, env), ghostty_theme_line_in(bytes)};
}

std::optional<ChainTheme> ghostty_chain_theme(
    std::string_view root,
    const std::function<const ThemeSource*(std::string_view path)>& source_of) {
  const auto includes_of = [&](std::string_view path) {
    const ThemeSource* source = source_of(path);
    return source ? source->includes : std::vector<std::string>{};
  };
  std::optional<ChainTheme> theme;
  for (std::string& path : ghostty_load_order(root, includes_of)) {
    const ThemeSource* source = source_of(path);
    if (source && source->theme) theme = ChainTheme{std::move(path), *source->theme};
  }
  return theme;
}

std::optional<ChainTheme> ghostty_chain_theme(std::string_view root, const KeptBytes& bytes,
                                              const EnvLookup& env) {
  // Each file is scanned once, although the walk and the theme both ask after it.
  std::map<std::string, std::optional<ThemeSource>, std::less<>> sources;
  return ghostty_chain_theme(root, [&](std::string_view path) -> const ThemeSource* {
    auto [at, fresh] = sources.try_emplace(std::string(path));
    if (fresh) {
      if (const std::string* kept = bytes(path))
        at->second = ghostty_theme_source(path, *kept, env);
    }
    return at->second ? &*at->second : nullptr;
  });
}

std::vector<std::string> split_theme_value(std::string_view value) {
  std::vector<std::string> names;
  for (;;) {
    const std::size_t comma = value.find(',');
    std::string_view part = text::trim(value.substr(0, comma));
    if (part.starts_with("light:")) {
      part.remove_prefix(6);
    } else if (part.starts_with("dark:")) {
      part.remove_prefix(5);
    }
    part = text::trim(part);
    if (!part.empty()) names.emplace_back(part);
    if (comma == std::string_view::npos) return names;
    value.remove_prefix(comma + 1);
  }
}

std::optional<ChainTheme> ghostty_chain_theme(std::string_view root, const EnvLookup& env) {
  // Each file's bytes are needed only until its source is taken from them.
  std::string held;
  const KeptBytes read = [&](std::string_view path) -> const std::string* {
    auto bytes = backend::read_file(path);
    if (!bytes) return nullptr;
    held = std::move(*bytes);
    return &held;
  };
  return ghostty_chain_theme(root, read, env);
}

std::optional<std::string> ghostty_theme_file(std::string_view config, const EnvLookup& env) {
  return ghostty_theme_file_named(ghostty_theme_names(config), env);
}

std::optional<std::string> ghostty_theme_file_named(const std::vector<std::string>& names,
                                                    const EnvLookup& env) {
  for (const std::string& name : names) {
    if (auto file = resolve_name(name, env)) return file;
  }
  return std::nullopt;
}

bool is_shipped_theme(std::string_view path, const EnvLookup& env) {
  const auto dir = parent(path);
  if (!dir) return false;
  const std::string shipped = chain_identity(shipped_dir(env));
  // A resources directory set to the user's own Ghostty directory ships nothing of Ghostty's.
  return chain_identity(*dir) == shipped && shipped != chain_identity(ghostty_themes_dir(env));
}

ShippedThemeReports::ShippedThemeReports() : outer_(live_reports) {
  live_reports = this;
}

ShippedThemeReports::~ShippedThemeReports() {
  live_reports = outer_;
}

std::vector<std::string> ShippedThemeReports::take() {
  return std::exchange(fresh_, {});
}

void ShippedThemeReports::report(std::string line) {
  if (std::ranges::find(seen_, line) != seen_.end()) return;
  seen_.push_back(line);
  fresh_.push_back(std::move(line));
}

std::expected<PointerStatus, FsError> ensure_theme_pointer(std::string_view config,
                                                           std::string_view theme) {
  return ensure_theme_pointer(config, theme, nullptr, std::nullopt);
}

std::expected<PointerStatus, FsError> ensure_theme_pointer(
    std::string_view config, std::string_view theme, const std::string* bytes,
    const std::optional<backend::FileId>& read_id) {
  if (is_system_path(config)) {
    return std::unexpected(FsError{std::errc::permission_denied,
                                   fmt::format("refusing to write system path: {}", config)});
  }
  if (!usable_theme(theme)) {
    return std::unexpected(
        FsError{std::errc::invalid_argument, fmt::format("not a usable theme name: '{}'", theme)});
  }
  std::optional<backend::FileBytes> read;
  if (bytes == nullptr || !read_id) {
    auto got = backend::read_file_id(config);
    if (!got) return std::unexpected(got.error());
    read = std::move(*got);
    bytes = &read->bytes;
  }
  auto [updated, status] = pointed(*bytes, theme);
  if (status == PointerStatus::Unchanged) return status;
  const backend::FileId& id = read ? read->id : *read_id;
  if (auto written = backend::rewrite_same_file(config, updated, id); !written) {
    return std::unexpected(written.error());
  }
  return status;
}

}  // namespace tintra::library::detect
