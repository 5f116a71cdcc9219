#include "app/footer.hpp"

#include "core/text.hpp"

namespace tintra::app::footer {

namespace {

std::size_t cost(const Hint& hint) {
  return core::text::char_count(hint.key) + 1 + core::text::char_count(hint.description);
}

// How many hints, from the left, leave room for the tail after them: the tail (a warning, a
// failed write) matters more than any hint, so whole hints give way to it from the right.
std::size_t hints_before_tail(std::span<const Hint> hints, std::string_view tail,
                              std::size_t width) {
  std::size_t used = 2 + core::text::char_count(tail);
  std::size_t kept = 0;
  for (const Hint& hint : hints) {
    const std::size_t more = cost(hint) + (kept == 0 ? 0 : 2);
    if (used + more > width) break;
    used += more;
    ++kept;
  }
  return kept;
}

}  // namespace

std::vector<FooterFold> fold_footer(std::span<const Hint> hints, std::string_view tail,
                                    std::size_t width) {
  FooterFold first;
  FooterFold overflow;
  std::size_t used = 0;
  for (const Hint& hint : hints) {
    const std::size_t c = cost(hint);
    if (used == 0 || used + 2 + c <= width) {
      first.hints.push_back(hint);
      used += used == 0 ? c : c + 2;
    } else {
      overflow.hints.push_back(hint);
    }
  }
  if (tail.empty()) {
    if (overflow.hints.empty()) return {std::move(first)};
    return {std::move(first), std::move(overflow)};
  }
  if (!overflow.hints.empty() || (used > 0 && used + 2 + core::text::char_count(tail) > width)) {
    overflow.tail = std::string(tail);
    return {std::move(first), std::move(overflow)};
  }
  first.tail = std::string(tail);
  return {std::move(first)};
}

cells::Line bar_line(const FooterFold& fold, std::size_t width, const core::Slots& slots) {
  const std::string_view back = render::slot_hex(slots, "background");
  const std::string_view key = render::slot_hex(slots, "palette-11");
  const std::string_view label = render::slot_hex(slots, "palette-14");
  cells::Line line = cells::background_line(slots);
  bool first = true;
  for (const Hint& hint : fold.hints) {
    if (!first) cells::append_text(line.cells, "  ", "", back, false);
    first = false;
    cells::append_text(line.cells, hint.key, key, back, true);
    cells::append_text(line.cells, " " + hint.description, label, back, false);
  }
  if (fold.tail) {
    cells::append_text(line.cells, "  ", "", back, false);
    cells::append_text(line.cells, *fold.tail, render::slot_hex(slots, "foreground"), back, true);
  }
  while (line.cells.size() < width)
    cells::append_text(line.cells, " ", "", back, false);
  return line;
}

cells::Lines bar_lines(std::span<const Hint> hints, std::string_view tail, std::size_t width,
                       const core::Slots& slots) {
  cells::Lines lines;
  for (const FooterFold& fold : fold_footer(hints, tail, width))
    lines.push_back(bar_line(fold, width, slots));
  return lines;
}

cells::Line bar_line_single(std::span<const Hint> hints, std::string_view tail, std::size_t width,
                            const core::Slots& slots) {
  FooterFold all{{hints.begin(), hints.end()}, std::nullopt};
  if (!tail.empty()) {
    all.tail = std::string(tail);
    all.hints.resize(hints_before_tail(hints, tail, width));
  }
  cells::Line line = bar_line(all, 0, slots);
  // A tail alone that fits only without its separator goes without it; wider still, it is cut.
  if (all.tail && all.hints.empty() && line.cells.size() > width)
    line.cells.erase(line.cells.begin(), line.cells.begin() + 2);
  if (line.cells.size() > width) line.cells.resize(width);
  const std::string_view back = render::slot_hex(slots, "background");
  while (line.cells.size() < width)
    cells::append_text(line.cells, " ", "", back, false);
  return line;
}

}  // namespace tintra::app::footer
