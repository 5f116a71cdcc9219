#include "cli/fd_stream.hpp"

#include <unistd.h>
#include <cerrno>

namespace tintra::cli {
namespace {

// Bounds the buffer of a long text without line ends.
constexpr std::size_t MAX_PENDING = 1 << 16;

}  // namespace

FdWriter::int_type FdWriter::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  xsputn(&c, 1);
  return ch;
}

std::streamsize FdWriter::xsputn(const char* bytes, std::streamsize count) {
  pending_.append(bytes, static_cast<std::size_t>(count));
  if (flush_ == Flush::EachWrite || pending_.size() >= MAX_PENDING) {
    drain(pending_.size());
  } else if (const std::size_t nl = pending_.rfind('\n'); nl != std::string::npos) {
    drain(nl + 1);
  }
  return count;
}

int FdWriter::sync() {
  drain(pending_.size());
  return 0;
}

void FdWriter::drain(std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, pending_.data() + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  pending_.erase(0, count);
}

}  // namespace tintra::cli
