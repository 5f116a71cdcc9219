#include "format/alacritty.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "core/text.hpp"

namespace tintra::format::alacritty {

namespace {

constexpr std::string_view PALETTE_PREFIX = "palette-";

// Alacritty's names of the eight base colours; palette-0..7 under "normal", 8..15 under "bright".
constexpr std::array<std::string_view, 8> COLOUR_NAMES = {"black", "red",     "green", "yellow",
                                                          "blue",  "magenta", "cyan",  "white"};

struct Place {
  std::string_view table;
  std::string_view key;
  std::string_view slot;
};

// The named keys and the tables where they are written; palette keys are handled apart.
constexpr std::array<Place, 7> NAMED_PLACES = {{
    {"colors.primary", "background", "background"},
    {"colors.primary", "foreground", "foreground"},
    {"colors.cursor", "cursor", "cursor-color"},
    {"colors.cursor", "text", "cursor-text"},
    {"colors.selection", "background", "selection-background"},
    {"colors.selection", "text", "selection-foreground"},
    // Read only: older configurations name the selection's text colour "foreground".
    {"colors.selection", "foreground", "selection-foreground"},
}};

constexpr bool is_bare_key_char(char c) {
  return core::text::is_ascii_alnum(c) || c == '-' || c == '_' || c == '.';
}

std::size_t bare_run(std::string_view line, std::size_t at) {
  while (at < line.size() && is_bare_key_char(line[at]))
    ++at;
  return at;
}

// A palette number 0..15 written in decimal without leading zeros.
std::optional<std::size_t> palette_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  if (digits.size() == 2 && digits[0] == '0') return std::nullopt;
  std::size_t n = 0;
  for (char c : digits) {
    if (!core::text::is_ascii_digit(c)) return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n > 15) return std::nullopt;
  return n;
}

std::optional<std::size_t> colour_name_index(std::string_view name) {
  const auto it = std::find(COLOUR_NAMES.begin(), COLOUR_NAMES.end(), name);
  if (it == COLOUR_NAMES.end()) return std::nullopt;
  return static_cast<std::size_t>(it - COLOUR_NAMES.begin());
}

// Alacritty's other spelling of a colour besides "#rrggbb": "0x" and six hex digits, taken exactly
// (a lower-case "x", nothing around it). It occurs only inside a string, as a bare 0x... is a TOML
// integer, which Alacritty refuses as a colour.
constexpr std::string_view HEX_0X = "0x";

bool is_hex_0x(std::string_view text) {
  return text.size() == HEX_0X.size() + 6 && text.starts_with(HEX_0X) &&
         std::all_of(text.begin() + HEX_0X.size(), text.end(), core::text::is_ascii_hex);
}

// The colour a value (quotes included) holds, normalised, or nothing when it is no colour.
std::optional<std::string> value_colour(std::string_view value) {
  const std::string_view inner = toml_key(value);
  if (is_hex_0x(inner)) return base::format_normalize_hex(inner.substr(HEX_0X.size()));
  if (base::format_is_hex(inner)) return base::format_normalize_hex(inner);
  return std::nullopt;
}

// The value that writes `colour` ("#rrggbb") in place of `old`: a "0x" value keeps its spelling
// and its kind of quotes; another quoted value is written in double quotes, a bare one bare.
std::string respelt(std::string_view old, std::string_view colour, bool quoted) {
  if (!quoted) return std::string(colour);
  const std::string_view inner = toml_key(old);
  if (!is_hex_0x(inner)) return "\"" + std::string(colour) + "\"";
  const char quote = old.front();
  return quote + std::string(HEX_0X) + std::string(colour.substr(colour.starts_with('#'))) + quote;
}

// Colours are found through their "#" or their "0x"; a line with neither holds none.
bool may_hold_colour(std::string_view line) {
  return line.find('#') != std::string_view::npos || line.find(HEX_0X) != std::string_view::npos;
}

// --- TOML lexing ------------------------------------------------------------------------------

// What a multi-line string left open at the end of a line.
enum class Open { none, basic, literal };

// The code of one line: the bytes outside strings and comments. A value or key is looked for
// only there, so no text inside a string or a comment is ever taken for an entry.
struct LineCode {
  // The first byte in code: after a multi-line string that the line closes; npos when the whole
  // line lies inside a string.
  std::size_t begin = 0;
  // The "#" that opens the line's comment, or the line's end.
  std::size_t comment = 0;
  // The strings that open in code on this line and close on it, quotes included, in order.
  std::vector<base::Span> strings;
  // The line begins outside every string, array and inline table: only such a line can be a
  // table header or a place to insert lines.
  bool top = true;
  // Where a multi-line string opens that a later line closes; npos when none does.
  std::size_t opens = std::string_view::npos;
};

// The end of a multi-line string's closing delimiter searched from `at`: the first run of three
// or more quotes (up to two more quotes before the last three belong to the string); in a basic
// string a backslash takes the next byte. npos when the line does not close it.
std::size_t close_multi(std::string_view line, std::size_t at, char quote) {
  while (at < line.size()) {
    if (quote == '"' && line[at] == '\\') {
      at += 2;
      continue;
    }
    if (line[at] != quote) {
      ++at;
      continue;
    }
    std::size_t run = at;
    while (run < line.size() && line[run] == quote)
      ++run;
    if (run - at >= 3) return run;
    at = run;
  }
  return std::string_view::npos;
}

// The end of a one-line string opened at `at`, or npos when the line leaves it open.
std::size_t close_single(std::string_view line, std::size_t at) {
  const char quote = line[at];
  for (std::size_t i = at + 1; i < line.size(); ++i) {
    if (quote == '"' && line[i] == '\\') {
      ++i;
    } else if (line[i] == quote) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// One line lexed after the state the previous line left; `open` becomes the state after it.
LineCode lex_line(std::string_view line, Open& open) {
  LineCode code;
  std::size_t at = 0;
  if (open != Open::none) {
    const std::size_t close = close_multi(line, 0, open == Open::basic ? '"' : '\'');
    if (close == std::string_view::npos) {
      code.begin = code.comment = std::string_view::npos;
      return code;
    }
    open = Open::none;
    at = code.begin = close;
  }
  while (at < line.size()) {
    const char c = line[at];
    if (c == '#') break;
    if (c != '"' && c != '\'') {
      ++at;
      continue;
    }
    if (line.substr(at, 3) == std::string(3, c)) {
      const std::size_t close = close_multi(line, at + 3, c);
      if (close == std::string_view::npos) {
        open = c == '"' ? Open::basic : Open::literal;
        code.comment = code.opens = at;
        return code;
      }
      code.strings.push_back({at, close});
      at = close;
      continue;
    }
    const std::size_t close = close_single(line, at);
    // An unclosed string is no TOML: nothing after its quote counts as code.
    if (close == std::string_view::npos) break;
    code.strings.push_back({at, close});
    at = close;
  }
  code.comment = at;
  return code;
}

// The change of bracket and brace depth over the code of a line.
long depth_change(std::string_view line, const LineCode& code) {
  long change = 0;
  std::size_t at = code.begin;
  for (const auto& string : code.strings) {
    for (; at < string.start; ++at)
      change += line[at] == '[' || line[at] == '{'   ? 1
                : line[at] == ']' || line[at] == '}' ? -1
                                                     : 0;
    at = string.end;
  }
  for (; at < code.comment && at < line.size(); ++at)
    change += line[at] == '[' || line[at] == '{' ? 1 : line[at] == ']' || line[at] == '}' ? -1 : 0;
  return change;
}

// Every line lexed in order, multi-line strings and open arrays carried from line to line;
// `open_at_end` tells whether the text ends inside one.
std::vector<LineCode> lex_lines(std::span<const std::string_view> lines,
                                bool* open_at_end = nullptr) {
  std::vector<LineCode> out;
  out.reserve(lines.size());
  Open open = Open::none;
  long depth = 0;
  for (const std::string_view line : lines) {
    const bool top = open == Open::none && depth <= 0;
    LineCode code = lex_line(line, open);
    code.top = top;
    // A header line never opens anything; a broken one must not hide every later header.
    if (code.begin != std::string_view::npos && !(top && match_header(line)))
      depth = std::max(0L, depth + depth_change(line, code));
    out.push_back(std::move(code));
  }
  if (open_at_end != nullptr) *open_at_end = open != Open::none || depth > 0;
  return out;
}

std::vector<LineCode> lex_lines(const std::vector<base::Line>& lines, bool* open_at_end = nullptr) {
  std::vector<std::string_view> views;
  views.reserve(lines.size());
  for (const auto& line : lines)
    views.emplace_back(line.body);
  return lex_lines(views, open_at_end);
}

struct Pair {
  std::string_view key;
  std::size_t start;
  std::size_t end;
};

// The end of a key starting at `at`: a quoted key of bare-key characters or a bare key.
std::optional<std::size_t> key_end(std::string_view line, std::size_t at) {
  if (line[at] == '"') {
    const std::size_t run = bare_run(line, at + 1);
    if (run == at + 1 || run >= line.size() || line[run] != '"') return std::nullopt;
    return run + 1;
  }
  if (!is_bare_key_char(line[at])) return std::nullopt;
  return bare_run(line, at);
}

// The string that opens exactly at `at`, if any.
const base::Span* string_at(const LineCode& code, std::size_t at) {
  for (const auto& span : code.strings) {
    if (span.start == at) return &span;
    if (span.start > at) break;
  }
  return nullptr;
}

// The end of a value at `at`: a string of the line, or "#" and six hex digits. The bare form is
// no TOML (the "#" opens a comment), but such files are read and kept bare as they were.
std::optional<std::size_t> value_end(std::string_view line, std::size_t at, const LineCode& code) {
  if (at >= line.size()) return std::nullopt;
  if (at < code.comment) {
    const base::Span* string = string_at(code, at);
    if (string == nullptr) return std::nullopt;
    return string->end;
  }
  if (at == code.comment && line[at] == '#' && line.size() - at >= 7 &&
      std::all_of(line.begin() + static_cast<std::ptrdiff_t>(at + 1),
                  line.begin() + static_cast<std::ptrdiff_t>(at + 7), core::text::is_ascii_hex)) {
    return at + 7;
  }
  return std::nullopt;
}

// Every key = value pair in the code of a line; text in strings and comments is passed over.
std::vector<Pair> scan_pairs(std::string_view line, const LineCode& code) {
  std::vector<Pair> pairs;
  if (code.begin == std::string_view::npos) return pairs;
  std::size_t at = code.begin;
  while (at < code.comment) {
    const base::Span* string = string_at(code, at);
    const auto key = key_end(line, at);
    if (!key) {
      at = string != nullptr ? string->end
                             : at + std::max<std::size_t>(core::text::decode_at(line, at).len, 1);
      continue;
    }
    std::size_t q = base::skip_space(line, *key);
    std::optional<std::size_t> end;
    if (q + 1 < line.size() && line[q] == '=') {
      q = base::skip_space(line, q + 1);
      end = value_end(line, q, code);
    }
    if (end) {
      pairs.push_back({line.substr(at, *key - at), q, *end});
      // After a bare value the rest of the line is its comment.
      if (q >= code.comment) break;
      at = *end;
    } else {
      // Every later start inside this key ends where it does and fails the same way.
      at = string != nullptr ? string->end : *key;
    }
  }
  return pairs;
}

// The key of a line that opens an inline table: `key = {`.
std::optional<std::string_view> inline_prefix(std::string_view line) {
  const std::size_t start = base::skip_space(line, 0);
  const std::size_t end = bare_run(line, start);
  if (end == start) return std::nullopt;
  std::size_t at = base::skip_space(line, end);
  if (at >= line.size() || line[at] != '=') return std::nullopt;
  at = base::skip_space(line, at + 1);
  if (at >= line.size() || line[at] != '{') return std::nullopt;
  return toml_key(core::text::trim(line.substr(start, end - start)));
}

std::optional<std::string_view> slot_of(std::string_view table,
                                        std::optional<std::string_view> prefix,
                                        std::string_view key) {
  if (auto slot = lookup_path(key)) return slot;
  std::string path;
  if (prefix) {
    path = table.empty() ? std::string(*prefix) : std::string(table) + "." + std::string(*prefix);
  } else if (table.empty()) {
    return std::nullopt;
  } else {
    path = table;
  }
  return lookup_path(path + "." + std::string(key));
}

// --- Insertion -----------------------------------------------------------------------------

using Path = std::vector<std::string>;

constexpr bool is_toml_bare(char c) {
  return core::text::is_ascii_alnum(c) || c == '-' || c == '_';
}

// A dotted TOML key at `at` (bare or quoted parts, whitespace around the dots), its parts
// unquoted; `at` ends after it.
std::optional<Path> parse_key(std::string_view s, std::size_t& at) {
  Path path;
  while (true) {
    at = base::skip_space(s, at);
    if (at >= s.size()) return std::nullopt;
    if (s[at] == '"' || s[at] == '\'') {
      const char quote = s[at];
      std::size_t close = at + 1;
      while (close < s.size() && s[close] != quote)
        close += (quote == '"' && s[close] == '\\') ? 2 : 1;
      if (close >= s.size()) return std::nullopt;
      path.emplace_back(s.substr(at + 1, close - at - 1));
      at = close + 1;
    } else {
      const std::size_t start = at;
      while (at < s.size() && is_toml_bare(s[at]))
        ++at;
      if (at == start) return std::nullopt;
      path.emplace_back(s.substr(start, at - start));
    }
    at = base::skip_space(s, at);
    if (at >= s.size() || s[at] != '.') return path;
    ++at;
  }
}

struct Header {
  Path path;
  bool array;
};

std::optional<Header> parse_header(std::string_view line) {
  std::size_t at = base::skip_space(line, 0);
  if (at >= line.size() || line[at] != '[') return std::nullopt;
  const bool array = line.substr(at).starts_with("[[");
  at += array ? 2 : 1;
  auto path = parse_key(line, at);
  if (!path) return std::nullopt;
  const std::string_view close = array ? "]]" : "]";
  if (!line.substr(at).starts_with(close)) return std::nullopt;
  return Header{std::move(*path), array};
}

// The key path of a line that assigns a value: `key = ...`.
std::optional<Path> assigned_key(std::string_view line) {
  std::size_t at = 0;
  auto path = parse_key(line, at);
  if (!path || at >= line.size() || line[at] != '=') return std::nullopt;
  return path;
}

Path split_table(std::string_view table) {
  Path path;
  std::size_t at = 0;
  while (true) {
    const std::size_t dot = table.find('.', at);
    path.emplace_back(table.substr(at, dot == std::string_view::npos ? dot : dot - at));
    if (dot == std::string_view::npos) return path;
    at = dot + 1;
  }
}

bool is_prefix(const Path& a, const Path& b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// True when a new "[table]" header would clash with how the text already defines the table:
// through dotted keys, an inline table (of it or of a table above it), an array of tables or a
// header spelt in a form the block search does not take.
bool defined_elsewhere(const std::vector<base::Line>& lines, const std::vector<LineCode>& codes,
                       const Path& table) {
  Path current;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!codes[i].top) continue;
    const auto& line = lines[i];
    if (const auto header = parse_header(line.body)) {
      if (header->path == table || (header->array && is_prefix(header->path, table))) return true;
      current = header->path;
      continue;
    }
    if (auto key = assigned_key(line.body)) {
      Path full = current;
      full.insert(full.end(), key->begin(), key->end());
      if (is_prefix(full, table) || is_prefix(table, full)) return true;
    }
  }
  return false;
}

// True when a line of lines[from, to) assigns `key` or a dotted key below it.
bool assigns_key(const std::vector<base::Line>& lines, const std::vector<LineCode>& codes,
                 std::size_t from, std::size_t to, std::string_view key) {
  for (std::size_t i = from; i < to; ++i) {
    if (!codes[i].top) continue;
    const auto path = assigned_key(lines[i].body);
    if (path && path->front() == key) return true;
  }
  return false;
}

struct Group {
  std::string_view table;
  std::vector<std::pair<std::string, std::string>> keys;  // key as written, line
};

std::optional<Place> place_of(std::string_view slot) {
  if (slot.starts_with(PALETTE_PREFIX)) {
    const auto n = palette_number(slot.substr(PALETTE_PREFIX.size()));
    if (!n) return std::nullopt;
    return Place{*n < 8 ? "colors.normal" : "colors.bright", COLOUR_NAMES[*n % 8], slot};
  }
  for (const auto& place : NAMED_PLACES) {
    if (place.slot == slot) return place;
  }
  return std::nullopt;
}

std::vector<Group> group_by_table(const base::Missing& missing) {
  std::vector<Group> groups;
  for (const auto& [slot, value] : missing) {
    const auto place = place_of(slot);
    if (!place) continue;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& g) { return g.table == place->table; });
    if (group == groups.end()) group = groups.insert(groups.end(), Group{place->table, {}});
    group->keys.emplace_back(std::string(place->key),
                             std::string(place->key) + " = \"" + value + "\"");
  }
  return groups;
}

