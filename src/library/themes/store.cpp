#include "library/themes/store.hpp"

#include "library/backend.hpp"
#include "library/detect/paths.hpp"
#include "library/themes/file.hpp"
#include "library/themes/names.hpp"

namespace tintra::library::themes {

std::expected<std::string, std::string> read_bytes(const std::string& path) {
  auto bytes = backend::read_file(path, backend::SMALL_FILE_LIMIT);
  if (!bytes) return std::unexpected(std::move(bytes.error().message));
  return std::move(*bytes);
}

std::expected<void, std::string> create_dirs(const std::string& path) {
  if (path.empty()) return {};
  if (path == "~" || path.starts_with("~/")) {
    return std::unexpected(std::string("not creating a directory named \"~\""));
  }
  if (auto made = backend::create_dirs(path); !made) {
    return std::unexpected(std::move(made.error().message));
  }
  return {};
}

std::string temp_path(std::string_view target) {
  return backend::temp_path(target);
}

std::expected<void, std::string> atomic_write(const std::string& target, std::string_view bytes) {
  if (auto written = backend::atomic_replace(target, bytes); !written) {
    return std::unexpected(std::move(written.error().message));
  }
  return {};
}

std::expected<void, std::string> set_current(std::string_view name, const EnvLookup& env) {
  if (!valid_name(name)) return std::unexpected(std::string(INVALID_NAME));
  if (auto made = create_dirs(library_dir(env)); !made) return made;
  return atomic_write(state_path(env), "current = \"" + std::string(name) + "\"\n");
}

std::optional<std::string> current(const EnvLookup& env) {
  const ParsedFile state = read_file(state_path(env));
  const auto top = state.sections.find("");
  if (top == state.sections.end()) return std::nullopt;
  const auto value = top->second.find("current");
  if (value == top->second.end() || !valid_name(value->second)) return std::nullopt;
  return value->second;
}

std::string realpath(const std::string& path) {
  return detect::canonical(path).value_or(path);
}

}  // namespace tintra::library::themes
