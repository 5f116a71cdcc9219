#include "editor/dialogs.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "render/layout.hpp"

namespace tintra::editor::dialogs {

namespace {

using render::chrome::Hint;

const std::array<Hint, 5> NO_THEME_HINTS = {
    {{"arrows", "move"}, {"Enter", "choose"}, {"c", "create"}, {"i", "import"}, {"Esc", "quit"}}};
const std::array<Hint, 3> BUNDLED_HINTS = {{{"arrows", "move"}, {"Enter", "use"}, {"Esc", "back"}}};
const std::array<Hint, 5> SETUP_HINTS = {
    {{"arrows", "move"}, {"Enter", "choose"}, {"i", "import"}, {"n", "new"}, {"Esc", "quit"}}};
const std::array<Hint, 3> NAME_HINTS = {{{"type", "name"}, {"Enter", "save"}, {"Esc", "back"}}};
const std::array<Hint, 4> OVERRIDES_HINTS = {
    {{"arrows", "move"}, {"Enter", "choose"}, {"y", "delete"}, {"n / Esc", "keep"}}};
const std::array<Hint, 5> THEME_HINTS = {{{"arrows", "move"},
                                          {"Enter", "use"},
                                          {"n", "new from buffer"},
                                          {"N", "save as new"},
                                          {"t / Esc", "back"}}};

struct Item {
  std::string_view label;
  std::string_view key;
};

std::string_view foreground(const core::Slots& colours) {
  return render::slot_hex(colours, "foreground");
}

render::CellRow bold(std::string_view text, const core::Slots& colours) {
  return render::chrome::chrome_bold(render::painted(text, foreground(colours), ""));
}

// A builder's body while it is laid out, with the size it will be cut to.
class Body {
 public:
  Body(std::size_t width, const core::Slots& colours) : width_(width), colours_(colours) {}

  void header(std::string_view title) { lines_.rows.push_back(header_row(title, colours_)); }

  // The header, a blank row, the dim explanation and another blank row that every menu opens
  // with.
  void intro(std::string_view title, std::string_view text) {
    header(title);
    empty();
    dim(text);
    empty();
  }
  void empty() { lines_.rows.emplace_back(); }

  void dim(std::string_view text) {
    render::CellRow row = render::plain("  ");
    render::append(row, render::painted(text, render::slot_hex(colours_, "palette-8"), ""));
    lines_.rows.push_back(std::move(row));
  }

  // A row that a click turns into the item.
  void item_row(render::CellRow row, std::size_t item) {
    lines_.targets.push_back({lines_.rows.size(), 2, width_ == 0 ? 0 : width_ - 1, item});
    lines_.rows.push_back(std::move(row));
  }

  // A row of a list: the pointer and the text bold on the cursor's row.
  void list_row(std::string_view text, bool at_cursor, std::size_t item) {
    if (at_cursor) {
      render::CellRow row = render::plain("  ");
      render::append(row, bold(">", colours_));
      render::append(row, render::plain(" "));
      render::append(row, bold(text, colours_));
      item_row(std::move(row), item);
    } else {
      render::CellRow row = render::plain("    ");
      render::append(row, render::painted(text, foreground(colours_), ""));
      item_row(std::move(row), item);
    }
  }

  // The two items of a menu, the second selected whenever the cursor is not 0.
  void menu(const std::array<Item, 2>& items, std::size_t cursor) {
    for (std::size_t i = 0; i < items.size(); ++i)
      list_row(fmt::format("{}  ({})", items[i].label, items[i].key), (cursor != 0) == (i == 1), i);
  }

  void push(render::CellRow row) { lines_.rows.push_back(std::move(row)); }

  // The footer when asked for, then everything cut to the size.
  Lines finish(std::span<const Hint> hints, std::size_t height, std::string_view status,
               bool footer) {
    if (footer) {
      for (render::CellRow& row : footer_rows(hints, width_, status, colours_))
        lines_.rows.push_back(std::move(row));
    }
    if (lines_.rows.size() > height) lines_.rows.resize(height);
    for (render::CellRow& row : lines_.rows)
      row = render::layout::clip_row(row, width_);
    return std::move(lines_);
  }

