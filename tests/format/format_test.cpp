#include "format/format.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.hpp"

namespace tintra::format {
namespace {

core::Slots distinct_slots() {
  auto slots = core::Slots::grey();
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i) {
    slots[i] = "#0000" + std::to_string(10 + i);
  }
  return slots;
}

TEST(Format, Table) {
  ASSERT_EQ(FORMATS.size(), FORMAT_NAMES.size());
  for (std::size_t i = 0; i < FORMATS.size(); ++i) {
    EXPECT_EQ(FORMATS[i].name, FORMAT_NAMES[i]);
    EXPECT_EQ(&by_name(FORMAT_NAMES[i]), &FORMATS[i]);
    EXPECT_EQ(FORMATS[i].env_table.empty(), FORMATS[i].name != "kitty");
  }
  EXPECT_EQ(by_name("kitty").env_table[0].variable, "KITTY_CONFIG_DIRECTORY");
  EXPECT_EQ(by_name("ghostty").default_paths.back(),
            "~/Library/Application Support/com.mitchellh.ghostty/config");
  EXPECT_EQ(by_name("alacritty").default_paths.size(), 5u);
  EXPECT_EQ(by_name("kitty").read_text("color1 #ABCDEF"),
            (core::SlotMap{{"palette-1", "#abcdef"}}));
  for (const char* bad : {"Kitty", "kitty ", ""}) {
    try {
      by_name(bad);
      ADD_FAILURE() << bad;
    } catch (const core::InternalError& e) {
      EXPECT_EQ(std::string(e.what()), "tintra-format: unknown format " + core::debug_quote(bad));
    }
  }
}

// Only the lines of the slots named change; a second line of such a slot changes too, and every
// other line, a colour written in capitals included, keeps its bytes.
TEST(Format, WriteSomeChangesOnlyTheSlotsNamed) {
  struct Case {
    std::string_view format;
    std::string text;
    std::string written;
  } cases[] = {
      {"kitty", "background #ABCDEF\ncolor5 #111111\ncolor5 #222222\nforeground #000000\n",
       "background #ABCDEF\ncolor5 #555555\ncolor5 #555555\nforeground #000000\n"},
      {"ghostty", "background = #ABCDEF\npalette = 5=#111111\nforeground = #000000\n",
       "background = #ABCDEF\npalette = 5=#555555\nforeground = #000000\n"},
      {"alacritty",
       "[colors.primary]\nbackground = \"#ABCDEF\"\n[colors.normal]\nmagenta = '#111111'\n",
       "[colors.primary]\nbackground = \"#ABCDEF\"\n[colors.normal]\nmagenta = \"#555555\"\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(by_name(c.format).write_some(c.text, {{"palette-5", "#555555"}}), c.written)
        << c.format;
    EXPECT_EQ(by_name(c.format).write_some(c.text, {}), c.text) << c.format;
  }
}

// A byte order mark before the first line is read as each terminal reads it. Ghostty and Alacritty
// skip it, so it hides no line from the reader, writer or inserter: an Alacritty file that opens
// with a header gets its missing keys in that table, not in a second one. kitty takes it for the
// first character of the first line, which then sets nothing and is never rewritten; inserted
// lines go after it, where kitty reads them. Every rewrite keeps the mark.
TEST(Format, AByteOrderMarkIsReadAsTheTerminalReadsIt) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string_view format;
    std::string text;
    std::string written;
    core::SlotMap read;
  } cases[] = {
      {"kitty", "background #111111\n", "background #111111\n", {}},
      {"ghostty", "background = #111111\n", "background = #000026\n", {{"background", "#111111"}}},
      {"alacritty",
       "[colors.primary]\nbackground = '0x111111'\n",
       "[colors.primary]\nbackground = '0x000026'\n",
       {{"background", "#111111"}}},
  };
  const auto slots = distinct_slots();
  for (const Case& c : cases) {
    const Format& format = by_name(c.format);
    EXPECT_EQ(format.read_text(bom + c.text), c.read) << c.format;
    EXPECT_EQ(format.write_text(bom + c.text, slots), bom + c.written) << c.format;
    const std::string completed = insert_missing(c.format, bom + c.text, slots);
    EXPECT_TRUE(completed.starts_with(bom + c.text)) << completed;
    EXPECT_EQ(format.read_text(completed).size(), c.format == "kitty" ? 21u : 22u) << completed;
    EXPECT_EQ(completed.find(bom, 1), std::string::npos) << completed;
  }
  EXPECT_EQ(insert_missing("alacritty", bom + "[colors.primary]\nbackground = \"#111111\"\n", slots)
                .find("[colors.primary]", bom.size() + 1),
            std::string::npos);
  // A kitty file that holds nothing but the mark is one line: what is inserted follows it.
  EXPECT_EQ(insert_missing("kitty", bom, slots).substr(0, bom.size() + 8), bom + "\ncolor0 ");
}

TEST(Format, FormatWordsAndTheirList) {
  EXPECT_TRUE(is_format_word("kitty"));
  EXPECT_FALSE(is_format_word("Kitty"));
  EXPECT_FALSE(is_format_word(" kitty"));
  EXPECT_EQ(format_list(), "ghostty, kitty, alacritty");
}

TEST(Format, ParseFormatList) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    const char* error;
  } cases[] = {
      {"", {}, nullptr},
      {" , ,", {}, nullptr},
      {"kitty", {"kitty"}, nullptr},
      {" alacritty ,kitty,, alacritty", {"alacritty", "kitty"}, nullptr},
      {"kitty,wezterm,bogus",
       {},
       "unknown format 'wezterm' (choose from ghostty, kitty, alacritty)"},
  };
  for (const auto& c : cases) {
    const auto words = parse_format_list(c.text);
    if (c.error) {
      EXPECT_EQ(words, std::unexpected(std::string(c.error))) << c.text;
    } else {
      EXPECT_EQ(words, c.words) << c.text;
    }
  }
}

TEST(Format, InsertMissing) {
  const auto slots = distinct_slots();
  for (const auto name : FORMAT_NAMES) {
    const auto& format = by_name(name);
    // From nothing, every slot the format can express is written, and reads back as given.
    const auto text = insert_missing(name, "", slots);
    const auto read = format.read_text(text);
    for (std::size_t i = 0; i < core::SLOT_COUNT; ++i) {
      const bool expressible = !(name == "kitty" && core::SLOT_NAMES[i] == "cursor-text");
      const auto found = read.find(core::SLOT_NAMES[i]);
      ASSERT_EQ(found != read.end(), expressible) << name << " " << core::SLOT_NAMES[i];
      if (expressible) {
        EXPECT_EQ(found->second, slots[i]) << name;
      }
    }
    // A complete text comes back unchanged.
    EXPECT_EQ(insert_missing(name, text, core::Slots::grey()), text) << name;
  }
  const std::string ghostty = insert_missing("ghostty", "", slots);
  EXPECT_EQ(std::count(ghostty.begin(), ghostty.end(), '\n'), 22);
  EXPECT_TRUE(ghostty.starts_with("palette = 0=#000010\npalette = 1=#000011\n"));
  EXPECT_TRUE(ghostty.ends_with("selection-foreground = #000031\n"));
  // Only what is missing is added, with the value from the slots.
  EXPECT_EQ(insert_missing("kitty", "color1 #ffffff\n", slots).substr(0, 30),
            "color1 #ffffff\ncolor0 #000010\n");
  EXPECT_THROW(insert_missing("xterm", "", slots), core::InternalError);
}

}  // namespace
}  // namespace tintra::format
