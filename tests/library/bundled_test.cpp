#include "library/bundled.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/themes/file.hpp"
#include "library/themes/ramp.hpp"
#include "support/library_home.hpp"

namespace tintra::library::bundled {
namespace {

// The colours of the built-in themes and of the seed ramp, slot by slot.
struct Row {
  const char* slot;
  const char* light;
  const char* dark;
  const char* night;
  const char* ramp;
};
constexpr Row ROWS[] = {
    {"palette-0", "#1a1a1e", "#101014", "#0a0a13", "#101014"},
    {"palette-1", "#a83232", "#a83232", "#ff3c7f", "#a83232"},
    {"palette-2", "#3f7a3f", "#3f7a3f", "#4ff0b4", "#3f7a3f"},
    {"palette-3", "#8a6a1a", "#a88a3f", "#fff75e", "#a88a3f"},
    {"palette-4", "#3f6a8a", "#3f6a8a", "#00a4ff", "#3f6a8a"},
    {"palette-5", "#8a3f6a", "#8a3f6a", "#ed8cff", "#8a3f6a"},
    {"palette-6", "#3f8a8a", "#3f8a8a", "#00f5e6", "#3f8a8a"},
    {"palette-7", "#d0d0d8", "#b0b0b8", "#dee2ff", "#b0b0b8"},
    {"palette-8", "#808088", "#505058", "#5b5b82", "#d0d0d8"},
    {"palette-9", "#c04a4a", "#e06c6c", "#ff8bb0", "#e06c6c"},
    {"palette-10", "#5a9a5a", "#6cc06c", "#64ffd9", "#6cc06c"},
    {"palette-11", "#b0903a", "#e0c06c", "#f4fa97", "#e0c06c"},
    {"palette-12", "#5a8aba", "#6c9ce0", "#57adff", "#6c9ce0"},
    {"palette-13", "#a85a8a", "#e06c9c", "#ffacff", "#e06c9c"},
    {"palette-14", "#5aaaaa", "#6cc0c0", "#79ffff", "#6cc0c0"},
    {"palette-15", "#fafafa", "#f0f0f8", "#f5faff", "#f0f0f8"},
    {"background", "#fafafa", "#101014", "#050a10", "#101014"},
    {"foreground", "#1a1a1e", "#e6e6ea", "#f0f0f0", "#e6e6ea"},
    {"cursor-color", "#1a1a1e", "#e6e6ea", "#cce4ff", "#e6e6ea"},
    {"cursor-text", "#fafafa", "#101014", "#0f0f1a", "#101014"},
    {"selection-background", "#d0d0d8", "#2a2a34", "#5b5b82", "#2a2a34"},
    {"selection-foreground", "#1a1a1e", "#e6e6ea", "#64ffd9", "#e6e6ea"},
};

core::SlotMap column(const char* Row::*colour) {
  core::SlotMap out;
  for (const Row& row : ROWS)
    out.emplace(row.slot, row.*colour);
  return out;
}

TEST(Bundled, ListAndColours) {
  EXPECT_EQ(list(), (std::vector<std::string>{"plain-light", "plain-dark", "nightspice"}));
  struct Case {
    const char* name;
    const char* Row::*colour;
    std::size_t bytes;
  } cases[] = {
      {"plain-light", &Row::light, 681},
      {"plain-dark", &Row::dark, 680},
      {"nightspice", &Row::night, 680},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.name), column(c.colour)) << c.name;
    ASSERT_TRUE(text(c.name).has_value()) << c.name;
    EXPECT_EQ(text(c.name)->size(), c.bytes) << c.name;
  }
  for (const char* other : {"Plain-Dark", "", "dark", "plain-dark "}) {
    EXPECT_EQ(read(other), std::nullopt) << other;
    EXPECT_EQ(text(other), std::nullopt) << other;
  }
}

TEST(Bundled, TextsAreWhatTheWriterWrites) {
  testing::LibraryHome home;
  for (const std::string& name : list()) {
    const auto path =
        themes::save_with(name, *read(name), std::nullopt, "2026-01-01T00:00:00", home.lookup());
    ASSERT_TRUE(path.has_value()) << name;
    EXPECT_EQ(testing::read_file(*path), *text(name)) << name;
  }
}

TEST(Ramp, PlainDarkWithLighterPalette8) {
  const core::SlotMap ramp = themes::ramp_slots();
  EXPECT_EQ(ramp, column(&Row::ramp));
  core::SlotMap dark = *read("plain-dark");
  dark["palette-8"] = "#d0d0d8";
  EXPECT_EQ(ramp, dark);
}

}  // namespace
}  // namespace tintra::library::bundled
