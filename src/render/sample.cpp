#include "render/sample.hpp"

#include <array>
#include <optional>

#include "core/text.hpp"
#include "render/layout.hpp"

namespace tintra::render::sample {

namespace {

using core::text::is_alphanumeric;

bool is_ident_char(char32_t c) {
  return c == U'_' || is_alphanumeric(c);
}

bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

bool is_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

bool starts_word(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_';
  return core::text::is_alphabetic(c);
}

bool is_operator(char32_t c) {
  return std::u32string_view(U"!%&*+-:<=>?^|~").find(c) != std::u32string_view::npos;
}

// Blanks a whitespace token runs over; a line break also ends the token.
bool is_blank(char32_t c) {
  if (c == U' ' || c == U'\t' || c == U'\v' || c == U'\f' || c == U'\r') return true;
  return c >= 0x85 && core::text::is_unicode_space(c);
}

std::string_view class_name(Tok kind) {
  switch (kind) {
    case Tok::Comment:
      return "Comment";
    case Tok::Keyword:
      return "Keyword";
    case Tok::KeywordType:
      return "Keyword.Type";
    case Tok::NameBuiltin:
      return "Name.Builtin";
    case Tok::String:
      return "String";
    case Tok::StringEscape:
      return "String.Escape";
    case Tok::Number:
      return "Number";
    case Tok::Operator:
      return "Operator";
    case Tok::Punctuation:
      return "Punctuation";
    case Tok::Identifier:
    case Tok::Whitespace:
      break;
  }
  return "Text";
}

Tok word_kind(std::u32string_view word) {
  for (std::u32string_view keyword : {U"const", U"pub", U"var", U"fn", U"if"})
    if (word == keyword) return Tok::Keyword;
  if (word == U"u32" || word == U"void") return Tok::KeywordType;
  return Tok::Identifier;
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : s_(core::text::decode(text)) {}

  std::vector<Token> run() {
    while (p_ < s_.size())
      step();
    return std::move(out_);
  }

 private:
  void emit(Tok kind, std::size_t from, std::size_t to) {
    out_.push_back({kind, core::text::encode(s_.substr(from, to - from))});
  }

  std::size_t run_while(std::size_t from, bool (*pred)(char32_t)) const {
    while (from < s_.size() && pred(s_[from]))
      ++from;
    return from;
  }

  void string() {
    emit(Tok::String, p_, p_ + 1);
    std::size_t start = ++p_;
    while (p_ < s_.size()) {
      if (s_[p_] == U'\\' && p_ + 1 < s_.size()) {
        if (p_ > start) emit(Tok::String, start, p_);
        emit(Tok::StringEscape, p_, p_ + 2);
        p_ += 2;
        start = p_;
      } else if (s_[p_] == U'"') {
        if (p_ > start) emit(Tok::String, start, p_);
        emit(Tok::String, p_, p_ + 1);
        ++p_;
        return;
      } else {
        ++p_;
      }
    }
    if (p_ > start) emit(Tok::String, start, p_);
  }

  void whitespace() {
    std::size_t end = p_;
    while (end < s_.size()) {
      const char32_t c = s_[end++];
      if (c == U'\n') break;
      if (!is_blank(c)) {
        --end;
        break;
      }
    }
    emit(Tok::Whitespace, p_, end);
    p_ = end;
  }

  void single(Tok kind) {
    emit(kind, p_, p_ + 1);
    ++p_;
  }

  void step() {
    const char32_t c = s_[p_];
    // U+0000 stands for "no next character": the sample holds none, and it matches nothing below.
    const char32_t next = p_ + 1 < s_.size() ? s_[p_ + 1] : U'\0';
    std::size_t end = p_;
    Tok kind = Tok::Punctuation;
    if (c == U'"') return string();
    if (c == U'/' && next == U'/') {
      const std::size_t nl = s_.find(U'\n', p_);
      end = nl == std::u32string::npos ? s_.size() : nl + 1;
      kind = Tok::Comment;
    } else if (c == U'/' || is_operator(c)) {
      return single(Tok::Operator);
    } else if (c == U'@') {
      end = run_while(p_ + 1, is_ident_char);
      kind = Tok::NameBuiltin;
    } else if (is_ascii_digit(c)) {
      const bool hex = c == U'0' && next == U'x';
      end = hex ? run_while(p_ + 2, is_hex_digit) : run_while(p_, is_ascii_digit);
      kind = Tok::Number;
    } else if (starts_word(c)) {
      end = run_while(p_, is_ident_char);
      kind = word_kind(std::u32string_view(s_).substr(p_, end - p_));
    } else if (c == U'\n' || is_blank(c)) {
      return whitespace();
    } else {
      return single(Tok::Punctuation);
    }
    emit(kind, p_, end);
    p_ = end;
  }

  std::u32string s_;
  std::size_t p_ = 0;
  std::vector<Token> out_;
};

bool is_blank_token(const Token& token) {
  return core::text::trim(token.text).empty();
}

std::string_view visible_colour(const core::Slots& slots, std::string_view slot,
                                std::string_view fallback) {
  const std::string_view colour = slot_hex(slots, slot);
  return colour == core::GREY ? fallback : colour;
}

}  // namespace

std::vector<Token> tokenize(std::string_view text) {
  return Tokenizer(text).run();
}

std::vector<Run> sample_runs() {
  const std::vector<Token> tokens = tokenize(CODE);
  std::vector<Run> runs;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].text.empty()) continue;
    const bool call = call_position(tokens, i);
    const std::string_view name = call ? "Name.Call" : class_name(tokens[i].kind);
    runs.push_back({slot_for(name, call), tokens[i].text});
  }
  return runs;
}

