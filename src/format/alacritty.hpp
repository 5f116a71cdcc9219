#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "format/base.hpp"

// Alacritty's colour entries. The configuration is TOML, read by a line scanner that follows
// table headers and inline tables; colour values are recognised by their "#". The scanner knows
// TOML's strings (basic with escapes, literal, and both multi-line forms) and comments: text
// inside them is never taken for an entry, a header or a place to insert, and never changes.
namespace tintra::format::alacritty {

// One colour entry: its slot, its line, the span of its value (quotes included) and whether the
// value is quoted.
struct Entry {
  std::string slot;
  std::size_t line;
  std::size_t start;
  std::size_t end;
  bool quoted;
  bool operator==(const Entry&) const = default;
};

// Every colour entry of the lines, in line order and, within a line, in order of position.
std::vector<Entry> toml_entries(std::span<const std::string_view> lines);

// The slot a full key path names ("colors.primary.background", "colors.bright.red", ...),
// matched exactly and case-sensitively.
std::optional<std::string_view> lookup_path(std::string_view path);

// The text without its leading and trailing quotes, single or double, any number of them.
std::string_view toml_key(std::string_view text);

// The table a header line opens: the text between "[" and the next "]", trimmed and unquoted.
std::optional<std::string> match_header(std::string_view line);

// Every colour the text sets; a later entry for a slot wins.
core::SlotMap read_text(std::string_view text);

// The text with each entry's value replaced, quoted values in double quotes, bare ones bare;
// every other byte is kept.
std::string write_text(std::string_view text, const core::Slots& slots);

// The same for the slots `values` names only; every other entry keeps its bytes.
std::string write_some(std::string_view text, const core::SlotMap& values);

// The strings of the import arrays Alacritty reads, in order of position, as a TOML reader gives
// them: the array of `general.import`, however its key and table are written (a header, a dotted
// or quoted key, an inline table), and the older top-level `import`. Only the arrays' own string
// elements count; nothing inside another string or a comment does, and an array still open at
// the end of the text is dropped.
std::vector<std::string> import_strings(std::string_view text);

// The text with a `key = "value"` line for each missing slot at the end of its table's block,
// or in a new table appended to the text. A slot is left out when its key already stands in that
// block, or when the text defines its table through dotted keys or an inline table, since either
// would make the TOML invalid.
std::string insert_text(std::string_view text, const base::Missing& missing);

}  // namespace tintra::format::alacritty
