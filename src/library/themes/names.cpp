#include "library/themes/names.hpp"

#include "core/text.hpp"
#include "library/detect/paths.hpp"

namespace tintra::library::themes {

namespace {

constexpr std::size_t MAX_NAME_BYTES = 64;

constexpr bool name_byte(char c) {
  return core::text::is_ascii_alnum(c) || c == '-' || c == '_';
}

}  // namespace

bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > MAX_NAME_BYTES) return false;
  if (!core::text::is_ascii_alnum(name.front())) return false;
  for (const char c : name) {
    if (!name_byte(c)) return false;
  }
  return true;
}

std::string library_dir(const EnvLookup& env) {
  return detect::join(detect::config_home(env), "tintra");
}

std::string themes_dir(const EnvLookup& env) {
  return detect::join(library_dir(env), "themes");
}

std::string state_path(const EnvLookup& env) {
  return detect::join(library_dir(env), "state.toml");
}

std::expected<std::string, std::string> theme_path(std::string_view name, const EnvLookup& env) {
  if (!valid_name(name)) return std::unexpected(std::string(INVALID_NAME));
  return detect::join(themes_dir(env), std::string(name) + ".toml");
}

}  // namespace tintra::library::themes