void insert_group(std::vector<base::Line>& lines, const Group& group, std::string_view eol) {
  bool open_at_end = false;
  const std::vector<LineCode> codes = lex_lines(lines, &open_at_end);
  // Lines added after a string or an array left open would land inside it.
  if (open_at_end) return;
  const auto is_header = [&](std::size_t i) { return codes[i].top && match_header(lines[i].body); };
  std::optional<std::size_t> header;
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (codes[i].top && match_header(lines[i].body) == group.table) {
      header = i;
      break;
    }
  }
  std::vector<base::Line> added;
  if (header) {
    std::size_t at = *header + 1;
    while (at < lines.size() && !is_header(at))
      ++at;
    for (const auto& [key, line] : group.keys) {
      if (!assigns_key(lines, codes, *header + 1, at, key))
        added.push_back({line, std::string(eol)});
    }
    if (added.empty()) return;
    if (at == lines.size()) base::close_last(lines, eol);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    return;
  }
  if (defined_elsewhere(lines, codes, split_table(group.table))) return;
  if (!lines.empty()) {
    base::close_last(lines, eol);
    if (!lines.back().body.empty()) lines.push_back({"", std::string(eol)});
  }
  lines.push_back({"[" + std::string(group.table) + "]", std::string(eol)});
  for (const auto& [key, line] : group.keys)
    lines.push_back({line, std::string(eol)});
}

