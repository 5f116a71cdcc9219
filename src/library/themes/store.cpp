#include "library/themes/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "library/backend.hpp"
#include "library/detect/paths.hpp"
#include "library/themes/file.hpp"
#include "library/themes/names.hpp"

namespace tintra::library::themes {

namespace {

std::unexpected<std::string> system_error(int err) {
  return std::unexpected(std::string(std::strerror(err)));
}

std::expected<void, std::string> write_new(const std::string& path, std::string_view bytes) {
  if (auto written = backend::create_unlinked_file(path, bytes); !written) {
    return std::unexpected(std::move(written.error().message));
  }
  return {};
}

}  // namespace

std::expected<std::string, std::string> read_bytes(const std::string& path) {
  auto bytes = backend::read_file(path);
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
  return std::string(target) + "." + std::to_string(::getpid()) + ".tmp";
}

std::expected<void, std::string> atomic_write(const std::string& target, std::string_view bytes) {
  const std::string temp = temp_path(target);
  if (auto written = write_new(temp, bytes); !written) {
    ::unlink(temp.c_str());
    return written;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return system_error(err);
  }
  return {};
}

std::expected<void, std::string> set_current(std::string_view name) {
  if (!valid_name(name)) return std::unexpected(std::string(INVALID_NAME));
  if (auto made = create_dirs(library_dir()); !made) return made;
  return atomic_write(state_path(), "current = \"" + std::string(name) + "\"\n");
}

std::optional<std::string> current() {
  const ParsedFile state = read_file(state_path());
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
