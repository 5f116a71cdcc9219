#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cells.hpp"
#include "app/debug.hpp"
#include "app/session_runner.hpp"
#include "app/switches.hpp"
#include "core/slots.hpp"
#include "editor/dialogs.hpp"
#include "editor/imports.hpp"
#include "editor/seams.hpp"
#include "editor/state.hpp"
#include "render/cell.hpp"
#include "render/frame.hpp"
#include "render/grid.hpp"

namespace tintra::term {
class Buffer;
}

// The full-screen session object and the screen model that every refresh rebuilds from the
// editor state, the import state and the terminal size. Drawing copies what the model holds;
// the mouse code tests clicks against it.
namespace tintra::app::shell {

// The layout of the current screen.
enum class Mode : std::uint8_t { Bare = 0, Stacked = 1, Side = 2 };

// The popup on screen.
enum class PopupKind : std::uint8_t {
  NoTheme = 0,  // also while its built-in theme picker is open
  Setup = 1,
  Themes = 2,
  Overrides = 3,
  Import = 4,
};

// The top editor strip above the panels: banner column, subject column with the "Themes" and
// "Import" buttons, and the EDITOR panel, side by side from screen row 0.
struct TopCache {
  cells::Lines left_lines;    // exactly `rows` lines
  cells::Lines middle_lines;  // subject rows, "Themes" button, blank row, "Import" button
  cells::Lines right_lines;   // inside the EDITOR panel: exactly `rows` - 2 lines
  std::size_t left_width = 0;
  std::size_t middle_width = 0;
  std::size_t right_width = 0;  // including the panel's border
  std::size_t rows = 0;
  std::size_t left_x = 0;
  std::size_t middle_x = 0;
  std::size_t right_x = 0;
  cells::Rect themes_button;
  cells::Rect import_button;
};

// Where the strip's parts are drawn: the three columns and the EDITOR panel's inside (empty
// when the panel is narrower or lower than 2).
struct TopAreas {
  cells::Rect left;
  cells::Rect middle;
  cells::Rect right;
  cells::Rect right_inner;
};
TopAreas top_areas(const TopCache& cache);

// A row of `width` characters holding a button `button_width` wide, one background space
// before it when `inset`, background spaces after it.
cells::Line button_row_in(std::size_t width, bool inset, std::size_t button_width,
                          std::string_view label, const core::Slots& colours);

// The stacked layout's panels, stacked from the top.
struct StackedCache {
  cells::Lines top_lines;       // drawn only when there is no top strip
  cells::Lines theme_lines;     // inside the THEME panel
  cells::Lines examples_lines;  // inside the EXAMPLES panel
  std::size_t air = 0;
  cells::Rect theme_area;     // including the border
  cells::Rect examples_area;  // including the border
};

// A stacked plan: the frame composed for the panels and the top part above them.
struct StackedPlan {
  render::CellRows frame_rows;
  std::vector<render::frame::Hit> frame_hits;
  std::vector<render::frame::Section> frame_sections;
  std::optional<TopCache> top;
  std::size_t top_height = 0;  // rows above the THEME panel
  std::size_t frame_top = 0;   // the frame's own top rows
  std::size_t air = 0;
};

// The side layout's two panels side by side below the top part.
struct SideCache {
  cells::Lines top_lines;    // the frame's header rows when there is no top strip
  cells::Lines theme_lines;  // inside the THEME panel
  cells::Lines live_lines;   // inside the EXAMPLES panel
  std::size_t pad = 0;
  cells::Rect theme_area;
  cells::Rect live_area;
  std::size_t column_width = 0;
  std::size_t live_width = 0;
  bool compact = false;
};

// The side layout's geometry for a laid-out width.
struct WidthClass {
  std::size_t base = 0;    // panel base width: 50, 29 or 11
  std::size_t column = 0;  // base - 2
  bool compact = false;
  bool labelled = false;
};
WidthClass width_class(std::size_t width);

// The open popup or import dialog, placed on screen.
struct PopupLayout {
  std::vector<editor::dialogs::RowTarget> rows;  // overlays: the builder's row targets
  std::vector<std::optional<editor::import::EntryKey>> actions;  // import: per body row
  std::vector<std::optional<std::string>> groups;                // import: per body row
  std::size_t x = 0;  // the outer box's (border's) top-left cell
  std::size_t y = 0;
  std::size_t width = 0;   // inside the border
  std::size_t height = 0;  // inside the border: the number of popup lines
  std::optional<cells::Rect> import_button;
  std::optional<cells::Rect> cancel_button;
  bool bare = false;  // the import dialog's too-small message, drawn without a border
  PopupKind kind = PopupKind::NoTheme;
};

// A clickable header row of a collapsible live section: columns `first` up to `end` (exclusive)
// of screen row `row`.
struct SectionRow {
  std::uint16_t row = 0;
  std::uint16_t first = 0;
  std::uint16_t end = 0;
  std::string name;
  bool operator==(const SectionRow&) const = default;
};

// The session object: everything the event loop touches.
class Shell {
 public:
  Shell(editor::state::EditorState editor_state, editor::import::ImportState import_state,
        std::optional<editor::seams::ImportWriter> writer);

