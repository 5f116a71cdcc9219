#include "render/examples.hpp"

#include <algorithm>
#include <vector>

#include "core/text.hpp"
#include "render/layout.hpp"
#include "render/palette.hpp"

namespace tintra::render::examples {

namespace {

// A piece of the sentence and the slots it is drawn in.
struct Span {
  std::string text;
  std::string_view bg;
  std::string_view fg;
};

struct Example {
  std::string_view short_label;
  std::string_view first;
  std::string_view second;
  std::vector<Span> spans;
};

std::vector<Example> examples() {
  const auto selection = split(4, 15);
  const auto cursor = split(8, 1);
  return {
      {"background",
       "background",
       "foreground",
       {{std::string(SENTENCE), "background", "foreground"}}},
      {"selection-background",
       "selection-background",
       "selection-foreground",
       {{selection[0], "background", "foreground"},
        {selection[1], "selection-background", "selection-foreground"},
        {selection[2], "background", "foreground"}}},
      {"cursor-color",
       "cursor-color",
       "cursor-text",
       {{cursor[0], "background", "foreground"},
        {cursor[1], "cursor-color", "cursor-text"},
        {cursor[2], "background", "foreground"}}},
  };
}

// The spans laid over the start of `line`: each covers as many characters as it holds, so the
// line's end cuts the span it falls in and drops the ones after it.
CellRow paint_spans(const core::Slots& slots, const std::vector<Span>& spans,
                    std::string_view line) {
  CellRow row;
  std::string_view rest = line;
  for (const Span& span : spans) {
    const std::string_view piece = core::text::take_chars(rest, core::text::char_count(span.text));
    append(row, painted(piece, slot_hex(slots, span.fg), slot_hex(slots, span.bg)));
    rest.remove_prefix(piece.size());
  }
  return row;
}

std::vector<std::string> sentence_words() {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = SENTENCE.find(' ', start);
    words.emplace_back(SENTENCE.substr(start, space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return words;
}

}  // namespace

std::array<std::string, 3> split(std::size_t head, std::size_t middle) {
  std::string_view rest = SENTENCE;
  const std::string_view first = core::text::take_chars(rest, head);
  rest.remove_prefix(first.size());
  const std::string_view second = core::text::take_chars(rest, middle);
  rest.remove_prefix(second.size());
  return {std::string(first), std::string(second), std::string(rest)};
}

std::string pair_label(std::string_view first, std::string_view second) {
  const std::u32string a = core::text::decode(first);
  const std::u32string b = core::text::decode(second);
  const auto [end_a, end_b] = std::ranges::mismatch(a, b);
  const std::size_t common = static_cast<std::size_t>(end_a - a.begin());
  std::string tail(second);
  if (common > 0 && a[common - 1] == U'-') tail = core::text::encode(b.substr(common));
  return std::string(first) + "/" + tail;
}

CellRows example_lines(const core::Slots& slots, bool fit, std::size_t width,
                       std::string_view gutter) {
  const bool compact = fit && width < 58;
  const std::string_view foreground = slot_hex(slots, "foreground");
  const std::string_view background = slot_hex(slots, "background");
  CellRows rows;
  for (const Example& example : examples()) {
    const std::string label =
        compact ? std::string(example.short_label) : pair_label(example.first, example.second);
    CellRow row = plain(gutter);
    append(row, painted(palette::ljust(label, compact ? 21 : 32) + " ", foreground, ""));
    if (!fit) {
      append(row, paint_spans(slots, example.spans, SENTENCE));
      rows.push_back(std::move(row));
      continue;
    }
    const std::size_t used = layout::row_width(row);
    const std::size_t available = used < width ? width - used : 0;
    const std::size_t limit = available >= 6 ? available - 2 : 4;
    const std::vector<std::string> lines = layout::pack(sentence_words(), limit, " ");
    const std::string line = lines.empty() ? std::string() : lines.front();
    append(row, paint_spans(slots, example.spans, line));
    const std::size_t line_width = layout::visible(line);
    if (line_width < available)
      append(row, painted(std::string(available - line_width, ' '), "", background));
    rows.push_back(layout::clip_row(row, width));
  }
  return rows;
}

}  // namespace tintra::render::examples
