#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/slots.hpp"
#include "format/base.hpp"

// Ghostty's colour lines (configurations and theme files alike): "palette = N=<colour>" and
// "<slot name> = <colour>" for the six named slots, the value also wholly in double quotes as
// Ghostty reads it (`background = "#2b2d3a"`); a rewrite keeps the quotes.
namespace tintra::format::ghostty {

// The slot a Ghostty colour line sets, and where its value sits in the line.
std::optional<base::LineMatch> match_line(std::string_view line);

// Every colour the text sets; a later line wins.
core::SlotMap read_text(std::string_view text);

// The colours of `read_text` that speak for Ghostty when the format of a file is guessed. No
// Ghostty line is a TOML table header, and a quoted value under one is how Alacritty writes its
// colours: from the first header on, only values without quotes are taken.
core::SlotMap read_unlike_toml(std::string_view text);

// The text with each colour line's value replaced; unchanged text comes back byte for byte.
std::string write_text(std::string_view text, const core::Slots& slots);

// The same for the slots `values` names only; every other line keeps its bytes.
std::string write_some(std::string_view text, const core::SlotMap& values);

// The text with a line for each missing slot after its last colour line (or at its end).
std::string insert_text(std::string_view text, const base::Missing& missing);

}  // namespace tintra::format::ghostty
