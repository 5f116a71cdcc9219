#include "term/output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tintra::term {

int write_fully(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  if (const int error = write_fully(fd, bytes); error != 0)
    return std::unexpected(std::string(std::strerror(error)));
  return {};
}

}  // namespace tintra::term
