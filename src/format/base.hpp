#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/slots.hpp"

// Text machinery shared by the terminal formats. Configurations are edited, never regenerated:
// values are spliced into the spans where the old ones stood and every other byte is kept.
namespace tintra::format::base {

// A byte span [start, end) within one line.
struct Span {
  std::size_t start;
  std::size_t end;
  bool operator==(const Span&) const = default;
};

// What a line matcher found: the key the line sets (possibly no slot name) and the span of its
// colour value, "#" included when the line has one.
struct LineMatch {
  std::string key;
  std::size_t start;
  std::size_t end;
  bool operator==(const LineMatch&) const = default;
};

// The colour line test of a flat format; a line is given without its line end.
using Matcher = std::optional<LineMatch> (*)(std::string_view line);

// (slot name, value) pairs in slot order: the slots a configuration lacks.
using Missing = std::vector<std::pair<std::string, std::string>>;

// The UTF-8 byte order mark. Some editors open a file with it; every rewrite keeps it where it
// stood.
inline constexpr std::string_view BOM = "\xEF\xBB\xBF";

// How a format reads a byte order mark that opens its text. Ghostty and Alacritty (a TOML
// reader) skip it, so it is part of no line. kitty does not: to kitty the mark is the first
// character of the first line, which then sets nothing and includes nothing.
enum class Bom { skip, first_line };

// The text after its byte order mark, or the whole text when it has none.
std::string_view skip_bom(std::string_view text);

// One line as it stands in the text: its body and the bytes that end it ("\n", "\r\n", a lone
// "\r" closing the text, or nothing for a last line without a line feed).
struct Piece {
  std::string_view body;
  std::string_view end;
};

// The lines of a text walked as they are asked for, so that a large text is never held again as a
// list of its lines. Every reader of configuration text takes its lines from here: the text is
// split at line feeds after a leading byte order mark (or from its start, the mark then in the
// first line, with `Bom::first_line`), one carriage return before each line feed is part of the
// line end, and the empty piece after a final line feed is not a line, so the empty text is one
// empty line.
class Pieces {
 public:
  explicit Pieces(std::string_view text, Bom bom = Bom::skip) : text_(text), bom_(bom) {}

  class iterator {
   public:
    iterator(std::string_view text, Bom bom);
    const Piece& operator*() const { return piece_; }
    iterator& operator++();
    bool operator==(std::default_sentinel_t) const { return at_ == std::string_view::npos; }

   private:
    void take();
    std::string_view text_;
    std::size_t at_;
    std::size_t next_ = 0;
    Piece piece_;
  };

  iterator begin() const { return iterator(text_, bom_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::string_view text_;
  Bom bom_;
};

// The bodies of `Pieces` alone.
class Bodies {
 public:
  explicit Bodies(std::string_view text, Bom bom = Bom::skip) : pieces_(text, bom) {}

  class iterator {
   public:
    explicit iterator(Pieces::iterator at) : at_(at) {}
    std::string_view operator*() const { return (*at_).body; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(std::default_sentinel_t end) const { return at_ == end; }

   private:
    Pieces::iterator at_;
  };

  iterator begin() const { return iterator(pieces_.begin()); }
  std::default_sentinel_t end() const { return {}; }

 private:
  Pieces pieces_;
};

// One line with the bytes that ended it, as a `Piece` owns them; the first line also holds the
// byte order mark that opened the text, if any, which `join` writes back before it.
struct Line {
  std::string body;
  std::string end;
  std::string bom = {};
};

// The bodies of `Pieces`.
std::vector<std::string_view> split_lines(std::string_view text);

// The lines of `split_lines` as owned bodies with their line ends; joining them with `join`
// gives the text back byte for byte.
std::vector<Line> split_raw(std::string_view text);

// Every body followed by its line end, the first after its byte order mark.
std::string join(const std::vector<Line>& lines);

// The line end for lines inserted into the text: "\r\n" when it already uses that, else "\n".
std::string_view line_end_for(std::string_view text);

// Gives the last line a line end (`eol`) when it has no line feed, so that lines may follow.
void close_last(std::vector<Line>& lines, std::string_view eol);

// The first position at or after `at` that holds no scanner whitespace (space, tab, LF, FF, CR).
std::size_t skip_space(std::string_view line, std::size_t at);

// A colour value at exactly position `at`: an optional "#" and six hex digits not followed by
// "_", a letter or a digit. The span starts at `at`.
std::optional<Span> hex_val(std::string_view line, std::size_t at);

// The colour test: trimmed, six hex digits with at most one "#" in front.
bool format_is_hex(std::string_view text);

// The canonical "#rrggbb" of a text that passed `format_is_hex`.
std::string format_normalize_hex(std::string_view text);

// Every colour the matched lines set, normalised, keys as the matcher gives them; the last line
// for a key wins. `bom` is the format's reading of a leading byte order mark, here and below.
core::SlotMap read_flat(std::string_view text, Matcher matcher, Bom bom = Bom::skip);

// The text with each matched line's value replaced by its slot's value; lines whose key is no
// slot name are left alone, as is every byte outside the replaced values.
std::string write_flat(std::string_view text, const core::Slots& slots, Matcher matcher,
                       Bom bom = Bom::skip);

// The same for the slots `values` names only: every other line keeps its bytes.
std::string write_flat_some(std::string_view text, const core::SlotMap& values, Matcher matcher,
                            Bom bom = Bom::skip);

// The line with bytes [start, end) replaced by `value`; offsets are clamped to the line and
// widened to whole characters.
std::string splice_line(std::string_view line, std::size_t start, std::size_t end,
                        std::string_view value);

// The text with `new_lines` inserted after the last line the matcher accepts, or at its end.
// Existing lines keep their bytes; new lines take the text's line end (`line_end_for`).
std::string insert_after_last(std::string_view text, Matcher matcher,
                              const std::vector<std::string>& new_lines, Bom bom = Bom::skip);

// The line a flat format writes for one missing slot, or nothing when it has no key for it.
using LineFor = std::optional<std::string> (*)(std::string_view slot, std::string_view value);

// The text with the line of each missing slot inserted by `insert_after_last`; names that are no
// slot names get no line.
std::string insert_flat(std::string_view text, Matcher matcher, const Missing& missing,
                        LineFor line_for, Bom bom = Bom::skip);

}  // namespace tintra::format::base
