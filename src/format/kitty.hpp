#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/slots.hpp"
#include "format/base.hpp"

// kitty's colour lines: "color<N>", "background", "foreground", "cursor" and the two selection
// keys, each followed by an optional "=" and a colour. kitty has no key for cursor-text.
namespace tintra::format::kitty {

// kitty reads a byte order mark that opens a file as the first character of its first line, which
// is then no option: every reader of kitty's lines (colours and includes alike) takes them so.
inline constexpr base::Bom BOM_READING = base::Bom::first_line;

// The slot a kitty colour line sets, and where its value sits in the line.
std::optional<base::LineMatch> match_line(std::string_view line);

// Every colour the text sets; a later line wins.
core::SlotMap read_text(std::string_view text);

// The text with each colour line's value replaced; unchanged text comes back byte for byte.
std::string write_text(std::string_view text, const core::Slots& slots);

// The same for the slots `values` names only; every other line keeps its bytes.
std::string write_some(std::string_view text, const core::SlotMap& values);

// The text with a "<key> <value>" line for each missing slot after its last colour line (or at
// its end); cursor-text gets no line.
std::string insert_text(std::string_view text, const base::Missing& missing);

}  // namespace tintra::format::kitty