// --- Imports -------------------------------------------------------------------------------

// One token of the text's code: punctuation, a bare word, a string (quotes included, possibly
// over several lines) or the end of a line.
struct Token {
  enum class Kind { punct, word, string, newline };
  Kind kind;
  std::string_view text;
  bool is(char c) const { return kind == Kind::punct && text.front() == c; }
};

constexpr bool is_punct(char c) {
  return c == '[' || c == ']' || c == '{' || c == '}' || c == '=' || c == ',' || c == '.';
}

// The code of every line as tokens, strings and comments found by the same lexer as the colour
// entries'. A multi-line string is one token from its opening to its closing quotes; the line
// ends it spans are no line ends of the code.
std::vector<Token> tokens_of(std::string_view text) {
  const auto lines = base::split_lines(text);
  const auto codes = lex_lines(lines);
  std::vector<Token> out;
  std::optional<std::size_t> open_from;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    const LineCode& code = codes[index];
    if (code.begin == std::string_view::npos) continue;
    const auto offset = static_cast<std::size_t>(line.data() - text.data());
    if (open_from) {
      out.push_back(
          {Token::Kind::string, text.substr(*open_from, offset + code.begin - *open_from)});
      open_from.reset();
    }
    std::size_t at = code.begin;
    auto string = code.strings.begin();
    while (at < code.comment) {
      if (string != code.strings.end() && string->start == at) {
        out.push_back({Token::Kind::string, line.substr(at, string->end - at)});
        at = (string++)->end;
      } else if (core::text::is_scanner_space(line[at])) {
        ++at;
      } else if (is_punct(line[at])) {
        out.push_back({Token::Kind::punct, line.substr(at++, 1)});
      } else {
        const std::size_t start = at;
        const std::size_t limit = string != code.strings.end() ? string->start : code.comment;
        while (at < limit && !core::text::is_scanner_space(line[at]) && !is_punct(line[at]))
          ++at;
        out.push_back({Token::Kind::word, line.substr(start, at - start)});
      }
    }
    if (code.opens != std::string_view::npos) {
      open_from = offset + code.opens;
    } else {
      out.push_back({Token::Kind::newline, {}});
    }
  }
  return out;
}

