#include "format/base.hpp"

#include <algorithm>
#include <optional>

#include "core/text.hpp"

namespace tintra::format::base {

namespace {

// Calls `visit` with each line of the text in order, without collecting them.
template <class Visit>
void each_piece(std::string_view text, Visit visit, Bom bom = Bom::skip) {
  for (const Piece& piece : Pieces(text, bom))
    visit(piece);
}

// Where a line's body starts in the text it was cut from.
std::size_t offset_in(std::string_view text, std::string_view body) {
  return static_cast<std::size_t>(body.data() - text.data());
}

// The rewritten body of a colour line whose value differs from the one `value_of` gives its slot,
// else nothing; a slot without a value (nullptr) keeps its line.
template <class ValueOf>
std::optional<std::string> rewritten(std::string_view body, const ValueOf& value_of,
                                     Matcher matcher) {
  const auto match = matcher(body);
  if (!match) return std::nullopt;
  const auto slot = core::find_slot(match->key);
  if (!slot) return std::nullopt;
  const std::string* value = value_of(*slot);
  if (value == nullptr) return std::nullopt;
  std::string spliced = splice_line(body, match->start, match->end, *value);
  if (spliced == body) return std::nullopt;
  return spliced;
}

// Character boundaries for splicing: a valid multi-byte sequence is never cut, while each byte
// that is not UTF-8 stands alone, so widening a span never swallows a user's stray byte.
Span widen_to_chars(std::string_view line, std::size_t start, std::size_t end) {
  Span span{start, end};
  std::size_t at = 0;
  while (at < line.size()) {
    const auto decoded = core::text::decode_at(line, at);
    const std::size_t next = at + (decoded.valid ? decoded.len : 1);
    if (at < start && start < next) span.start = at;
    if (at < end && end < next) span.end = next;
    at = next;
  }
  return span;
}

}  // namespace

std::string_view skip_bom(std::string_view text) {
  return text.starts_with(BOM) ? text.substr(BOM.size()) : text;
}

Pieces::iterator::iterator(std::string_view text, Bom bom)
    : text_(text), at_(bom == Bom::skip ? text.size() - skip_bom(text).size() : 0) {
  take();
}

Pieces::iterator& Pieces::iterator::operator++() {
  at_ = next_;
  take();
  return *this;
}

void Pieces::iterator::take() {
  if (at_ == std::string_view::npos) return;
  const std::size_t lf = text_.find('\n', at_);
  const bool last = lf == std::string_view::npos;
  std::string_view body = text_.substr(at_, last ? std::string_view::npos : lf - at_);
  std::size_t end_len = last ? 0 : 1;
  if (!body.empty() && body.back() == '\r') {
    body.remove_suffix(1);
    ++end_len;
  }
  piece_ = Piece{body, text_.substr(at_ + body.size(), end_len)};
  // A final line feed closes the last line; it does not open an empty one.
  next_ = last || lf + 1 == text_.size() ? std::string_view::npos : lf + 1;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  each_piece(text, [&](Piece piece) { out.push_back(piece.body); });
  return out;
}

std::vector<Line> split_raw(std::string_view text) {
  std::vector<Line> out;
  each_piece(text, [&](Piece piece) {
    out.push_back({std::string(piece.body), std::string(piece.end)});
  });
  out.front().bom = text.substr(0, text.size() - skip_bom(text).size());
  return out;
}

std::string join(const std::vector<Line>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += line.bom;
    out += line.body;
    out += line.end;
  }
  return out;
}

