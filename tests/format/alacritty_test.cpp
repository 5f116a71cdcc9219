#include "format/alacritty.hpp"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "format/format.hpp"
#include "support/tempdir.hpp"
#include "support/toml_check.hpp"

namespace tintra::format::alacritty {
namespace {

core::Slots slots_with(std::initializer_list<std::pair<std::string_view, std::string>> values) {
  auto slots = core::Slots::grey();
  for (const auto& [name, value] : values)
    slots.set(name, value);
  return slots;
}

// A distinct colour per slot.
std::string fmt_colour(std::size_t index) {
  return "#0000" + std::to_string(10 + index);
}

base::Missing every_slot() {
  base::Missing all;
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i) {
    all.emplace_back(std::string(core::SLOT_NAMES[i]), fmt_colour(i));
  }
  return all;
}

TEST(Alacritty, MatchHeader) {
  struct Case {
    std::string line;
    std::optional<std::string> name;
  } cases[] = {
      {"[colors.primary]", "colors.primary"},
      {"  [ colors.primary ] # dark", "colors.primary"},
      {"[\"colors.primary\"]", "colors.primary"},
      {"[[x]]", "[x"},
      {"[]", std::nullopt},
      {"[colors", std::nullopt},
      {"[", std::nullopt},
      {"x = [1]", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(match_header(c.line), c.name) << c.line;
}

TEST(Alacritty, ReadText) {
  struct Case {
    std::string text;
    core::SlotMap read;
  } cases[] = {
      {"[colors.primary]\nbackground = \"#1D1F21\"\n", {{"background", "#1d1f21"}}},
      {"[colors.primary]\nbackground = '#1d1f21'\n", {{"background", "#1d1f21"}}},
      {"[colors.primary]\nbackground = #1d1f21\n", {{"background", "#1d1f21"}}},
      {"[colors.primary]\nbackground = \"1d1f21\"\n", {}},
      {"[colors.primary]\nbackground = \"1d1f21\" # dark\n", {{"background", "#1d1f21"}}},
      {"[colors]\nprimary.background = \"#111111\"\n", {{"background", "#111111"}}},
      {"[colors]\nprimary = { background = \"#111111\", foreground = '#222222' }\n",
       {{"background", "#111111"}, {"foreground", "#222222"}}},
      {"colors = { primary = { background = \"#111111\" } }\n", {}},
      {"colors.primary.background = \"#111111\"\n[x]\n", {{"background", "#111111"}}},
      {"primary = { background = \"#111111\" }\n", {}},
      {"[colors.normal]\nred = \"#111111\"\n\"9\" = \"#222222\"\n15 = \"#333333\"\n",
       {{"palette-1", "#111111"}, {"palette-9", "#222222"}, {"palette-15", "#333333"}}},
      {"[colors.normal]\n08 = \"#111111\"\n16 = \"#111111\"\nRed = \"#111111\"\n", {}},
      {"[colors.bright]\nblack = \"#111111\"\nwhite = \"#222222\"\n8 = \"#333333\"\n",
       {{"palette-8", "#111111"}, {"palette-15", "#222222"}}},
      {"[colors.selection]\ntext = \"#111111\"\n", {{"selection-foreground", "#111111"}}},
      {"[colors.selection]\nforeground = \"#111111\"\n", {{"selection-foreground", "#111111"}}},
      {"[colors.cursor]\ncursor = \"#111111\"\ntext = \"#222222\"\n",
       {{"cursor-color", "#111111"}, {"cursor-text", "#222222"}}},
      {"[colors.primary]\n# background = \"#111111\"\n", {}},
      {"[colors.primary]\nbackground = \"#111111\"\nbackground = \"#222222\"\n",
       {{"background", "#222222"}}},
      {"[Colors.primary]\nbackground = \"#111111\"\n", {}},
      {"[[colors.primary]]\nbackground = \"#111111\"\n", {}},
      {"[ colors.primary ] # x\nbackground = \"#111111\"\n", {{"background", "#111111"}}},
      {"colors:\n  primary:\n    background: '#1d1f21'\n", {}},
      {"[colors.primary]\nbackground = \"#111111\r\n", {}},  // unclosed quote
      // Alacritty's other spelling, in either kind of string; exactly "0x" and six digits.
      {"[colors.primary]\nbackground = \"0x1D1F21\"\nforeground = '0x2a2b2c'\n",
       {{"background", "#1d1f21"}, {"foreground", "#2a2b2c"}}},
      {"[colors]\nprimary = { background = '0x111111', foreground = \"0x222222\" }\n",
       {{"background", "#111111"}, {"foreground", "#222222"}}},
      {"[colors.primary]\nbackground = 0x1d1f21\nforeground = \"0X1d1f21\"\n", {}},
      {"[colors.primary]\nbackground = \" 0x1d1f21\"\nforeground = \"0x1d1f2\"\n", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_text(c.text), c.read) << c.text;
}

TEST(Alacritty, EntriesOfOneLine) {
  const std::vector<std::string_view> lines = {
      "[colors]", "primary = { background = '#111111', foreground = #222222 } # x = \"#3\""};
  const std::vector<Entry> expected = {{"background", 1, 25, 34, true},
                                       {"foreground", 1, 49, 56, false}};
  EXPECT_EQ(toml_entries(lines), expected);
}

TEST(Alacritty, WriteText) {
  const auto slots = slots_with({{"background", "#aabbcc"},
                                 {"foreground", "#ddeeff"},
                                 {"palette-9", "#090909"},
                                 {"selection-foreground", "#0f0f0f"}});
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"[colors.primary]\nbackground = \"#1D1F21\"\n",
       "[colors.primary]\nbackground = \"#aabbcc\"\n"},
      {"[colors.primary]\nbackground = '#1d1f21'\n",
       "[colors.primary]\nbackground = \"#aabbcc\"\n"},
      {"[colors.primary]\nbackground = #1d1f21\n", "[colors.primary]\nbackground = #aabbcc\n"},
      {"[colors.primary]\nbackground = \"1d1f21\" # dark\n",
       "[colors.primary]\nbackground = \"#aabbcc\" # dark\n"},
      {"[colors]\nprimary = { background = '#111111', foreground = \"#222\" , x = 1 } # \n",
       "[colors]\nprimary = { background = \"#aabbcc\", foreground = \"#222\" , x = 1 } # \n"},
      {"[colors]\nprimary = { background = \"#111111\", foreground = \"#222222\" }\n",
       "[colors]\nprimary = { background = \"#aabbcc\", foreground = \"#ddeeff\" }\n"},
      {"[colors.bright]\r\nred = \"#111111\" \xFF\r\n[colors.selection]\r\ntext = \"#1\"\r\n"
       "text = \"#121212\"",
       "[colors.bright]\r\nred = \"#090909\" \xFF\r\n[colors.selection]\r\ntext = \"#1\"\r\n"
       "text = \"#0f0f0f\""},
      {"[colors.primary]\r\nbackground = \"#aabbcc\"",
       "[colors.primary]\r\nbackground = \"#aabbcc\""},
      // A "0x" value keeps its spelling and its quotes.
      {"[colors.primary]\nbackground = \"0x1D1F21\"\nforeground = '0x1d1f21'\n",
       "[colors.primary]\nbackground = \"0xaabbcc\"\nforeground = '0xddeeff'\n"},
      {"[colors]\nprimary = { background = '0x111111', foreground = \"#222222\" }\n",
       "[colors]\nprimary = { background = '0xaabbcc', foreground = \"#ddeeff\" }\n"},
      {"[colors.primary]\nbackground = '0xaabbcc'\n",
       "[colors.primary]\nbackground = '0xaabbcc'\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(write_text(c.text, slots), c.written) << c.text;
}

TEST(Alacritty, InsertText) {
  const base::Missing primary = {{"background", "#111111"}, {"foreground", "#222222"}};
  struct Case {
    const char* name;
    std::string text;
    base::Missing missing;
    std::string expected;
  } cases[] = {
      {"empty text",
       "",
       {{"palette-0", "#000000"}, {"background", "#111111"}},
       "[colors.normal]\nblack = \"#000000\"\n\n[colors.primary]\nbackground = \"#111111\"\n"},
      {"bright, selection text and unknown names",
       "",
       {{"palette-9", "#090909"}, {"selection-foreground", "#0f0f0f"}, {"palette-16", "#1"}},
       "[colors.bright]\nred = \"#090909\"\n\n[colors.selection]\ntext = \"#0f0f0f\"\n"},
      {"nothing to insert", "a = 1", {{"nope", "#1"}}, "a = 1"},
      {"end of the block, blank line included",
       "[colors.primary]\nbackground = \"#000000\"\n\n[colors.cursor]\ncursor = \"#000000\"\n",
       {{"foreground", "#222222"}},
       "[colors.primary]\nbackground = \"#000000\"\n\nforeground = \"#222222\"\n[colors.cursor]\n"
       "cursor = \"#000000\"\n"},
      {"appended after a line that is not empty", "a = 1", primary,
       "a = 1\n\n[colors.primary]\nbackground = \"#111111\"\nforeground = \"#222222\"\n"},
      {"appended after an empty line", "a = 1\n\n", primary,
       "a = 1\n\n[colors.primary]\nbackground = \"#111111\"\nforeground = \"#222222\"\n"},
      {"the last of two headers", "[colors.primary]\n[x]\n[colors.primary]\n[y]\n", primary,
       "[colors.primary]\n[x]\n[colors.primary]\nbackground = \"#111111\"\n"
       "foreground = \"#222222\"\n[y]\n"},
      {"header with spaces, last block without line feed", "[ colors.primary ]\r\nz = 1", primary,
       "[ colors.primary ]\r\nz = 1\r\nbackground = \"#111111\"\r\nforeground = \"#222222\"\r\n"},
      {"dotted keys: their table is left out",
       "[colors]\nprimary.background = \"#000000\"\n",
       {{"foreground", "#222222"}, {"cursor-text", "#333333"}},
       "[colors]\nprimary.background = \"#000000\"\n\n[colors.cursor]\ntext = \"#333333\"\n"},
      {"inline tables: their tables are left out",
       "colors.primary = { background = \"#000000\" }\n[x]\ncolors = 1\n",
       {{"foreground", "#222222"}},
       "colors.primary = { background = \"#000000\" }\n[x]\ncolors = 1\n"},
      {"inline table above the table",
       "colors = { }\n",
       {{"cursor-text", "#333333"}},
       "colors = { }\n"},
      {"header in another spelling", "[colors.\"primary\"]\n", primary, "[colors.\"primary\"]\n"},
      {"a key already in the block is not repeated",
       "[colors.normal]\nred = \"0xff0000\"\n'green'.x = 1\n",
       {{"palette-0", "#000000"}, {"palette-1", "#010101"}, {"palette-2", "#020202"}},
       "[colors.normal]\nred = \"0xff0000\"\n'green'.x = 1\nblack = \"#000000\"\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(insert_text(c.text, c.missing), c.expected) << c.name;
}

TEST(Alacritty, InsertedKeysReadBack) {
  const auto all = every_slot();
  const auto text = insert_text("", all);
  core::SlotMap expected(all.begin(), all.end());
  EXPECT_EQ(read_text(text), expected);
  EXPECT_EQ(insert_text(text, all), text);
}

// The texts the inserter and the writer produce must stay TOML that Alacritty can load.
TEST(Alacritty, ProducedTextsAreValidToml) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const auto all = every_slot();
  const auto slots = slots_with({{"background", "#aabbcc"}, {"palette-9", "#090909"}});
  const std::string inputs[] = {
      "",
      "# mine\r\nimport = [\"a.toml\"]",
      "[colors.primary]\nbackground = '#000000'\n\n[colors.normal]\nred = \"0xff0000\"\n"
      "[colors.cursor]\n",
      "[colors]\nprimary.background = \"#000000\"\nnormal = { red = \"#010101\" }\n",
      "colors.bright.red = \"#010101\"\n[window]\nopacity = 0.9\n",
      "[ colors.selection ]\ntext = \"#111111\" # x = '#222222'\n[colors.bright]\n",
  };
  testing::TempDir dir;
  const auto path = dir / "alacritty.toml";
  for (const auto& input : inputs) {
    for (const auto& produced : {insert_text(input, all), write_text(input, slots),
                                 write_text(insert_text(input, all), slots)}) {
      {
        std::ofstream out(path, std::ios::binary);
        out << produced;
      }
      const std::string command =
          "python3 -c 'import tomllib,sys; tomllib.loads(sys.stdin.read())' < '" + path.string() +
          "' 2>/dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0) << produced;
    }
  }
}

// Colours spelt "0x…", the way many configurations write them, are read, pushed in that spelling
// and completed: tomllib reads the pushed colours where the old ones stood, and the rest unchanged.
TEST(Alacritty, ColoursSpeltWith0xArePushedAsTomlReadsThem) {
  struct Case {
    std::string text;
    std::size_t read;
    // A table set through dotted keys takes no inserted keys: here the selection's.
    std::size_t completed;
  } cases[] = {
      {"[colors.primary]\nbackground = '0x1d1f21'\nforeground = \"0xC5C8C6\"\n\n"
       "[colors.normal]\nblack = \"0x1d1f21\"\nred = '0xcc6666'\n\n[colors.bright]\n"
       "white = \"0xffffff\"\n",
       5, 22},
      {"[colors]\ncursor = { text = '0x000000', cursor = \"0xffffff\" }\n"
       "selection.background = \"0x444444\" # and a comment\n",
       3, 21},
  };
  core::Slots pushed = core::Slots::grey();
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i)
    pushed.set(core::SLOT_NAMES[i], "#a0a0" + std::to_string(10 + i));
  const bool python = testing::have_tomllib();
  for (const Case& c : cases) {
    EXPECT_EQ(read_text(c.text).size(), c.read) << c.text;
    const std::string written = write_text(c.text, pushed);
    EXPECT_EQ(written.find('#'), c.text.find('#')) << written;  // no "#" spelling is brought in
    const std::string completed = format::insert_missing("alacritty", written, pushed);
    EXPECT_EQ(read_text(completed).size(), c.completed) << completed;
    for (const std::string& text : {written, completed}) {
      for (const auto& [slot, colour] : read_text(text))
        EXPECT_EQ(colour, pushed[core::index_of(slot)]) << text << ": " << slot;
      if (python) {
        EXPECT_EQ(testing::toml_difference(c.text, text, testing::colour_paths(pushed)), "")
            << text;
      }
    }
  }
}

// Text inside strings and comments is never an entry and never changes: a push into valid TOML
// leaves valid TOML whose colour entries hold the pushed colours and every other entry as it was.
TEST(Alacritty, StringsAndCommentsAreNoEntries) {
  struct Case {
    const char* name;
    std::string text;
    core::SlotMap read;
  } cases[] = {
      {"a comment holding a quote and a value",
       "[colors.bright]\n# k =\"blue='#9fa9ff'\nred = \"#111111\"\n",
       {{"palette-9", "#111111"}}},
      {"a multi-line literal string ending in a quote",
       "[colors.primary]\nbackground = '#101010'\nnote = '''\nforeground = '#abcdef'''\n",
       {{"background", "#101010"}}},
      {"a multi-line basic string holding a header and entries",
       "[colors.primary]\nnote = \"\"\"\nforeground = \"#abcdef\"\n[colors.cursor]\ncursor = "
       "\"#123456\"\n\"\"\"\nbackground = \"#101010\"\n",
       {{"background", "#101010"}}},
      {"escaped quotes in a basic string",
       "[colors.primary]\nnote = \"say \\\"background = '#101010'\\\"\"\nforeground = "
       "\"#202020\"\n",
       {{"foreground", "#202020"}}},
      {"a literal string and a comment holding entries",
       "[colors.primary]\nnote = 'x # background = \"#101010\"'\nbackground = \"#202020\" # "
       "foreground = \"#303030\"\n",
       {{"background", "#202020"}}},
      {"an escaped quote and a line-ending backslash in a multi-line basic string",
       "[colors.normal]\ntext = \"\"\"a \\\"\"\"\nred = \"#111111\" \\\n\"\"\"\nblue = "
       "\"#222222\"\n",
       {{"palette-4", "#222222"}}},
      {"quotes next to a multi-line literal string's close",
       "[colors.primary]\nnote = '''quote: ''''\nbackground = '#101010'\n",
       {{"background", "#101010"}}},
      {"an array spread over lines holding a header in a string",
       "[colors.primary]\nlist = [\n  \"\"\"\n[colors.cursor]\n\"\"\",\n  "
       "'#101010',\n]\nbackground = "
       "\"#202020\"\n",
       {{"background", "#202020"}}},
      {"empty strings",
       "[colors.primary]\nempty = \"\"\nbackground = \"#101010\"\nx = ''\nforeground = '#202020'\n",
       {{"background", "#101010"}, {"foreground", "#202020"}}},
      {"quotes in comments",
       "[colors.primary] # it's \"here\nbackground = \"#101010\" # don't\n",
       {{"background", "#101010"}}},
      {"an inline table with a string holding a pair",
       "[colors]\nprimary = { note = \"a = '#101010'\", background = \"#202020\" }\n",
       {{"background", "#202020"}}},
      {"a one-line multi-line string as the value",
       "[colors.primary]\nbackground = \"\"\"#101010\"\"\"\nforeground = '''#202020'''\n",
       {{"background", "#101010"}, {"foreground", "#202020"}}},
      {"a header-like line inside a multi-line literal string",
       "x = '''\n[colors.primary]\nbackground = \"#101010\"\n'''\n",
       {}},
  };
  core::Slots pushed = core::Slots::grey();
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i)
    pushed.set(core::SLOT_NAMES[i], "#a0a0" + std::to_string(10 + i));
  const bool python = testing::have_tomllib();
  for (const auto& c : cases) {
    EXPECT_EQ(read_text(c.text), c.read) << c.name;
    const std::string written = write_text(c.text, pushed);
    const std::string completed = format::insert_missing("alacritty", written, pushed);
    for (const auto& [slot, colour] : read_text(written))
      EXPECT_EQ(colour, pushed[core::index_of(slot)]) << c.name << ": " << slot;
    if (!python) continue;
    EXPECT_EQ(testing::toml_difference(c.text, written, testing::colour_paths(pushed)), "")
        << c.name << "\n"
        << written;
    EXPECT_EQ(testing::toml_difference(c.text, completed, testing::colour_paths(pushed)), "")
        << c.name << "\n"
        << completed;
  }
}

// The import arrays a TOML reader sees, and nothing else: each case is also read by tomllib, which
// must find the same strings (a case it rejects is no TOML, where nothing is promised but that an
// array left open is not followed).
TEST(Alacritty, ImportStringsAreWhatTomlReads) {
  using Strings = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string text;
    Strings expected;
    bool toml = true;
  } cases[] = {
      {"the older top-level import", "import = [\"x.toml\"]\n", {"x.toml"}},
      {"under a general header",
       "[general]\nimport = [\"a.toml\", 'b.toml']\n",
       {"a.toml", "b.toml"}},
      {"a dotted key",
       "general.import = [\"x.toml\"]\n[window]\nimport = [\"w.toml\"]\n",
       {"x.toml"}},
      {"an import line inside a multi-line string",
       "[general]\nnote = \"\"\"\nimport = [\"other.toml\"]\n\"\"\"\n",
       {}},
      {"an import line inside a multi-line literal string at the top",
       "note = '''\nimport = [\"other.toml\"]'''\n",
       {}},
      {"a header inside a multi-line string hides nothing",
       "[general]\nnote = \"\"\"\n[window]\n\"\"\"\nimport = [\"a.toml\"]\n",
       {"a.toml"}},
      {"an inline table", "general = { import = [\"a.toml\"] }\n", {"a.toml"}},
      {"an inline table with more keys",
       "general = { live_config_reload = true, import = [ \"a.toml\" ] }\n",
       {"a.toml"}},
      {"a quoted key at the top", "\"import\" = [\"a.toml\"]\n", {"a.toml"}},
      {"a quoted key under the header", "[general]\n\"import\" = [\"a.toml\"]\n", {"a.toml"}},
      {"quoted parts of a dotted key",
       "general.\"import\" = [\"a.toml\"]\n'general'.x = 1\n",
       {"a.toml"}},
      {"a quoted header", "[ \"general\" ]\nimport = ['a.toml']\n", {"a.toml"}},
      {"blanks around the dot", "general . import = [\"a.toml\"]\n", {"a.toml"}},
      {"a quoted key holding a dot is one key", "\"general.import\" = [\"a.toml\"]\n", {}},
      {"an array over several lines with comments",
       "[general]\nimport = [\n  \"a.toml\", # first\n  # \"c.toml\",\n  'b.toml',\n]\n",
       {"a.toml", "b.toml"}},
      {"line ends of a Windows file",
       "[general]\r\nimport = [\r\n  \"a.toml\"\r\n]\r\n",
       {"a.toml"}},
      {"literal strings keep backslashes", "import = ['a\\b.toml']\n", {"a\\b.toml"}},
      {"basic strings decode escapes",
       "import = [\"a\\\\b.toml\", \"q\\\"q.toml\", \"\\u00e9.toml\", \"t\\tt\"]\n",
       {"a\\b.toml", "q\"q.toml", "\xc3\xa9.toml", "t\tt"}},
      {"multi-line strings as elements",
       "import = [\"\"\"\na.toml\"\"\", '''\nb.toml''', \"\"\"c\\\n   .toml\"\"\"]\n",
       {"a.toml", "b.toml", "c.toml"}},
      {"a commented-out import",
       "# import = [\"x.toml\"]\n[general]\n#import = [\"y.toml\"]\n",
       {}},
      {"a hash inside a string", "import = [\"a#b.toml\"] # note\n", {"a#b.toml"}},
      {"a string value that reads like an import", "title = 'import = [\"x.toml\"]'\n", {}},
      {"a sub-table", "[general.sub]\nimport = [\"x.toml\"]\n", {}},
      {"another table's inline table", "window = { import = [\"x.toml\"] }\n", {}},
      {"an array of tables named general", "[[general]]\nimport = [\"x.toml\"]\n", {}},
      {"an array of tables after the header", "[general]\n[[hints]]\nimport = [\"x.toml\"]\n", {}},
      {"a string, not an array", "[general]\nimport = \"x.toml\"\n", {}},
      {"only the array's own strings",
       "[general]\nimport = [\"a.toml\", [\"b.toml\"], 3]\n",
       {"a.toml"}},
      {"an empty array", "import = []\n", {}},
      {"values of other kinds before it",
       "[general]\nwhen = 1979-05-27 07:32:00Z\nratio = 1.5\nlist = [ { a = 1 }, [2] ]\n"
       "note = '''a'''''\nimport = [\"a.toml\"]\n",
       {"a.toml"}},
      {"both forms, in order of position",
       "import = [\"a.toml\"]\n[general]\nimport = [\"b.toml\"]\n",
       {"a.toml", "b.toml"}},
      {"an array left open", "[general]\nimport = [\n\"x.toml\",\n[window]\n", {}, false},
  };
  const bool python = testing::have_tomllib();
  for (const auto& c : cases) {
    EXPECT_EQ(import_strings(c.text), c.expected) << c.name;
    if (!python) continue;
    const auto seen = testing::toml_import_strings(c.text);
    EXPECT_EQ(seen.has_value(), c.toml) << c.name;
    if (seen && c.toml) {
      EXPECT_EQ(*seen, c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace tintra::format::alacritty