bool is_multi_line(std::string_view token) {
  return token.size() >= 6 && token[1] == token[0] && token[2] == token[0];
}

// The end of the whitespace and line ends that a backslash at `at` ends a line with, or nothing
// when it is no line-ending backslash.
std::optional<std::size_t> line_ending_backslash(std::string_view body, std::size_t at) {
  std::size_t end = at + 1;
  while (end < body.size() && (body[end] == ' ' || body[end] == '\t'))
    ++end;
  if (end == body.size() || (body[end] != '\n' && body[end] != '\r')) return std::nullopt;
  while (end < body.size() && core::text::is_scanner_space(body[end]))
    ++end;
  return end;
}

// A code point of `digits` hexadecimal digits at `at`, or nothing.
std::optional<char32_t> escaped_code_point(std::string_view body, std::size_t at,
                                           std::size_t digits) {
  if (body.size() - at < digits) return std::nullopt;
  char32_t cp = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (!core::text::is_ascii_hex(body[i])) return std::nullopt;
    const char c = core::text::ascii_lower(body[i]);
    cp = cp * 16 + static_cast<char32_t>(core::text::is_ascii_digit(c) ? c - '0' : c - 'a' + 10);
  }
  return cp;
}

// The value of a string token: quotes dropped, a line end right after a multi-line string's
// opening quotes dropped, and a basic string's escapes decoded. An escape TOML does not know is
// kept as written.
std::string string_value(std::string_view token) {
  const bool multi = is_multi_line(token);
  const std::size_t quotes = multi ? 3 : 1;
  std::string_view body = token.substr(quotes, token.size() - 2 * quotes);
  if (multi && body.starts_with('\n')) body.remove_prefix(1);
  if (multi && body.starts_with("\r\n")) body.remove_prefix(2);
  if (token.front() == '\'') return std::string(body);
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    static constexpr std::string_view FROM = "btnfr\"\\";
    static constexpr std::string_view TO = "\b\t\n\f\r\"\\";
    const char e = body[i + 1];
    const std::size_t simple = FROM.find(e);
    const std::size_t digits = e == 'u' ? 4 : e == 'U' ? 8 : 0;
    if (simple != std::string_view::npos) {
      out += TO[simple];
      ++i;
    } else if (const auto cp = digits ? escaped_code_point(body, i + 2, digits) : std::nullopt) {
      core::text::append_utf8(out, *cp);
      i += 1 + digits;
    } else if (const auto end = multi ? line_ending_backslash(body, i) : std::nullopt) {
      i = *end - 1;
    } else {
      out += body[i];
    }
  }
  return out;
}

