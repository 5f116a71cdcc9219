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

// Closes the descriptor once; reports the first failure of the writes or of the close.
std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  int err = 0;
  while (!bytes.empty() && err == 0) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return system_error(err);
  return {};
}

std::expected<void, std::string> write_new(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return system_error(errno);
  return write_all(fd, bytes);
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
