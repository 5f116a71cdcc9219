#include <algorithm>
#include <array>

#include "app/filler.hpp"
#include "app/footer.hpp"
#include "app/import_dialog.hpp"
#include "app/panel.hpp"
#include "app/shell.hpp"
#include "app/sizes.hpp"
#include "render/floor.hpp"
#include "render/layout.hpp"

namespace tintra::app::shell {

namespace {

using footer::Hint;

const std::vector<Hint> THEMES_HINTS = {{"arrows", "move"},
                                        {"Enter", "use"},
                                        {"n", "new from buffer"},
                                        {"N", "save as new"},
                                        {"t / Esc", "back"}};
const std::vector<Hint> OVERRIDES_HINTS = {
    {"arrows", "move"}, {"Enter", "choose"}, {"y", "delete"}, {"n / Esc", "keep"}};
const std::vector<Hint> SETUP_HINTS = {
    {"arrows", "move"}, {"Enter", "choose"}, {"i", "import"}, {"n", "new"}, {"Esc", "quit"}};
const std::vector<Hint> NAMING_HINTS = {{"type", "name"}, {"Enter", "save"}, {"Esc", "back"}};
const std::vector<Hint> NO_THEME_HINTS = {
    {"arrows", "move"}, {"Enter", "choose"}, {"c", "create"}, {"i", "import"}, {"Esc", "quit"}};
const std::vector<Hint> PICKER_HINTS = {{"arrows", "move"}, {"Enter", "use"}, {"Esc", "back"}};
const std::vector<Hint> IMPORT_HINTS = {{"space", "toggle"}, {"a", "all visible"},
                                        {"n", "clear"},      {"arrows", "move"},
                                        {"Enter", "import"}, {"Esc", "cancel"}};

constexpr std::size_t FOOTER_ESTIMATE_WIDTH = 60;
constexpr std::size_t THEMES_MAX_ROWS = 18;
constexpr std::size_t IMPORT_MAX_WIDTH = 100;
constexpr std::size_t IMPORT_MAX_LIST_HEIGHT = 28;
constexpr std::size_t IMPORT_MAX_LIST_WIDTH = 34;
constexpr std::size_t PREVIEW_MIN_WIDTH = 8;

// Where a popup of content width `content` and `lines` lines sits on a `W` by `H` screen.
struct Placement {
  std::size_t x;
  std::size_t y;
  std::size_t width;   // inside the border
  std::size_t height;  // inside the border
};

// Centres the box, cuts the lines to the rows inside it, fills and pads them to its width.
Placement place(cells::Lines& lines, std::size_t content, std::size_t W, std::size_t H,
                const core::Slots& colours) {
  const std::size_t outer_width = std::min(W, content + 2);
  const std::size_t outer_height = std::min(H, lines.size() + 2);
  const Placement at{minus(W, content + 2) / 2, minus(H, lines.size() + 2) / 2,
                     minus(outer_width, 2), minus(outer_height, 2)};
  if (lines.size() > at.height) lines.resize(at.height);
  while (lines.size() < at.height)
    lines.push_back(blank_line(at.width, colours));
  pad_lines(lines, cells::hex_color(render::slot_hex(colours, "background")), at.width);
  return at;
}

// What the popup of an overlay shows in its footer, how wide it wants to be and which popup it
// is; none for the main view.
struct OverlayPopup {
  const std::vector<Hint>* hints;
  std::size_t want;
  PopupKind kind;
};
std::optional<OverlayPopup> overlay_popup(editor::state::Overlay overlay) {
  // In the order of the overlays, the main view left out.
  static const std::array<OverlayPopup, 6> POPUPS = {{{&PICKER_HINTS, 48, PopupKind::NoTheme},
                                                      {&NO_THEME_HINTS, 48, PopupKind::NoTheme},
                                                      {&NAMING_HINTS, 44, PopupKind::Setup},
                                                      {&SETUP_HINTS, 44, PopupKind::Setup},
                                                      {&OVERRIDES_HINTS, 60, PopupKind::Overrides},
                                                      {&THEMES_HINTS, 44, PopupKind::Themes}}};
  static_assert(static_cast<std::size_t>(editor::state::Overlay::None) == POPUPS.size());
  const auto index = static_cast<std::size_t>(overlay);
  if (index >= POPUPS.size()) return std::nullopt;
  return POPUPS[index];
}

// The rows the overlay's body may use on a `W` by `H` screen: what its footer (folded at an
// estimated width) and the border leave, at least one; the themes list stops at 18.
std::size_t overlay_rows(const OverlayPopup& spec, std::string_view status, std::size_t W,
                         std::size_t H) {
  const std::size_t f =
      footer::fold_footer(*spec.hints, status, std::min(W, FOOTER_ESTIMATE_WIDTH)).size();
  const std::size_t chrome = f + 2 + (f == 0 ? 1 : 0);
  if (spec.kind == PopupKind::Themes) return H > chrome ? std::min(H - chrome, THEMES_MAX_ROWS) : 1;
  return std::max<std::size_t>(minus(H, chrome), 1);
}

// The body the open overlay's builder gives for `P` columns and `r` rows.
editor::dialogs::Lines overlay_body(const editor::state::EditorState& editor, std::size_t P,
                                    std::size_t r) {
  using editor::state::Overlay;
  const core::Slots& colours = editor.slots;
  const std::string& status = editor.status;
  switch (editor::state::current_overlay(editor)) {
    case Overlay::BundledPicker: {
      std::vector<std::string> names;
      for (const editor::state::BundledTheme& theme : editor.bundled)
        names.push_back(theme.name);
      return editor::dialogs::no_theme_bundled_lines(names, *editor.bundled_cursor, P, r, status,
                                                     colours, false);
    }
    case Overlay::NoTheme:
      return editor::dialogs::no_theme_lines(*editor.no_theme_cursor, P, r, status, colours,
                                             editor.push_label, false);
    case Overlay::NameEntry:
    case Overlay::Setup:
      return editor::dialogs::setup_lines(*editor.setup_cursor, P, r, status, colours,
                                          editor.name_entry, false);
    case Overlay::Overrides:
      return editor::dialogs::overrides_lines(editor.overrides->path, editor.overrides->keys,
                                              editor.overrides_cursor, P, r, status, colours,
                                              false);
    case Overlay::Themes:
    case Overlay::None:
      break;
  }
  const editor::state::PickerFrame picker =
      editor.picker_frame().value_or(editor::state::PickerFrame{});
  return editor::dialogs::theme_lines(picker.names, picker.cursor, picker.current, P, r, status,
                                      colours, false);
}

// The layout of a popup of `height` lines placed there.
PopupLayout placed(const Placement& at, std::size_t height, PopupKind kind) {
  PopupLayout layout;
  layout.x = at.x;
  layout.y = at.y;
  layout.width = at.width;
  layout.height = height;
  layout.kind = kind;
  return layout;
}

cells::Line too_small_line(std::size_t width) {
  return cells::Line{render::plain(render::row_text(render::floor::too_small_frame(width))), ""};
}

// The import list's first visible row: the last one, or for a fresh list one row down when it
// scrolls, moved just enough to show the cursor's row, and never past the last full page.
std::size_t scroll_offset(const editor::import::ImportState& import,
                          std::optional<std::size_t> last, std::size_t total, std::size_t visible) {
  std::size_t offset = last.value_or(total > visible ? 1 : 0);
  if (const std::optional<std::size_t> y = dialog::import_cursor_y(import)) {
    if (*y < offset) {
      offset = *y;
    } else if (*y + 1 > offset + visible) {
      offset = *y + 1 - visible;
    }
  }
  return std::min(offset, minus(total, visible));
}

// The preview of the theme under the import cursor, titled with its name.
render::CellRows candidate_preview(editor::import::ImportState& import, const core::Slots& colours,
                                   std::size_t width, std::size_t height) {
  std::string title;
  if (const std::optional<editor::import::EntryKey> cursor = editor::import::cursor_id(import))
    if (const auto name = import.names.find(*cursor); name != import.names.end())
      title = name->second;
  return dialog::import_preview(title, editor::import::cursor_slots(import), colours, width,
                                height);
}

// Each list row with its preview row after it, cut or filled with background to `width`.
render::CellRows beside(const render::CellRows& list, const render::CellRows& preview,
                        std::size_t width, const core::Slots& colours) {
  const std::string_view back = render::slot_hex(colours, "background");
  render::CellRows joined;
  for (std::size_t i = 0; i < std::min(list.size(), preview.size()); ++i) {
    render::CellRow row = list[i];
    render::append(row, preview[i]);
    row = render::layout::clip_row(row, width);
    for (std::size_t used = render::layout::row_width(row); used < width; ++used)
      row.emplace_back(U' ', "", back);
    joined.push_back(std::move(row));
  }
  return joined;
}

}  // namespace

void Shell::refresh_popups() {
  if (import_open) {
    refresh_import();
  } else {
    refresh_popup();
  }
}

void Shell::refresh_popup() {
  const std::optional<OverlayPopup> spec = overlay_popup(editor::state::current_overlay(editor));
  if (!spec) return;
  const std::size_t W = width;
  const std::size_t H = height;
  const core::Slots colours = editor.slots;
  const std::string status = editor.status;

  const std::size_t P = dialog::clamp_width(spec->want, W);
  editor::dialogs::Lines body = overlay_body(editor, P, overlay_rows(*spec, status, W, H));
  cells::Lines lines = cells::render_rows(body.rows, colours);
  for (cells::Line& line : footer::bar_lines(*spec->hints, status, P, colours))
    lines.push_back(std::move(line));
  const Placement at = place(lines, P, W, H, colours);
  // A target whose row the builder or the box cut off would sit under whatever is drawn in that
  // place (the footer, the border): only rows of the body that are on the screen take clicks.
  const std::size_t shown = std::min(body.rows.size(), at.height);
  std::erase_if(body.targets,
                [shown](const editor::dialogs::RowTarget& target) { return target.row >= shown; });

  popup_lines = std::move(lines);
  PopupLayout layout = placed(at, popup_lines.size(), spec->kind);
  layout.rows = std::move(body.targets);
  popup = std::move(layout);
}

void Shell::refresh_import() {
  const std::size_t W = width;
  const std::size_t H = height;
  const core::Slots colours = editor.slots;
  if (W < render::floor::MIN_WIDTH || H < render::floor::MIN_HEIGHT) {
    // The too-small message alone, drawn without a border.
    popup_lines = {too_small_line(W)};
    PopupLayout layout;
    layout.width = W;
    layout.height = 1;
    layout.bare = true;
    layout.kind = PopupKind::Import;
    popup = std::move(layout);
    return;
  }

  const std::size_t C = std::min(minus(W, 2), IMPORT_MAX_WIDTH);
  const std::size_t list_base = std::min(minus(H, 2), IMPORT_MAX_LIST_HEIGHT);
  cells::Lines bar = footer::bar_lines(IMPORT_HINTS, dialog::import_count_text(import), C, colours);
  const std::size_t v = std::max<std::size_t>(minus(list_base, bar.size() + 1), 1);
  const std::size_t list_width = std::min(minus(C, PREVIEW_MIN_WIDTH), IMPORT_MAX_LIST_WIDTH);
  const std::size_t t = dialog::import_column_height(import);
  const std::size_t offset = scroll_offset(import, import_scroll, t, v);
  import_scroll = offset;

  dialog::ImportBody body = dialog::import_body(import, list_width, offset, v, colours);
  cells::Lines lines = cells::render_rows(
      beside(body.rows, candidate_preview(import, colours, C - list_width, v), C, colours),
      colours);
  const std::vector<std::optional<dialog::ScrollMark>> marks =
      dialog::import_scrollbar(t, v, offset);
  for (std::size_t i = 0; i < std::min(lines.size(), marks.size()); ++i)
    if (marks[i]) dialog::apply_import_thumb(lines[i], *marks[i], list_width, colours);
  std::ranges::move(bar, std::back_inserter(lines));
  panel::FooterButtons buttons = panel::import_footer_buttons(C, colours);
  lines.push_back(std::move(buttons.line));

  const Placement at = place(lines, C, W, H, colours);
  const std::size_t button_row = at.y + 1 + minus(at.height, 1);
  const auto button = [&](const panel::ColumnRange& range) {
    return cells::make_rect(at.x + 1 + range.first, button_row, minus(range.end, range.first), 1);
  };
  popup_lines = std::move(lines);
  PopupLayout layout = placed(at, popup_lines.size(), PopupKind::Import);
  layout.actions = std::move(body.keys);
  layout.groups = std::move(body.groups);
  layout.import_button = button(buttons.import);
  layout.cancel_button = button(buttons.cancel);
  popup = std::move(layout);
}

}  // namespace tintra::app::shell
