#include "library/providers.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "core/text.hpp"
#include "library/detect/paths.hpp"

namespace tintra::library::providers {

namespace {

constexpr std::array<std::string_view, 1> KITTY_EXTENSIONS = {".conf"};
constexpr std::array<std::string_view, 3> ALACRITTY_EXTENSIONS = {".toml", ".yml", ".yaml"};

// The entry names of a directory sorted by bytes; an unreadable directory has none, and an error
// part-way ends the list.
std::vector<std::string> sorted_entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(core::text::lossy(it->path().filename().native()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

const std::array<Provider, 3> PROVIDERS = {{
    {"ghostty", "ghostty", {}},
    {"kitty", "kitty", KITTY_EXTENSIONS},
    {"alacritty", "alacritty", ALACRITTY_EXTENSIONS},
}};

std::expected<Provider, std::string> known(std::string_view name) {
  const auto* found = std::find_if(PROVIDERS.begin(), PROVIDERS.end(),
                                   [&](const Provider& p) { return p.name == name; });
  if (found != PROVIDERS.end()) return *found;
  std::vector<std::string_view> names;
  for (const Provider& p : PROVIDERS)
    names.push_back(p.name);
  return std::unexpected(
      fmt::format("unknown provider '{}' (choose from {})", name, fmt::join(names, ", ")));
}

std::optional<std::string> display_name(const Provider& provider, std::string_view file) {
  if (file.starts_with('.')) return std::nullopt;
  if (provider.extensions.empty()) {
    if (file.find('.') != std::string_view::npos) return std::nullopt;
    return std::string(file);
  }
  // Extensions are ASCII, so an ASCII lower-casing keeps the byte length of the name and the
  // cut lands at the same place in the original.
  const std::string lower = core::text::ascii_lower(file);
  for (const std::string_view ext : provider.extensions) {
    if (lower.size() > ext.size() && lower.ends_with(ext)) {
      return std::string(file.substr(0, file.size() - ext.size()));
    }
  }
  return std::nullopt;
}

std::expected<Listing, std::string> list_themes(ReadColours read, std::string_view provider,
                                                std::span<const std::string> dirs) {
  const auto found = known(provider);
  if (!found) return std::unexpected(found.error());
  std::map<std::string, std::string> by_name;
  Listing out;
  for (const std::string& dir : dirs) {
    for (const std::string& file : sorted_entries(dir)) {
      const auto name = display_name(*found, file);
      if (!name) continue;
      const std::string path = detect::join(dir, file);
      if (!backend::is_regular_file(path)) continue;
      if (read(found->format, path).empty()) {
        out.warnings.push_back(fmt::format("{}: no colours found, skipped", path));
        continue;
      }
      by_name[*name] = path;
    }
  }
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> keyed;
  for (auto& [name, path] : by_name) {
    keyed.push_back({core::text::to_lower(name), {name, std::move(path)}});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : keyed)
    out.themes.push_back(std::move(entry.second));
  return out;
}

}  // namespace tintra::library::providers