bool call_position(const std::vector<Token>& tokens, std::size_t at) {
  if (at >= tokens.size() || tokens[at].kind != Tok::Identifier) return false;
  std::size_t after = at + 1;
  while (after < tokens.size() && is_blank_token(tokens[after]))
    ++after;
  if (after == tokens.size()) return false;
  if (tokens[after].text != "(") return false;
  std::size_t before = at;
  while (before > 0 && is_blank_token(tokens[before - 1]))
    --before;
  return before == 0 || tokens[before - 1].text != "fn";
}

std::string_view slot_for(std::string_view class_name, bool call) {
  if (call) return "palette-12";
  struct Row {
    std::string_view name;
    std::string_view slot;
    bool family;  // also matches "{name}." and any suffix
  };
  static constexpr std::array<Row, 9> table = {{
      {"Comment", "palette-8", false},
      {"Keyword.Type", "palette-6", false},
      {"Keyword", "palette-5", true},
      {"Name.Builtin", "palette-14", false},
      {"String.Escape", "palette-11", false},
      {"String", "palette-2", true},
      {"Number", "palette-3", false},
      {"Operator", "palette-5", false},
      {"Punctuation", "foreground", false},
  }};
  for (const Row& row : table) {
    if (class_name == row.name) return row.slot;
    if (row.family && class_name.size() > row.name.size() && class_name.starts_with(row.name) &&
        class_name[row.name.size()] == '.')
      return row.slot;
  }
  return "foreground";
}

CellRows sample_lines(const core::Slots& slots) {
  const std::string_view fallback = visible_colour(slots, "foreground", "#ededfe");
  CellRows rows(1);
  for (const Run& run : sample_runs()) {
    const std::string_view colour = visible_colour(slots, run.slot, fallback);
    std::string_view rest = run.text;
    while (true) {
      const std::size_t nl = rest.find('\n');
      append(rows.back(), painted(rest.substr(0, nl), colour, ""));
      if (nl == std::string_view::npos) break;
      rows.emplace_back();
      rest.remove_prefix(nl + 1);
    }
  }
  return rows;
}

CellRow pad_code_row(CellRow row, const core::Slots& slots, std::size_t width) {
  row = layout::clip_row(row, width);
  while (!row.empty() && row.back().ch == U' ' && row.back().fg.empty())
    row.pop_back();
  std::string filler;
  for (auto it = row.rbegin(); it != row.rend(); ++it) {
    if (!it->fg.empty()) {
      filler = it->fg;
      break;
    }
  }
  const std::string_view background = slot_hex(slots, "background");
  for (Cell& cell : row)
    if (cell.bg.empty()) cell.bg = background;
  for (std::size_t used = layout::row_width(row); used < width; ++used)
    row.emplace_back(U' ', filler, background);
  return row;
}

}  // namespace tintra::render::sample
