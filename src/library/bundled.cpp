#include "library/bundled.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text.hpp"
#include "library/hex.hpp"
#include "library/themes/file.hpp"

namespace tintra::library::bundled {

namespace {

constexpr std::string_view PLAIN_LIGHT = R"(# owned by tintra — values are yours, structure is ours
[theme]
name = "plain-light"
created = "2026-01-01T00:00:00"
modified = "2026-01-01T00:00:00"

[colors]
palette-0 = "#1a1a1e"
palette-1 = "#a83232"
palette-2 = "#3f7a3f"
palette-3 = "#8a6a1a"
palette-4 = "#3f6a8a"
palette-5 = "#8a3f6a"
palette-6 = "#3f8a8a"
palette-7 = "#d0d0d8"
palette-8 = "#808088"
palette-9 = "#c04a4a"
palette-10 = "#5a9a5a"
palette-11 = "#b0903a"
palette-12 = "#5a8aba"
palette-13 = "#a85a8a"
palette-14 = "#5aaaaa"
palette-15 = "#fafafa"
background = "#fafafa"
foreground = "#1a1a1e"
cursor-color = "#1a1a1e"
cursor-text = "#fafafa"
selection-background = "#d0d0d8"
selection-foreground = "#1a1a1e"
)";

constexpr std::string_view PLAIN_DARK = R"(# owned by tintra — values are yours, structure is ours
[theme]
name = "plain-dark"
created = "2026-01-01T00:00:00"
modified = "2026-01-01T00:00:00"

[colors]
palette-0 = "#101014"
palette-1 = "#a83232"
palette-2 = "#3f7a3f"
palette-3 = "#a88a3f"
palette-4 = "#3f6a8a"
palette-5 = "#8a3f6a"
palette-6 = "#3f8a8a"
palette-7 = "#b0b0b8"
palette-8 = "#505058"
palette-9 = "#e06c6c"
palette-10 = "#6cc06c"
palette-11 = "#e0c06c"
palette-12 = "#6c9ce0"
palette-13 = "#e06c9c"
palette-14 = "#6cc0c0"
palette-15 = "#f0f0f8"
background = "#101014"
foreground = "#e6e6ea"
cursor-color = "#e6e6ea"
cursor-text = "#101014"
selection-background = "#2a2a34"
selection-foreground = "#e6e6ea"
)";

constexpr std::string_view NIGHTSPICE = R"(# owned by tintra — values are yours, structure is ours
[theme]
name = "nightspice"
created = "2026-01-01T00:00:00"
modified = "2026-01-01T00:00:00"

[colors]
palette-0 = "#0a0a13"
palette-1 = "#ff3c7f"
palette-2 = "#4ff0b4"
palette-3 = "#fff75e"
palette-4 = "#00a4ff"
palette-5 = "#ed8cff"
palette-6 = "#00f5e6"
palette-7 = "#dee2ff"
palette-8 = "#5b5b82"
palette-9 = "#ff8bb0"
palette-10 = "#64ffd9"
palette-11 = "#f4fa97"
palette-12 = "#57adff"
palette-13 = "#ffacff"
palette-14 = "#79ffff"
palette-15 = "#f5faff"
background = "#050a10"
foreground = "#f0f0f0"
cursor-color = "#cce4ff"
cursor-text = "#0f0f1a"
selection-background = "#5b5b82"
selection-foreground = "#64ffd9"
)";

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> THEMES = {{
    {"plain-light", PLAIN_LIGHT},
    {"plain-dark", PLAIN_DARK},
    {"nightspice", NIGHTSPICE},
}};

// Every quote and apostrophe at either end removed.
std::string_view strip_quotes(std::string_view text) {
  const std::size_t first = text.find_first_not_of("\"'");
  if (first == std::string_view::npos) return "";
  return text.substr(first, text.find_last_not_of("\"'") - first + 1);
}

// A colour value up to its comment; a "#" that opens a bare colour is part of the value.
std::string_view colour_value(std::string_view raw) {
  std::string_view value = core::text::trim(raw);
  const std::size_t hash = value.find('#');
  if (hash != std::string_view::npos && !themes::is_bare_colour(value, hash)) {
    value = value.substr(0, hash);
  }
  return core::text::trim(strip_quotes(core::text::trim(value)));
}

// The colour lines of the "[colors]" section; the built-in texts need nothing more.
core::SlotMap parse_colours(std::string_view text) {
  core::SlotMap out;
  bool in_colours = false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = core::text::trim(line);
    if (line.empty() || line.starts_with('#')) continue;
    if (line.starts_with('[')) {
      in_colours = line == "[colors]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!in_colours || eq == std::string_view::npos) continue;
    const std::string_view key = strip_quotes(core::text::trim(line.substr(0, eq)));
    const std::string_view value = colour_value(line.substr(eq + 1));
    if (core::find_slot(key) && is_hex(value))
      out.insert_or_assign(std::string(key), normalize_hex(value));
  }
  for (const std::string_view slot : core::SLOT_NAMES)
    out.emplace(slot, core::GREY);
  return out;
}

}  // namespace

std::vector<std::string> list() {
  std::vector<std::string> names;
  for (const auto& theme : THEMES)
    names.emplace_back(theme.first);
  return names;
}

std::optional<std::string_view> text(std::string_view name) {
  for (const auto& [known, body] : THEMES) {
    if (known == name) return body;
  }
  return std::nullopt;
}

std::optional<core::SlotMap> read(std::string_view name) {
  const auto body = text(name);
  if (!body) return std::nullopt;
  return parse_colours(*body);
}

}  // namespace tintra::library::bundled
