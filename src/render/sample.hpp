#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "render/cell.hpp"

// A short built-in program, coloured with the theme's palette as a terminal editor would.
namespace tintra::render::sample {

// The program text: nine lines, each ending in a line break.
inline constexpr std::string_view CODE =
    "// live preview - edits show here without reloading\n"
    "const tintra = \"terminal theme editor\";\n"
    "const std = @import(\"std\");\n"
    "\n"
    "pub fn main() !void {\n"
    "    var count: u32 = 42;   // your palette\n"
    "    if (count > 0xFF) {\n"
    "        std.debug.print(\"{d} colours\\n\", .{count});\n"
    "    }\n";

// The token classes of the sample's tokenizer.
enum class Tok {
  Comment,
  Keyword,
  KeywordType,
  NameBuiltin,
  String,
  StringEscape,
  Number,
  Operator,
  Punctuation,
  Identifier,
  Whitespace,
};

struct Token {
  Tok kind;
  std::string text;
  bool operator==(const Token&) const = default;
};

// A piece of text and the slot it is drawn in.
struct Run {
  std::string_view slot;
  std::string text;
  bool operator==(const Run&) const = default;
};

// The tokens of a text in order; their texts joined give the text back.
std::vector<Token> tokenize(std::string_view text);

// The runs of the code sample in text order; tokens with empty text are dropped.
std::vector<Run> sample_runs();

// Whether the identifier at `at` is called: "(" comes next and the word before is not "fn".
bool call_position(const std::vector<Token>& tokens, std::size_t at);

// The slot of a class name ("Keyword.Type", "String.Escape", ...); palette-12 for a call.
std::string_view slot_for(std::string_view class_name, bool call);

// Ten rows: one per line of the sample and a last empty row, on the default background.
CellRows sample_lines(const core::Slots& slots);

// The row cut to `width` columns, its trailing uncoloured blanks dropped, laid on the theme
// background and filled out to the width in the colour of its last coloured cell.
CellRow pad_code_row(CellRow row, const core::Slots& slots, std::size_t width);

}  // namespace tintra::render::sample
