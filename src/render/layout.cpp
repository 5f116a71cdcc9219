#include "render/layout.hpp"

#include <unicode/uchar.h>
#include <utf8proc.h>

#include "core/text.hpp"

namespace tintra::render::layout {

namespace {

bool in(char32_t c, char32_t lo, char32_t hi) {
  return c >= lo && c <= hi;
}

// utf8proc alone gives other widths than the ordinary Unicode width rules for a few classes of
// characters; these are settled here first.
bool is_zero_width(char32_t ch) {
  const auto c = static_cast<UChar32>(ch);
  if (ch == 0x115F) return false;  // Hangul choseong filler stands for a whole wide syllable
  if (in(ch, 0x1160, 0x11FF) || in(ch, 0xD7B0, 0xD7FF)) return true;  // medial and final jamo
  if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return true;
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  const auto type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool is_wide(char32_t ch) {
  if (ch == 0x115F) return true;
  if (in(ch, 0x20000, 0x2FFFD) || in(ch, 0x30000, 0x3FFFD)) return true;  // ideographic planes
  const auto eaw = u_getIntPropertyValue(static_cast<UChar32>(ch), UCHAR_EAST_ASIAN_WIDTH);
  if (eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH) return true;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(ch)) == 2;
}

bool is_final(char32_t ch) {
  constexpr std::u32string_view finals = U"mABCDEFGHJKSTfnsulh";
  return finals.find(ch) != std::u32string_view::npos;
}

}  // namespace

std::size_t char_width(char32_t ch) {
  if (ch < 0xA0) return 1;
  if (ch > 0x10FFFF) return 1;
  if (is_zero_width(ch)) return 0;
  return is_wide(ch) ? 2 : 1;
}

std::size_t visible(std::string_view text) {
  std::size_t width = 0;
  bool in_escape = false;
  for (char32_t ch : core::text::decode(text)) {
    if (in_escape) {
      if (is_final(ch)) in_escape = false;
    } else if (ch == 0x1B) {
      in_escape = true;
    } else {
      width += char_width(ch);
    }
  }
  return width;
}

std::size_t row_width(const CellRow& row) {
  std::size_t width = 0;
  for (const Cell& c : row)
    width += char_width(c.ch);
  return width;
}

std::string clip(std::string_view text, std::size_t width) {
  std::string out;
  if (width == 0) return out;
  std::size_t used = 0;
  bool in_escape = false;
  for (char32_t ch : core::text::decode(text)) {
    if (in_escape) {
      if (is_final(ch)) in_escape = false;
      continue;
    }
    if (ch == 0x1B) {
      in_escape = true;
      continue;
    }
    core::text::append_utf8(out, ch);
    used += char_width(ch);
    if (used >= width) break;
  }
  return out;
}

CellRow clip_row(const CellRow& row, std::size_t width) {
  CellRow out;
  std::size_t used = 0;
  for (const Cell& c : row) {
    if (used >= width) break;
    out.push_back(c);
    used += char_width(c.ch);
  }
  return out;
}

std::vector<std::string> pack(std::vector<std::string> words, std::size_t width,
                              std::string_view sep) {
  std::vector<std::string> lines;
  std::string current;
  for (std::string& word : words) {
    std::string candidate = current.empty() ? word : current + std::string(sep) + word;
    if (visible(candidate) > width && !current.empty()) {
      lines.push_back(std::move(current));
      current = std::move(word);
    } else {
      current = std::move(candidate);
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

}  // namespace tintra::render::layout
