#include "render/sample.hpp"

#include <gtest/gtest.h>

#include "core/text.hpp"
#include "render/layout.hpp"

namespace tintra::render::sample {
namespace {

// Every slot its own colour, so a cell's colour names its slot.
core::Slots distinct() {
  core::Slots slots = core::Slots::grey();
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i)
    slots[i] = core::rgb_to_hex(16, 16, double(i));
  return slots;
}

std::string short_name(std::string_view colour, const core::Slots& slots) {
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i)
    if (slots[i] == colour) {
      const std::string_view name = core::SLOT_NAMES[i];
      return name.starts_with("palette-") ? "p" + std::string(name.substr(8)) : "fg";
    }
  return std::string(colour);
}

// A row as "slot:text" groups of neighbouring cells of one colour, joined with "|".
std::string runs_of(const CellRow& row, const core::Slots& slots) {
  std::string out;
  std::string current;
  for (const Cell& cell : row) {
    EXPECT_EQ(cell.bg, "");
    EXPECT_FALSE(cell.bold);
    const std::string name = short_name(cell.fg.text(), slots);
    if (name != current) {
      if (!out.empty()) out += "|";
      out += name + ":";
      current = name;
    }
    core::text::append_utf8(out, cell.ch);
  }
  return out;
}

TEST(Sample, RowsColourEveryToken) {
  const core::Slots slots = distinct();
  const std::vector<std::string> expected = {
      "p8:// live preview - edits show here without reloading",
      "p5:const|fg: tintra |p5:=|fg: |p2:\"terminal theme editor\"|fg:;",
      "p5:const|fg: std |p5:=|fg: |p14:@import|fg:(|p2:\"std\"|fg:);",
      "",
      "p5:pub|fg: |p5:fn|fg: main() |p5:!|p6:void|fg: {",
      "fg:    |p5:var|fg: count|p5::|fg: |p6:u32|fg: |p5:=|fg: |p3:42|fg:;   |p8:// your palette",
      "fg:    |p5:if|fg: (count |p5:>|fg: |p3:0xFF|fg:) {",
      "fg:        std.debug.|p12:print|fg:(|p2:\"{d} colours|p11:\\n|p2:\"|fg:, .{count});",
      "fg:    }",
      "",
  };
  const CellRows rows = sample_lines(slots);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(runs_of(rows[i], slots), expected[i]) << "row " << i + 1;
}

TEST(Sample, RunsCoverTheWholeText) {
  std::string joined;
  for (const sample::Run& run : sample_runs()) {
    EXPECT_FALSE(run.text.empty());
    joined += run.text;
  }
  EXPECT_EQ(joined, CODE);
}

TEST(Sample, GreySlotsFallBack) {
  core::Slots slots = distinct();
  slots.set("foreground", "#808080");
  CellRows rows = sample_lines(slots);
  EXPECT_EQ(rows[1][5].fg, "#ededfe");  // the space after "const"
  EXPECT_EQ(rows[1][0].fg, slots[5]);   // "const" keeps palette-5
  EXPECT_EQ(rows[0][0].fg, slots[8]);
  slots = distinct();
  slots.set("palette-8", "#808080");
  rows = sample_lines(slots);
  EXPECT_EQ(rows[0][0].fg, slots[17]);
  EXPECT_EQ(rows[5].back().fg, slots[17]);
}