  editor::state::EditorState editor;
  editor::import::ImportState import;
  std::optional<editor::seams::ImportWriter> import_writer;
  std::vector<std::string> notes;          // notes of every import confirmation
  std::vector<render::frame::Hit> hits;    // swatch targets, screen coordinates
  cells::Lines body_lines;                 // bare body, or background under the panels
  cells::Lines footer_lines;               // the key-hint bar; its size is its height
  std::optional<cells::Line> status_line;  // without a footer: the status, over the last row
  cells::Lines popup_lines;                // the open popup's rows
  std::optional<PopupLayout> popup;
  std::optional<TopCache> top;
  std::optional<StackedCache> stacked;
  std::optional<SideCache> side;
  std::set<std::string, std::less<>> collapsed;  // "examples", "diff", "sample"
  std::vector<SectionRow> section_rows;
  std::optional<std::size_t> import_scroll;  // first visible import row; absent until placed
  Switches screen_switches;                  // none set unless handed in
  debug::Trace trace;                        // the debug trace: off unless handed in
  std::size_t width = 80;
  std::size_t height = 24;
  std::size_t stat_blocks = 0;  // for the debug line only
  std::size_t stat_widest = 0;  // for the debug line only
  bool import_open = false;
  Mode mode = Mode::Bare;

  // Rebuilds the whole screen model for the current size, with the shell's screen switches or
  // with the given ones in their place.
  void refresh();
  void refresh(const Switches& switches);

  // Paints the model of the last refresh into a blank frame of the screen's size: the body or
  // the panels, the footer (or the status over the last row), then the open popup over the dimmed
  // screen. A frame of another size than the stored one is first recorded and laid out anew.
  void render(term::Buffer& frame);

  // Records the terminal size; a change is written to the debug trace.
  void set_size(std::uint16_t columns, std::uint16_t rows);

  // Draws the top editor strip: its two text columns and the EDITOR panel.
  static void render_top(term::Buffer& frame, const TopCache& cache, const core::Slots& colours);

  // The bare single column: the frame at `width` by `height` (the body height) from the top-left
  // corner, with collapsible live sections.
  void refresh_bare(std::size_t width, std::size_t height, const Switches& switches);

  // The top editor strip for a laid-out width and side air, or none when it does not fit or is
  // switched off. Changes nothing.
  std::optional<TopCache> build_top(std::size_t width, std::size_t air,
                                    const Switches& switches) const;

  // The side layout; mounts itself and answers true, or leaves the shell untouched.
  bool try_side(std::optional<TopCache> top_strip, const WidthClass& widths, std::size_t width,
                std::size_t capped_body, std::size_t body, bool pad_on, const Switches& switches);

  // A stacked plan for the capped width and body height with the given air, or none.
  std::optional<StackedPlan> lay_stacked(std::size_t width, std::size_t height, std::size_t air,
                                         const Switches& switches) const;

  // Cuts a plan into its panels and mounts it; falls back to the bare layout when the panels
  // do not fit the body height.
  void mount_stacked(StackedPlan plan, std::size_t width, std::size_t body,
                     const Switches& switches);

  // The popup of the open overlay, and the import dialog.
  void refresh_popup();
  void refresh_import();

 private:
  // The panelled layouts in their order of preference (side, stacked, bare) for the capped
  // area `w` by `b` and the real body height `B`.
  void mount_panels(std::size_t w, std::size_t b, std::size_t B, const Switches& switches);

  // At most one popup: the import dialog, else the open overlay.
  void refresh_popups();

  // The parts `render` paints: the body (the bare column or the panels) in its area, and the
  // open popup over the dimmed frame.
  void render_body(term::Buffer& frame, const cells::Rect& body_area) const;
  void render_popup(term::Buffer& frame) const;
};

// Whether the padded stacked plan keeps everything the unpadded one shows: the same top part
// kind, the same sections, none of them shorter.
bool pad_keeps_content(const StackedPlan& unpadded, const StackedPlan& padded);

// The frame request every layout composes: the editor's head label, the target as second header
// when a library theme is open, the status, selection and undo depth, no hints, banner Auto.
render::frame::FrameOpts frame_request(const editor::state::EditorState& state,
                                       std::string_view gutter, std::size_t width,
                                       std::size_t height);

// Sets the arrow keys' grid to the swatch columns the frame shows in `inner` columns (the gutter
// not counted), its thresholds followed.
void follow_frame_grid(render::grid::GridDims& grid, std::size_t inner);

}  // namespace tintra::app::shell
