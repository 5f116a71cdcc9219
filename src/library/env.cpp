#include "library/env.hpp"

#include <cstdlib>

#include "core/text.hpp"

namespace tintra::library {

std::optional<std::string> process_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> env_set(const EnvLookup& env, std::string_view name) {
  std::optional<std::string> value = env(name);
  if (!value || value->empty() || !core::text::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace tintra::library