// A recursive reading of TOML's structure over the tokens, just deep enough to know the key path
// of every value: tables from headers, dotted and quoted keys, inline tables and arrays. A
// statement it cannot read is passed over to the end of its line.
class ImportReader {
 public:
  explicit ImportReader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::vector<std::string> read() {
    // The table that headers open; none inside an array of tables, whose keys never name an
    // import.
    std::optional<Path> table = Path{};
    while (at_ < tokens_.size()) {
      if (peek(Token::Kind::newline)) {
        ++at_;
        continue;
      }
      if (peek_punct('[')) {
        ++at_;
        const bool array = take_punct('[');
        auto key = read_key();
        if (key && take_punct(']') && (!array || take_punct(']'))) {
          table = array ? std::nullopt : std::move(key);
        }
      } else if (auto key = read_key(); key && take_punct('=')) {
        std::optional<Path> path = table;
        if (path) path->insert(path->end(), key->begin(), key->end());
        read_value(path);
      }
      skip_line();
    }
    return std::move(found_);
  }

 private:
  // Alacritty reads `general.import` and, before it existed, a top-level `import`.
  static bool names_import(const std::optional<Path>& path) {
    return path && (*path == Path{"import"} || *path == Path{"general", "import"});
  }

  bool peek(Token::Kind kind) const { return at_ < tokens_.size() && tokens_[at_].kind == kind; }
  bool peek_punct(char c) const { return at_ < tokens_.size() && tokens_[at_].is(c); }
  bool take_punct(char c) {
    if (!peek_punct(c)) return false;
    ++at_;
    return true;
  }
  void skip_newlines() {
    while (peek(Token::Kind::newline))
      ++at_;
  }
  void skip_line() {
    while (at_ < tokens_.size() && !peek(Token::Kind::newline))
      ++at_;
  }

