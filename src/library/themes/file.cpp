#include "library/themes/file.hpp"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/text.hpp"
#include "format/base.hpp"
#include "library/backend.hpp"
#include "library/format.hpp"
#include "library/hex.hpp"
#include "library/themes/names.hpp"
#include "library/themes/store.hpp"

namespace tintra::library::themes {

namespace {

constexpr std::string_view COLORS = "colors";
constexpr std::string_view THEME = "theme";
constexpr std::array<std::string_view, 4> META_KEYS = {"name", "created", "modified", "source"};

constexpr bool is_quote(char c) {
  return c == '"' || c == '\'';
}

// The line up to its comment: a "#" outside quotes that opens no bare colour value. An
// apostrophe or double quote that is never closed hides every later "#".
std::string_view cut_comment(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (is_quote(c)) {
      quote = c;
    } else if (c == '#' && !is_bare_colour(line, i)) {
      return line.substr(0, i);
    }
  }
  return line;
}

// One matching pair of quotes around the text removed; no escapes exist.
std::string_view unquote(std::string_view text) {
  if (text.size() >= 2 && is_quote(text.front()) && text.front() == text.back()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

std::string_view header_name(std::string_view line) {
  line = core::text::trim(line);
  const std::size_t first = line.find_first_not_of("[]");
  if (first == std::string_view::npos) return "";
  line = line.substr(first, line.find_last_not_of("[]") - first + 1);
  return unquote(core::text::trim(line));
}

std::string quoted_line(std::string_view key, std::string_view value) {
  return fmt::format("{} = \"{}\"\n", key, value);
}

std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// The source between quotes that give it back whole. The reader knows no escapes, so a double
// quote inside double quotes would end the value early; apostrophes hold it (and a backslash, as
// TOML's literal strings do) when the source has none of its own. Else the double quotes stay and
// the two characters that could break them become harmless look-alikes.
std::string quoted_source(std::string text) {
  text = one_line(std::move(text));
  const bool awkward = text.find_first_of("\"\\") != std::string::npos;
  if (!awkward) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  for (char& c : text) {
    if (c == '"') c = '\'';
    if (c == '\\') c = '/';
  }
  return "\"" + text + "\"";
}

bool is_meta_key(std::string_view key) {
  for (const std::string_view known : META_KEYS) {
    if (key == known) return true;
  }
  return false;
}

// Counts every key that a save would not carry over: unknown colour keys were counted by the
// caller; here the keys of every section but "colors", bar the theme's descriptive ones.
std::size_t unknown_keys(const ParsedFile& file) {
  std::size_t count = 0;
  for (const auto& [section, keys] : file.sections) {
    if (section == COLORS) continue;
    for (const auto& entry : keys) {
      if (section != THEME || !is_meta_key(entry.first)) ++count;
    }
  }
  return count;
}

// The colour a map holds for a slot; none when it lacks the slot or holds no colour there.
const std::string* colour_in(const core::SlotMap& colors, std::string_view slot) {
  const auto found = colors.find(slot);
  if (found == colors.end() || !is_hex(found->second)) return nullptr;
  return &found->second;
}

}  // namespace

bool is_bare_colour(std::string_view text, std::size_t at) {
  constexpr std::size_t DIGITS = 6;
  if (text.size() < at + DIGITS + 1) return false;
  for (std::size_t k = 1; k <= DIGITS; ++k) {
    if (!core::text::is_ascii_hex(text[at + k])) return false;
  }
  const std::size_t after = at + DIGITS + 1;
  if (after == text.size()) return true;
  const char next = text[after];
  return !(core::text::is_ascii_alnum(next) || next == '_');
}

ParsedFile parse_text(std::string_view bytes) {
  // A byte order mark that an editor put before the first line hides no header.
  const std::string text = core::text::lossy(tintra::format::base::skip_bom(bytes));
  ParsedFile out;
  KeyValues* section = &out.sections[""];
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = core::text::trim(cut_comment(line));
    if (line.empty()) continue;
    if (line.starts_with('[')) {
      section = &out.sections[std::string(header_name(line))];
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      ++out.skipped;
      continue;
    }
    const std::string key(unquote(core::text::trim(line.substr(0, eq))));
    const std::string value(unquote(core::text::trim(line.substr(eq + 1))));
    if (!section->insert_or_assign(key, value).second) ++out.skipped;
  }
  return out;
}

ParsedFile read_file(const std::string& path) {
  const auto bytes = read_bytes(path);
  if (!bytes) return {};
  return parse_text(*bytes);
}

std::string slot_value(const core::SlotMap& colors, std::string_view slot) {
  const std::string* colour = colour_in(colors, slot);
  return colour ? normalize_hex(*colour) : std::string(core::GREY);
}

std::vector<std::string_view> grey_slots(const core::SlotMap& colors) {
  std::vector<std::string_view> out;
  for (const std::string_view slot : core::SLOT_NAMES)
    if (!colour_in(colors, slot)) out.push_back(slot);
  return out;
}

std::string theme_text(std::string_view name, const core::SlotMap& colors, std::string_view created,
                       std::string_view modified, const std::optional<std::string>& source) {
  std::string out = std::string(HEADER) + "\n[theme]\n";
  out += quoted_line("name", name);
  out += quoted_line("created", created);
  out += quoted_line("modified", modified);
  if (source) {
    out += fmt::format("source = {}  # import origin, informational\n", quoted_source(*source));
  }
  out += "\n[colors]\n";
  for (const std::string_view slot : core::SLOT_NAMES) {
    out += quoted_line(slot, slot_value(colors, slot));
  }
  return out;
}

std::expected<std::string, std::string> save_with(std::string_view name,
                                                  const core::SlotMap& colors,
                                                  const std::optional<std::string>& source,
                                                  std::string_view now, const EnvLookup& env) {
  if (!valid_name(name)) return std::unexpected(std::string(INVALID_NAME));
  if (auto made = create_dirs(themes_dir(env)); !made) return std::unexpected(made.error());
  auto path = theme_path(name, env);
  if (!path) return path;
  const KeyValues old = meta(name, env).value_or(KeyValues{});
  const auto old_value = [&](std::string_view key) -> std::optional<std::string> {
    const auto found = old.find(key);
    if (found == old.end()) return std::nullopt;
    return found->second;
  };
  const std::string created = old_value("created").value_or(std::string(now));
  const std::optional<std::string> kept_source = source ? source : old_value("source");
  const std::string text = theme_text(name, colors, created, now, kept_source);
  // The file is named, once: "Is a directory" alone does not say which.
  if (auto written = backend::atomic_replace(*path, text); !written) {
    return std::unexpected(backend::write_failure(*path, written.error()));
  }
  return path;
}

std::expected<std::string, std::string> existing_theme(std::string_view name,
                                                       const EnvLookup& env) {
  auto path = theme_path(name, env);
  if (!path) return path;
  struct stat info {};
  if (::stat(path->c_str(), &info) == 0) {
    if (S_ISREG(info.st_mode)) return path;
    return std::unexpected(fmt::format("no such theme: {}", name));
  }
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR)
    return std::unexpected(fmt::format("no such theme: {}", name));
  // No theme can be found in a themes directory that cannot be searched: that is the cause, as
  // the list names it, not the theme.
  if (err == EACCES) {
    return std::unexpected(
        fmt::format("{}: {}", themes_dir(env), format::system_error(err).message));
  }
  return std::unexpected(fmt::format("{}: {}", *path, format::system_error(err).message));
}

