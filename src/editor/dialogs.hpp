#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "render/cell.hpp"
#include "render/chrome.hpp"

// The bodies of the editor's overlays, drawn inside the shell's popup. Each builder takes the
// overlay's data, the size, the status text, the colours and whether to add its own key-hint
// footer (the shell draws its own and passes false), and gives the rows with a click target per
// item row. Nothing here reads or changes the editor state.
namespace tintra::editor::dialogs {

// A clickable item row: its row in the result, first column 2, last column width - 1, item.
struct RowTarget {
  std::size_t row;
  std::size_t first;
  std::size_t last;
  std::size_t item;
  bool operator==(const RowTarget&) const = default;
};

// A builder's rows, cut to the size, and the targets (row indices from before the cut).
struct Lines {
  render::CellRows rows;
  std::vector<RowTarget> targets;
};

// Two blanks, the word mark, two blanks and the title in the foreground colour, bold.
render::CellRow header_row(std::string_view title, const core::Slots& colours);

// The hint rows indented by two, then the status row when there is a status.
render::CellRows footer_rows(std::span<const render::chrome::Hint> pairs, std::size_t width,
                             std::string_view status, const core::Slots& colours);

// The no-theme menu: create or import.
Lines no_theme_lines(std::size_t cursor, std::size_t width, std::size_t height,
                     std::string_view status, const core::Slots& colours,
                     std::string_view push_label, bool footer);

// The built-in theme picker.
Lines no_theme_bundled_lines(const std::vector<std::string>& names, std::size_t cursor,
                             std::size_t width, std::size_t height, std::string_view status,
                             const core::Slots& colours, bool footer);

// The setup menu, or its name entry while a name is being typed.
Lines setup_lines(std::size_t cursor, std::size_t width, std::size_t height,
                  std::string_view status, const core::Slots& colours,
                  const std::optional<std::string>& typing, bool footer);

// The overrides dialog: delete or keep the shadowing colour lines.
Lines overrides_lines(std::string_view path, const std::vector<std::string>& keys,
                      std::size_t cursor, std::size_t width, std::size_t height,
                      std::string_view status, const core::Slots& colours, bool footer);

// The themes overlay: a window of the list around the cursor, the current theme marked.
Lines theme_lines(const std::vector<std::string>& names, std::size_t cursor,
                  std::string_view current, std::size_t width, std::size_t height,
                  std::string_view status, const core::Slots& colours, bool footer);

}  // namespace tintra::editor::dialogs
