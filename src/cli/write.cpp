#include "cli/write.hpp"

#include <string>

#include "core/safe_text.hpp"

namespace tintra::cli {

void write_line(std::ostream& out, std::string_view text) {
  std::string line = core::text::terminal_safe(text);
  line += '\n';
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  // A stream that failed once refuses every later write; the next line deserves its own try.
  out.clear();
}

void fail(std::ostream& err, std::string_view message) {
  write_line(err, std::string("tintra: ").append(message));
}

void fail2(std::ostream& err, std::string_view message) {
  write_line(err, std::string("tintra: error: ").append(message));
}

}  // namespace tintra::cli
