#include "core/safe_text.hpp"

#include "core/text.hpp"

namespace tintra::core::text {

bool is_terminal_control(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

std::string terminal_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    if (d.valid && !is_terminal_control(d.cp)) {
      out.append(text.substr(i, d.len));
    } else {
      append_utf8(out, REPLACEMENT);
    }
    i += d.len;
  }
  return out;
}

}  // namespace tintra::core::text
