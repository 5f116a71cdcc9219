#include "editor/imports.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/fakes.hpp"

namespace tintra::editor::import {
namespace {

// Sources with their themes; a locator "<source>/<name>" reads `theme(n)` with n the entry's
// position, unless its name starts with "broken".
class FakeImports : public seams::ImportLibrary {
 public:
  std::map<std::string, std::vector<seams::ImportEntry>, std::less<>> listed;
  std::vector<std::string> reads;

  std::vector<seams::ImportEntry> entries(std::string_view source) override {
    const auto it = listed.find(source);
    return it == listed.end() ? std::vector<seams::ImportEntry>{} : it->second;
  }
  std::optional<core::Slots> read(std::string_view source, std::string_view locator) override {
    reads.emplace_back(locator);
    const auto& list = listed.at(std::string(source));
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].locator == locator && !list[i].name.starts_with("broken"))
        return fakes::theme(static_cast<int>(i) + 1);
    }
    return std::nullopt;
  }
  std::string format_of(std::string_view source) override { return "fmt-" + std::string(source); }
};

// A browser over the groups, each a list of theme names; `fake` stays readable.
struct Browser {
  FakeImports* fake = nullptr;
  ImportState state;

  static std::unique_ptr<FakeImports> make(
      const std::vector<std::pair<std::string, std::vector<std::string>>>& groups) {
    auto lib = std::make_unique<FakeImports>();
    for (const auto& [source, themes] : groups) {
      for (const std::string& name : themes)
        lib->listed[source].push_back({name, source + "/" + name});
    }
    return lib;
  }

  explicit Browser(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups,
                   std::vector<std::string> sources = {})
      : state(sources.empty() ? names_of(groups) : sources, attach(make(groups))) {
    state.open = true;
  }

  std::unique_ptr<seams::ImportLibrary> attach(std::unique_ptr<FakeImports> lib) {
    fake = lib.get();
    return lib;
  }

  static std::vector<std::string> names_of(
      const std::vector<std::pair<std::string, std::vector<std::string>>>& groups) {
    std::vector<std::string> out;
    for (const auto& group : groups)
      out.push_back(group.first);
    return out;
  }

  // The cursor as "source:index", "-" appended when it stands on no row.
  std::string cursor() const {
    return state.cursor_source + ":" + std::to_string(state.cursor_index) +
           (cursor_id(state) ? "" : "-");
  }

  std::string keys(const std::vector<std::string_view>& keys) {
    std::string answers;
    for (std::string_view key : keys)
      answers += std::string(answers.empty() ? "" : " ") +
                 std::string(action_word(handle_key(state, key)));
    return answers;
  }
};

const std::vector<std::pair<std::string, std::vector<std::string>>> ABC = {
    {"A", {"a0", "a1"}}, {"B", {"b0", "b1", "b2"}}, {"C", {"c0"}}};

TEST(ImportState, BuildsGroupsFromSourcesWithThemes) {
  auto lib = Browser::make({{"kitty", {"Foo", "foo", "Foo", "Bar"}}, {"ghostty", {"x"}}});
  lib->listed["kitty"][2].locator = "second Foo";
  ImportState state({"bundled", "kitty", "ghostty"}, std::move(lib));
  EXPECT_EQ(state.sources, (std::vector<std::string>{"kitty", "ghostty"}));
  EXPECT_TRUE(state.entries.at("bundled").empty());
  EXPECT_EQ(state.entries.at("kitty"),
            (std::vector<EntryKey>{{"kitty", "Foo"}, {"kitty", "foo"}, {"kitty", "Bar"}}));
  EXPECT_EQ(state.locators.at({"kitty", "Foo"}), "kitty/Foo");
  EXPECT_EQ(state.expanded, (std::set<std::string, std::less<>>{"kitty"}));
  EXPECT_EQ(cursor_id(state), (EntryKey{"kitty", "Foo"}));
  EXPECT_FALSE(state.open);
}

TEST(ImportState, EmptyBrowserMovesNowhere) {
  ImportState state({"bundled"}, nullptr);
  EXPECT_TRUE(state.sources.empty());
  EXPECT_EQ(state.cursor_source, "");
  EXPECT_EQ(action_word(handle_key(state, "i")), "open");
  for (std::string_view key : {"up", "down", "home", "end"})
    EXPECT_EQ(action_word(handle_key(state, key)), "moved");
  EXPECT_EQ(cursor_id(state), std::nullopt);
  EXPECT_EQ(cursor_slots(state), core::Slots::grey());
}

