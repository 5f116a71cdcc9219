#include "app/debug.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/text.hpp"

namespace tintra::app::debug {
namespace {

// Best effort: a short write is continued, a failure drops the rest.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void emit(std::string_view message) {
  if (std::getenv("TINTRA_DEBUG") == nullptr) return;
  const std::string line = fmt::format("tintra.app: {}\n", message);
  write_all(STDERR_FILENO, line);
  const char* log = std::getenv("TINTRA_DEBUG_LOG");
  if (log == nullptr || *log == '\0' || !core::text::is_valid_utf8(log)) return;
  // Opened and closed for every line, so a log removed or rotated meanwhile is simply recreated.
  // Never waits: a log that is a pipe nobody reads (or one that is full) loses the line instead
  // of stopping the session.
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return;
  write_all(fd, line);
  ::close(fd);
}

void redraw(std::size_t width, std::size_t height, std::size_t rows, std::size_t blocks,
            std::size_t selected, std::size_t widest) {
  emit(fmt::format("redraw {}x{}: {} rows, {} blocks, sel={}, widest={}", width, height, rows,
                   blocks, selected, widest));
}

void stages(double key_ms, double frame_ms, double draw_ms) {
  emit(fmt::format("stages key={:.3f}ms frame={:.3f}ms draw={:.3f}ms", key_ms, frame_ms, draw_ms));
}

}  // namespace tintra::app::debug