  // A key of bare words and one-line strings joined by dots.
  std::optional<Path> read_key() {
    Path key;
    do {
      if (peek(Token::Kind::word)) {
        key.emplace_back(tokens_[at_].text);
      } else if (peek(Token::Kind::string) && !is_multi_line(tokens_[at_].text)) {
        key.push_back(string_value(tokens_[at_].text));
      } else {
        return std::nullopt;
      }
      ++at_;
    } while (take_punct('.'));
    return key;
  }

  // Reads one value whose key path is `path` (none when it cannot name an import).
  bool read_value(const std::optional<Path>& path) {
    if (peek(Token::Kind::string)) {
      ++at_;
      return true;
    }
    if (take_punct('[')) return read_array(names_import(path));
    if (take_punct('{')) return read_inline_table(path);
    if (!peek(Token::Kind::word)) return false;
    // Numbers, booleans and dates, a date's time after a space included.
    while (peek(Token::Kind::word) || peek_punct('.'))
      ++at_;
    return true;
  }

  // The elements of an array whose "[" is taken; its strings are kept when it is an import's.
  bool read_array(bool keep) {
    std::vector<std::string> strings;
    for (;;) {
      skip_newlines();
      if (take_punct(']')) break;
      if (peek(Token::Kind::string)) {
        strings.push_back(string_value(tokens_[at_++].text));
      } else if (!read_value(std::nullopt)) {
        return false;
      }
      skip_newlines();
      if (take_punct(']')) break;
      if (!take_punct(',')) return false;
    }
    if (keep) std::ranges::move(strings, std::back_inserter(found_));
    return true;
  }