TEST(Sample, TokenizerEdges) {
  using T = Tok;
  struct Case {
    std::string text;
    std::vector<Token> tokens;
  } cases[] = {
      {"\"ab\\", {{T::String, "\""}, {T::String, "ab\\"}}},
      {"\"a\\tb\"",
       {{T::String, "\""},
        {T::String, "a"},
        {T::StringEscape, "\\t"},
        {T::String, "b"},
        {T::String, "\""}}},
      {"\"\"", {{T::String, "\""}, {T::String, "\""}}},
      {"// c", {{T::Comment, "// c"}}},
      {"a/b", {{T::Identifier, "a"}, {T::Operator, "/"}, {T::Identifier, "b"}}},
      {"@ @x_1", {{T::NameBuiltin, "@"}, {T::Whitespace, " "}, {T::NameBuiltin, "@x_1"}}},
      {"0x 0xfG 12a",
       {{T::Number, "0x"},
        {T::Whitespace, " "},
        {T::Number, "0xf"},
        {T::Identifier, "G"},
        {T::Whitespace, " "},
        {T::Number, "12"},
        {T::Identifier, "a"}}},
      {"fn void _x \xC3\xB1"
       "a1",
       {{T::Keyword, "fn"},
        {T::Whitespace, " "},
        {T::KeywordType, "void"},
        {T::Whitespace, " "},
        {T::Identifier, "_x"},
        {T::Whitespace, " "},
        {T::Identifier,
         "\xC3\xB1"
         "a1"}}},
      {" \t\n\n \xC2\xA0x",
       {{T::Whitespace, " \t\n"},
        {T::Whitespace, "\n"},
        {T::Whitespace, " \xC2\xA0"},
        {T::Identifier, "x"}}},
      {"a<=b.",
       {{T::Identifier, "a"},
        {T::Operator, "<"},
        {T::Operator, "="},
        {T::Identifier, "b"},
        {T::Punctuation, "."}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tokenize(c.text), c.tokens) << c.text;
}

TEST(Sample, CallDetection) {
  using T = Tok;
  struct Case {
    std::string name;
    std::vector<Token> tokens;
    std::size_t at;
    bool call;
  } cases[] = {
      {"direct", {{T::Identifier, "print"}, {T::Punctuation, "("}}, 0, true},
      {"after blanks",
       {{T::Identifier, "f"}, {T::Whitespace, " \n"}, {T::Whitespace, ""}, {T::Punctuation, "("}},
       0,
       true},
      {"nothing after", {{T::Identifier, "f"}, {T::Whitespace, " "}}, 0, false},
      {"other token", {{T::Identifier, "f"}, {T::Punctuation, "["}}, 0, false},
      {"two characters", {{T::Identifier, "f"}, {T::Punctuation, "(("}}, 0, false},
      {"not an identifier", {{T::Keyword, "if"}, {T::Punctuation, "("}}, 0, false},
      {"definition",
       {{T::Keyword, "fn"}, {T::Whitespace, " "}, {T::Identifier, "main"}, {T::Punctuation, "("}},
       2,
       false},
      {"after fnx",
       {{T::Identifier, "fnx"},
        {T::Whitespace, " "},
        {T::Identifier, "main"},
        {T::Punctuation, "("}},
       2,
       true},
      {"after a dot",
       {{T::Punctuation, "."}, {T::Identifier, "print"}, {T::Punctuation, "("}},
       1,
       true},
      {"past the end", {{T::Identifier, "f"}}, 3, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call_position(c.tokens, c.at), c.call) << c.name;
}

TEST(Sample, SlotForClassNames) {
  struct Case {
    std::string name;
    bool call;
    std::string slot;
  } cases[] = {
      {"Comment", false, "palette-8"},       {"Keyword.Type", false, "palette-6"},
      {"Keyword", false, "palette-5"},       {"Keyword.Other", false, "palette-5"},
      {"Keyword.", false, "palette-5"},      {"KeywordX", false, "foreground"},
      {"Name.Builtin", false, "palette-14"}, {"String.Escape", false, "palette-11"},
      {"String", false, "palette-2"},        {"String.Double", false, "palette-2"},
      {"Number", false, "palette-3"},        {"Number.Hex", false, "foreground"},
      {"Operator", false, "palette-5"},      {"Punctuation", false, "foreground"},
      {"Text", false, "foreground"},         {"Comment", true, "palette-12"},
      {"Name.Call", true, "palette-12"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(slot_for(c.name, c.call), c.slot) << c.name;
}

TEST(Sample, PadCodeRowFitsTheWidth) {
  core::Slots slots = core::Slots::grey();
  slots.set("background", "#000011");
  const CellRow empty = pad_code_row({}, slots, 5);
  EXPECT_EQ(empty, CellRow(5, Cell(U' ', "", "#000011")));

  CellRow row = painted("ab", "#aa0000", "");
  append(row, painted("c", "#00bb00", "#123456"));
  EXPECT_EQ(pad_code_row(row, slots, 2), painted("ab", "#aa0000", "#000011"));

  CellRow wide = pad_code_row(row, slots, 8);
  ASSERT_EQ(wide.size(), 8u);
  EXPECT_EQ(wide[2], Cell(U'c', "#00bb00", "#123456"));
  for (std::size_t i = 3; i < 8; ++i)
    EXPECT_EQ(wide[i], Cell(U' ', "#00bb00", "#000011")) << i;

  // Uncoloured trailing blanks go; the filler takes the last coloured cell's foreground.
  CellRow trailing = painted("x ", "#aa0000", "");
  append(trailing, plain("  "));
  const CellRow fitted = pad_code_row(trailing, slots, 4);
  EXPECT_EQ(fitted[1], Cell(U' ', "#aa0000", "#000011"));
  EXPECT_EQ(fitted[3], Cell(U' ', "#aa0000", "#000011"));
}

}  // namespace
}  // namespace tintra::render::sample