TEST(ImportNavigation, KeySequences) {
  struct Case {
    const char* name;
    std::vector<std::string> expanded;
    std::string start;  // "source:index"
    std::vector<std::string_view> keys;
    std::string cursor;
    std::vector<std::string> expanded_after;
  };
  const Case cases[] = {
      {"down crosses into the next group", {"A"}, "A:1", {"down"}, "B:0", {"A", "B"}},
      {"and up comes back", {"A"}, "A:1", {"down", "up"}, "A:1", {"A", "B"}},
      {"up expands the group before", {"B"}, "B:0", {"up"}, "A:1", {"A", "B"}},
      {"down skips a collapsed group", {"A", "C"}, "A:1", {"down"}, "C:0", {"A", "C"}},
      {"down at the very end stays", {"C"}, "C:0", {"down"}, "C:0", {"C"}},
      {"up at the very start stays", {"A"}, "A:0", {"up"}, "A:0", {"A"}},
      {"end and home", {"A", "B"}, "A:1", {"end"}, "B:2", {"A", "B"}},
      {"pageup", {"A", "B"}, "B:2", {"pageup"}, "A:0", {"A", "B"}},
      {"left lands on the row now at the old position", {"A", "B"}, "A:1", {"left"}, "B:1", {"B"}},
      {"left clamps to the last row", {"A", "B"}, "B:2", {"left"}, "A:1", {"A"}},
      {"collapsing everything leaves no row", {"A"}, "A:1", {"left"}, "A:1-", {}},
      {"then up and down do nothing", {"A"}, "A:1", {"left", "up", "down"}, "A:1-", {}},
      {"and right expands again", {"A"}, "A:1", {"left", "right"}, "A:1", {"A"}},
      {"right clamps the index", {}, "B:7", {"right"}, "B:2", {"B"}},
      {"down without a row takes the first", {"A", "B"}, "C:0", {"down"}, "A:0", {"A", "B"}},
      {"up without a row takes the last", {"A", "B"}, "C:0", {"up"}, "B:2", {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Browser b(ABC);
    b.state.expanded = {c.expanded.begin(), c.expanded.end()};
    b.state.cursor_source = c.start.substr(0, 1);
    b.state.cursor_index = std::stoul(c.start.substr(2));
    b.keys(c.keys);
    EXPECT_EQ(b.cursor(), c.cursor);
    EXPECT_EQ(b.state.expanded, (std::set<std::string, std::less<>>{c.expanded_after.begin(),
                                                                    c.expanded_after.end()}));
  }
}

TEST(ImportNavigation, HeaderClicks) {
  Browser b(ABC);
  b.state.expanded = {"A", "B"};
  b.state.cursor_source = "B";
  b.state.cursor_index = 2;
  toggle_group(b.state, "A");  // B's rows move up: the cursor lands on the row at A's place
  EXPECT_EQ(b.cursor(), "B:0");
  toggle_group(b.state, "C");
  EXPECT_EQ(b.cursor(), "B:0");
  EXPECT_TRUE(b.state.expanded.contains("C"));
  toggle_group(b.state, "Z");
  EXPECT_FALSE(b.state.expanded.contains("Z"));
}

TEST(ImportSelection, ToggleSelectAllClearAndClose) {
  Browser b(ABC);
  EXPECT_EQ(b.keys({"space", "down", " "}), "toggled moved toggled");
  EXPECT_EQ(b.state.selected, (std::set<EntryKey>{{"A", "a0"}, {"A", "a1"}}));
  EXPECT_EQ(b.keys({" ", "n", "a", "left", "A", "N", "x"}),
            "toggled cleared selected-all collapsed ignored ignored ignored");
  EXPECT_EQ(b.state.selected, (std::set<EntryKey>{{"A", "a0"}, {"A", "a1"}}));
  EXPECT_EQ(b.keys({"\n", "enter", "\r"}), "confirm confirm confirm");
  b.state.message = "nothing selected";
  preview_slots(b.state, {"A", "a0"});
  EXPECT_EQ(b.keys({"escape"}), "close");
  EXPECT_TRUE(b.state.selected.empty());
  EXPECT_TRUE(b.state.previews.empty());
  EXPECT_EQ(b.state.message, "");
  EXPECT_EQ(b.keys({"down", "I"}), "ignored open");
  EXPECT_EQ(b.keys({"\x03"}), "close");
}

TEST(ImportSelection, ClickRowExpandsMovesAndToggles) {
  Browser b(ABC);
  click_row(b.state, "B", 9);
  EXPECT_EQ(b.cursor(), "B:2");
  EXPECT_EQ(b.state.selected, (std::set<EntryKey>{{"B", "b2"}}));
  click_row(b.state, "B", 2);
  EXPECT_TRUE(b.state.selected.empty());
  click_row(b.state, "Z", 0);
  EXPECT_EQ(b.cursor(), "B:2");
}

TEST(ImportPreview, ReadsOncePerOpeningFailuresIncluded) {
  Browser b({{"kitty", {"good", "broken"}}});
  EXPECT_EQ(cursor_slots(b.state), fakes::theme(1));
  EXPECT_EQ(cursor_slots(b.state), fakes::theme(1));
  handle_key(b.state, "down");
  EXPECT_EQ(cursor_slots(b.state), core::Slots::grey());
  EXPECT_EQ(cursor_slots(b.state), core::Slots::grey());
  EXPECT_EQ(b.fake->reads, (std::vector<std::string>{"kitty/good", "kitty/broken"}));
  handle_key(b.state, "esc");
  handle_key(b.state, "i");
  cursor_slots(b.state);
  EXPECT_EQ(b.fake->reads.size(), 3u);
  EXPECT_EQ(preview_slots(b.state, {"kitty", "nobody"}), core::Slots::grey());
  EXPECT_FALSE(b.state.previews.contains({"kitty", "nobody"}));
}

}  // namespace
}  // namespace tintra::editor::import
