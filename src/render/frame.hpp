#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "render/cell.hpp"
#include "render/chrome.hpp"

// The editor's whole stacked screen.
namespace tintra::render::frame {

// Whether and how a banner stands at the top of the screen.
enum class BannerMode : std::uint8_t {
  Off = 0,   // never
  Big = 1,   // the big banner whenever the width allows it, even if it pushes rows off the foot
  Auto = 2,  // the big banner if the free rows hold it, else the small one if they hold it
};

// What to compose. The gutter starts the block titles, swatch rows, selected rows and live rows;
// its length in characters counts in the width tests of the swatches and live blocks.
struct FrameOpts {
  std::string head;          // drawn after the wordmark
  std::string subhead;       // in palette-8 beside the head, only when it fits; may be empty
  std::string status;        // a row below the hints, when hints are on and it is not empty
  std::string gutter;        // prefix of block titles, swatch, selected and live rows
  std::size_t selected = 0;  // slot index; above 21 marks no swatch
  std::size_t undo_depth = 0;
  std::size_t width = 0;
  std::size_t height = 0;
  bool hints = false;  // the editor's key hints (and the status) at the foot
  BannerMode banner = BannerMode::Off;
};

// A click target: columns `x0` to `x1` (both included) of row `row` select `slot`.
struct Hit {
  std::size_t row;
  std::size_t x0;
  std::size_t x1;
  std::size_t slot;
  bool operator==(const Hit&) const = default;
};

// A named block of rows: "header", "selected", "palette", "interface", "examples", "diff",
// "sample", "hints", "status". Blank separator rows belong to the block above them.
struct Section {
  std::string name;
  std::size_t first;
  std::size_t count;
  bool operator==(const Section&) const = default;
};

// The composed screen: at most `height` rows, each `width` columns on the theme background
// (except the lone too-small row), a hit per visible swatch, the blocks in screen order.
struct FrameOut {
  CellRows rows;
  std::vector<Hit> hits;
  std::vector<Section> sections;
};

// The interface switches that shape the header, as the environment holds them.
struct Switches {
  std::optional<std::string_view> top;      // TINTRA_TOP: "0" gives the one-row header
  std::optional<std::string_view> top_new;  // TINTRA_TOP_NEW: "0" gives the older top panel
};

// The editor's eleven key hints in display order, the undo hint showing `undo_depth`.
std::vector<chrome::Hint> editor_hints(std::size_t undo_depth);

// The stacked editor screen for `opts` in the theme's colours.
FrameOut frame(const FrameOpts& opts, const core::Slots& slots, const Switches& switches);

}  // namespace tintra::render::frame
