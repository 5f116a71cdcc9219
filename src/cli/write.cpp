#include "cli/write.hpp"

#include <string>

#include "core/safe_text.hpp"

namespace tintra::cli {

void write_raw(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A stream that failed once refuses every later write; the next line deserves its own try.
  out.clear();
}

void write_line(std::ostream& out, std::string_view text) {
  std::string line;
  append_line(line, text);
  write_raw(out, line);
}

void append_line(std::string& block, std::string_view text) {
  block += core::text::terminal_safe(text);
  block += '\n';
}

void fail(std::ostream& err, std::string_view message) {
  write_line(err, std::string("tintra: ").append(message));
}

void fail2(std::ostream& err, std::string_view message) {
  write_line(err, std::string("tintra: error: ").append(message));
}

}  // namespace tintra::cli