 private:
  std::size_t width_;
  const core::Slots& colours_;
  Lines lines_;
};

std::size_t saturating_sub(std::size_t a, std::size_t b) {
  return a > b ? a - b : 0;
}

}  // namespace

render::CellRow header_row(std::string_view title, const core::Slots& colours) {
  render::CellRow row = render::plain("  ");
  render::append(row, render::chrome::wordmark(colours));
  render::append(row, render::plain("  "));
  render::append(row, bold(title, colours));
  return row;
}

render::CellRows footer_rows(std::span<const Hint> pairs, std::size_t width,
                             std::string_view status, const core::Slots& colours) {
  render::CellRows rows;
  // hint_line keeps two columns free for this indent.
  for (const render::CellRow& hints : render::chrome::hint_line(pairs, width, colours)) {
    render::CellRow row = render::plain("  ");
    render::append(row, hints);
    rows.push_back(std::move(row));
  }
  if (!status.empty()) {
    render::CellRow row = render::plain("  ");
    render::append(row, render::plain(status));
    rows.push_back(std::move(row));
  }
  return rows;
}

Lines no_theme_lines(std::size_t cursor, std::size_t width, std::size_t height,
                     std::string_view status, const core::Slots& colours,
                     std::string_view push_label, bool footer) {
  Body body(width, colours);
  body.intro("no theme detected",
             push_label.empty()
                 ? std::string("no theme detected - pick one to start")
                 : fmt::format("no theme detected for {} - pick one to start", push_label));
  body.menu({{{"Create new theme", "c"}, {"Import themes", "i"}}}, cursor);
  body.empty();
  return body.finish(NO_THEME_HINTS, height, status, footer);
}

Lines no_theme_bundled_lines(const std::vector<std::string>& names, std::size_t cursor,
                             std::size_t width, std::size_t height, std::string_view status,
                             const core::Slots& colours, bool footer) {
  Body body(width, colours);
  body.intro("create new", "pick a bundled theme - Enter copies it");
  if (names.empty()) body.dim("no bundled themes");
  const std::size_t selected = std::min(cursor, saturating_sub(names.size(), 1));
  for (std::size_t i = 0; i < names.size(); ++i)
    body.list_row(names[i], i == selected, i);
  body.empty();
  return body.finish(BUNDLED_HINTS, height, status, footer);
}

Lines setup_lines(std::size_t cursor, std::size_t width, std::size_t height,
                  std::string_view status, const core::Slots& colours,
                  const std::optional<std::string>& typing, bool footer) {
  Body body(width, colours);
  if (typing) {
    body.intro("welcome", "name the new theme - Enter saves it");
    render::CellRow row = render::plain("  > ");
    render::append(row, bold(*typing + "_", colours));
    body.push(std::move(row));
    body.empty();
    return body.finish(NAME_HINTS, height, status, footer);
  }
  body.intro("welcome", "no themes yet - pick one to start");
  body.menu({{{"Import themes", "i"}, {"Create new theme", "n"}}}, cursor);
  body.empty();
  return body.finish(SETUP_HINTS, height, status, footer);
}

Lines overrides_lines(std::string_view path, const std::vector<std::string>& keys,
                      std::size_t cursor, std::size_t width, std::size_t height,
                      std::string_view status, const core::Slots& colours, bool footer) {
  Body body(width, colours);
  body.header("delete config overrides?");
  body.empty();
  body.dim(fmt::format("{} colour(s) in {} shadow the exported theme", keys.size(), path));
  body.dim(keys.empty() ? std::string("no colours") : fmt::format("{}", fmt::join(keys, ", ")));
  body.empty();
  body.menu({{{"yes, delete", "y"}, {"no, keep overrides", "n"}}}, cursor);
  body.empty();
  return body.finish(OVERRIDES_HINTS, height, status, footer);
}

Lines theme_lines(const std::vector<std::string>& names, std::size_t cursor,
                  std::string_view current, std::size_t width, std::size_t height,
                  std::string_view status, const core::Slots& colours, bool footer) {
  Body body(width, colours);
  body.header("themes");
  body.empty();
  const std::size_t n = names.size();
  if (n == 0) {
    body.dim("no themes yet - N makes one from this buffer");
  } else {
    const std::size_t footer_count =
        footer ? footer_rows(THEME_HINTS, width, status, colours).size() : 0;
    const std::size_t c = std::min(cursor, n - 1);
    const std::size_t v = std::max<std::size_t>(saturating_sub(height, footer_count + 4), 1);
    const std::size_t s = std::min(saturating_sub(c + 1, v), saturating_sub(n, v));
    const std::size_t shown = std::min(v, n - s);
    const std::string_view dim_colour = render::slot_hex(colours, "palette-8");
    for (std::size_t i = s; i < s + shown; ++i) {
      const bool at_cursor = i == c;
      render::CellRow row = render::plain("  ");
      if (at_cursor) render::append(row, bold(">", colours));
      if (names[i] == current) render::append(row, render::painted("*", dim_colour, ""));
      render::append(row, render::plain(" "));
      render::append(row, at_cursor ? bold(names[i], colours)
                                    : render::painted(names[i], foreground(colours), ""));
      body.item_row(std::move(row), i);
    }
    if (s > 0 || s + v < n) body.dim(fmt::format("{}-{} of {}", s + 1, std::min(s + v, n), n));
  }
  body.empty();
  return body.finish(THEME_HINTS, height, status, footer);
}

}  // namespace tintra::editor::dialogs