std::string_view line_end_for(std::string_view text) {
  return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

void close_last(std::vector<Line>& lines, std::string_view eol) {
  if (lines.empty()) return;
  std::string& end = lines.back().end;
  if (end.empty()) {
    end = eol;
  } else if (end.back() != '\n') {
    end += '\n';
  }
}

std::size_t skip_space(std::string_view line, std::size_t at) {
  while (at < line.size() && core::text::is_scanner_space(line[at]))
    ++at;
  return at;
}

std::optional<Span> hex_val(std::string_view line, std::size_t at) {
  if (at > line.size()) return std::nullopt;
  std::size_t digits = at;
  if (digits < line.size() && line[digits] == '#') ++digits;
  if (line.size() - digits < 6) return std::nullopt;
  for (std::size_t k = digits; k < digits + 6; ++k) {
    if (!core::text::is_ascii_hex(line[k])) return std::nullopt;
  }
  const std::size_t end = digits + 6;
  if (end < line.size()) {
    if (line[end] == '_') return std::nullopt;
    const auto next = core::text::decode_at(line, end);
    if (next.valid && core::text::is_alphanumeric(next.cp)) return std::nullopt;
  }
  return Span{at, end};
}

bool format_is_hex(std::string_view text) {
  return core::is_colour_text(text);
}

std::string format_normalize_hex(std::string_view text) {
  return core::normalize_colour_text(text);
}

core::SlotMap read_flat(std::string_view text, Matcher matcher, Bom bom) {
  core::SlotMap map;
  each_piece(
      text,
      [&](Piece piece) {
        const std::string_view line = piece.body;
        if (const auto match = matcher(line)) {
          map.insert_or_assign(match->key, format_normalize_hex(line.substr(
                                               match->start, match->end - match->start)));
        }
      },
      bom);
  return map;
}

// `write_flat` with each slot's value from `value_of`.
template <class ValueOf>
std::string write_flat_with(std::string_view text, const ValueOf& slots, Matcher matcher, Bom bom) {
  // Two passes, the first only measuring, so that the new text is one string of its exact size:
  // a rewrite holds the old and the new text and nothing else of the file's size.
  std::size_t size = text.size();
  bool changed = false;
  each_piece(
      text,
      [&](Piece piece) {
        if (const auto line = rewritten(piece.body, slots, matcher)) {
          size = size - piece.body.size() + line->size();
          changed = true;
        }
      },
      bom);
  if (!changed) return std::string(text);
  std::string out;
  out.reserve(size);
  std::size_t copied = 0;
  each_piece(
      text,
      [&](Piece piece) {
        const auto line = rewritten(piece.body, slots, matcher);
        if (!line) return;
        const std::size_t at = offset_in(text, piece.body);
        out.append(text.substr(copied, at - copied));
        out += *line;
        copied = at + piece.body.size();
      },
      bom);
  out.append(text.substr(copied));
  return out;
}

std::string write_flat(std::string_view text, const core::Slots& slots, Matcher matcher, Bom bom) {
  return write_flat_with(
      text, [&](std::size_t slot) { return &slots[slot]; }, matcher, bom);
}

std::string write_flat_some(std::string_view text, const core::SlotMap& values, Matcher matcher,
                            Bom bom) {
  return write_flat_with(
      text,
      [&](std::size_t slot) -> const std::string* {
        const auto found = values.find(core::SLOT_NAMES[slot]);
        return found == values.end() ? nullptr : &found->second;
      },
      matcher, bom);
}

std::string splice_line(std::string_view line, std::size_t start, std::size_t end,
                        std::string_view value) {
  start = std::min(start, line.size());
  end = std::min(end, line.size());
  Span span = widen_to_chars(line, start, end);
  span.end = std::max(span.end, span.start);
  std::string out(line.substr(0, span.start));
  out += value;
  out += line.substr(span.end);
  return out;
}

std::string insert_after_last(std::string_view text, Matcher matcher,
                              const std::vector<std::string>& new_lines, Bom bom) {
  if (new_lines.empty()) return std::string(text);
  const std::string_view eol = line_end_for(text);
  // A text that holds nothing but a skipped byte order mark has no line the new ones could
  // follow; where the mark belongs to the first line, the new ones go after that line, or the
  // first of them would begin with the mark and set nothing.
  const bool empty = (bom == Bom::skip ? skip_bom(text) : text).empty();
  // The new lines go before the line after the last accepted one; after the last line of the
  // text, which then gets a line end of its own when it lacks one, when that is the last
  // accepted line or there is none.
  std::size_t at = text.size();
  std::string_view last_end;
  if (!empty) {
    each_piece(
        text,
        [&](Piece piece) {
          if (matcher(piece.body)) at = offset_in(text, piece.end) + piece.end.size();
          last_end = piece.end;
        },
        bom);
  }
  std::string closing;
  if (!empty && at == text.size()) {
    if (last_end.empty()) {
      closing = eol;
    } else if (last_end.back() != '\n') {
      closing = "\n";
    }
  }
  std::size_t size = text.size() + closing.size();
  for (const auto& line : new_lines)
    size += line.size() + eol.size();
  std::string out;
  out.reserve(size);
  out.append(text.substr(0, at));
  out += closing;
  for (const auto& line : new_lines) {
    out += line;
    out += eol;
  }
  out.append(text.substr(at));
  return out;
}

std::string insert_flat(std::string_view text, Matcher matcher, const Missing& missing,
                        LineFor line_for, Bom bom) {
  std::vector<std::string> lines;
  for (const auto& [slot, value] : missing) {
    if (!core::find_slot(slot)) continue;
    if (auto line = line_for(slot, value)) lines.push_back(std::move(*line));
  }
  return insert_after_last(text, matcher, lines, bom);
}

}  // namespace tintra::format::base