  // The pairs of an inline table whose "{" is taken; it stands on one line.
  bool read_inline_table(const std::optional<Path>& path) {
    if (take_punct('}')) return true;
    for (;;) {
      auto key = read_key();
      if (!key || !take_punct('=')) return false;
      std::optional<Path> inner = path;
      if (inner) inner->insert(inner->end(), key->begin(), key->end());
      if (!read_value(inner)) return false;
      if (take_punct('}')) return true;
      if (!take_punct(',')) return false;
    }
  }

  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  std::vector<std::string> found_;
};

}  // namespace

std::string_view toml_key(std::string_view text) {
  const auto is_quote = [](char c) { return c == '"' || c == '\''; };
  while (!text.empty() && is_quote(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_quote(text.back()))
    text.remove_suffix(1);
  return text;
}

std::optional<std::string> match_header(std::string_view line) {
  const std::size_t open = base::skip_space(line, 0);
  if (open + 1 >= line.size() || line[open] != '[') return std::nullopt;
  const std::size_t close = line.find(']', open + 1);
  if (close == std::string_view::npos || close == open + 1) return std::nullopt;
  return std::string(toml_key(core::text::trim(line.substr(open + 1, close - open - 1))));
}

std::optional<std::string_view> lookup_path(std::string_view path) {
  constexpr std::string_view root = "colors.";
  if (!path.starts_with(root)) return std::nullopt;
  const std::string_view rest = path.substr(root.size());
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view table = rest.substr(0, dot);
  const std::string_view key = rest.substr(dot + 1);
  if (table == "normal" || table == "bright") {
    auto n = colour_name_index(key);
    if (n && table == "bright") *n += 8;
    if (!n && table == "normal") n = palette_number(key);
    if (!n) return std::nullopt;
    return core::SLOT_NAMES[*n];
  }
  for (const auto& place : NAMED_PLACES) {
    if (place.table.substr(root.size()) == table && place.key == key) {
      return place.slot;
    }
  }
  return std::nullopt;
}

std::vector<Entry> toml_entries(std::span<const std::string_view> lines) {
  std::vector<Entry> entries;
  std::string table;
  const std::vector<LineCode> codes = lex_lines(lines);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    const LineCode& code = codes[index];
    if (!code.top) {
      // Inside an array or after a multi-line string: no header, no inline table of this line.
    } else if (auto name = match_header(line)) {
      table = std::move(*name);
      continue;
    }
    if (!may_hold_colour(line)) continue;
    const auto prefix = code.top && code.begin == 0 ? inline_prefix(line) : std::nullopt;
    for (const auto& pair : scan_pairs(line, code)) {
      const std::string_view value = line.substr(pair.start, pair.end - pair.start);
      if (!value_colour(value)) continue;
      const auto slot = slot_of(table, prefix, toml_key(core::text::trim(pair.key)));
      if (!slot) continue;
      entries.push_back(Entry{std::string(*slot), index, pair.start, pair.end,
                              value.front() == '"' || value.front() == '\''});
    }
  }
  return entries;
}

