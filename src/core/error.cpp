#include "core/error.hpp"

#include <fmt/format.h>

#include "core/text.hpp"

namespace tintra::core {

void broken_invariant(std::string message) {
  throw InternalError(std::move(message));
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const text::Decoded d = text::decode_at(text, i);
    if (!d.valid) {
      for (std::size_t k = 0; k < d.len; ++k) {
        out += fmt::format("\\x{{{:x}}}", static_cast<unsigned char>(text[i + k]));
      }
    } else {
      switch (d.cp) {
        case U'"':
          out += "\\\"";
          break;
        case U'\\':
          out += "\\\\";
          break;
        case U'\t':
          out += "\\t";
          break;
        case U'\r':
          out += "\\r";
          break;
        case U'\n':
          out += "\\n";
          break;
        case U'\0':
          out += "\\0";
          break;
        default:
          if (text::is_unprintable(d.cp)) {
            out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(d.cp));
          } else {
            out.append(text.substr(i, d.len));
          }
      }
    }
    i += d.len;
  }
  out += '"';
  return out;
}

}  // namespace tintra::core