std::expected<LoadedTheme, std::string> load(std::string_view name, const EnvLookup& env) {
  const auto path = existing_theme(name, env);
  if (!path) return std::unexpected(path.error());

  // A theme that exists but cannot be read is an error, not 22 grey slots that a push would
  // spread over the user's configuration.
  const auto bytes = read_bytes(*path);
  if (!bytes) return std::unexpected(fmt::format("cannot read {}: {}", *path, bytes.error()));
  const ParsedFile file = parse_text(*bytes);
  LoadedTheme out;
  std::size_t dropped = file.skipped;
  if (const auto colors = file.sections.find(COLORS); colors != file.sections.end()) {
    for (const auto& [key, value] : colors->second) {
      if (!core::find_slot(key)) {
        ++dropped;
      } else if (is_hex(value)) {
        out.colors[key] = normalize_hex(value);
      } else {
        out.warnings.push_back(
            fmt::format("{}: {} = '{}' is not a colour - ignored", name, key, value));
      }
    }
  }
  dropped += unknown_keys(file);
  if (dropped > 0) {
    out.warnings.push_back(fmt::format("{}: dropped {} unknown key(s) on save", name, dropped));
  }
  out.valid = out.colors.size();
  std::vector<std::string_view> missing;
  for (const std::string_view slot : core::SLOT_NAMES) {
    if (out.colors.contains(slot)) continue;
    missing.push_back(slot);
    out.colors.emplace(slot, core::GREY);
  }
  if (!missing.empty()) {
    out.warnings.push_back(
        fmt::format("{}: {} slot(s) have no value, shown grey until you save: {}", name,
                    missing.size(), fmt::join(missing, ", ")));
  }
  return out;
}

std::expected<KeyValues, std::string> meta(std::string_view name, const EnvLookup& env) {
  const auto path = theme_path(name, env);
  if (!path) return std::unexpected(path.error());
  const ParsedFile file = read_file(*path);
  KeyValues out;
  if (const auto theme = file.sections.find(THEME); theme != file.sections.end()) {
    for (const std::string_view key : META_KEYS) {
      if (const auto found = theme->second.find(key); found != theme->second.end()) {
        out.emplace(key, found->second);
      }
    }
  }
  return out;
}

std::expected<std::string, std::string> source_of(std::string_view name, const EnvLookup& env) {
  auto info = meta(name, env);
  if (!info) return std::unexpected(info.error());
  const auto found = info->find("source");
  return found == info->end() ? std::string() : found->second;
}

}  // namespace tintra::library::themes