core::SlotMap read_text(std::string_view text) {
  const auto lines = base::split_lines(text);
  core::SlotMap map;
  for (const auto& entry : toml_entries(lines)) {
    const std::string_view value = lines[entry.line].substr(entry.start, entry.end - entry.start);
    map.insert_or_assign(entry.slot, *value_colour(value));
  }
  return map;
}

namespace {

// `write_text` with each slot's value from `value_of`; a slot without one (nullptr) keeps its
// entry.
template <class ValueOf>
std::string write_with(std::string_view text, const ValueOf& value_of) {
  const auto lines = base::split_lines(text);
  auto entries = toml_entries(lines);
  std::erase_if(entries, [&](const Entry& entry) { return value_of(entry.slot) == nullptr; });
  // The new bodies of the lines that hold entries (entries come in line order); every other byte
  // is copied from the text into one string of the exact size.
  std::vector<std::pair<std::size_t, std::string>> bodies;
  std::size_t size = text.size();
  for (std::size_t first = 0; first < entries.size();) {
    const std::size_t line = entries[first].line;
    std::size_t last = first;
    while (last < entries.size() && entries[last].line == line)
      ++last;
    std::string body(lines[line]);
    // Right to left, so that each span still points where the value stood in the line as read.
    for (std::size_t k = last; k-- > first;) {
      const Entry& entry = entries[k];
      const std::string& value = *value_of(entry.slot);
      const std::string_view old = lines[line].substr(entry.start, entry.end - entry.start);
      body = base::splice_line(body, entry.start, entry.end, respelt(old, value, entry.quoted));
    }
    size = size - lines[line].size() + body.size();
    bodies.emplace_back(line, std::move(body));
    first = last;
  }
  std::string out;
  out.reserve(size);
  std::size_t copied = 0;
  for (const auto& [line, body] : bodies) {
    const auto at = static_cast<std::size_t>(lines[line].data() - text.data());
    out.append(text.substr(copied, at - copied));
    out += body;
    copied = at + lines[line].size();
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string write_text(std::string_view text, const core::Slots& slots) {
  return write_with(text, [&](std::string_view slot) { return &slots[core::index_of(slot)]; });
}

std::string write_some(std::string_view text, const core::SlotMap& values) {
  return write_with(text, [&](std::string_view slot) -> const std::string* {
    const auto found = values.find(slot);
    return found == values.end() ? nullptr : &found->second;
  });
}

std::vector<std::string> import_strings(std::string_view text) {
  return ImportReader(tokens_of(text)).read();
}

std::string insert_text(std::string_view text, const base::Missing& missing) {
  const auto groups = group_by_table(missing);
  if (groups.empty()) return std::string(text);
  const std::string_view eol = base::line_end_for(text);
  std::vector<base::Line> lines;
  if (!text.empty()) lines = base::split_raw(text);
  for (const auto& group : groups)
    insert_group(lines, group, eol);
  return base::join(lines);
}

}  // namespace tintra::format::alacritty
