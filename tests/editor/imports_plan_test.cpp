#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/fakes.hpp"
#include "editor/imports.hpp"

namespace tintra::editor::import {
namespace {

TEST(Slugify, KeepsAsciiLettersAndDigitsAndFoldsTheRest) {
  struct Case {
    std::string name;
    std::string slug;
  };
  const Case cases[] = {
      {"Warm Night", "warm-night"},
      {"  Foo!!  Bar  ", "foo-bar-"},
      {"1984 Night", "1984-night"},
      {"\xc3\x9cn\xc3\xaf"
       "code",
       "n-code"},
      {"!!!", ""},
      {"snake_case-name", "snake-case-name"},
      {std::string(70, 'x'), std::string(62, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(slugify(c.name), c.slug);
  }
}

TEST(UniqueSlug, SuffixesStayWithinSixtyFourCharacters) {
  const std::string long_slug(62, 'x');
  const std::vector<std::string> made = batch_unique(std::vector<std::string>(11, long_slug));
  EXPECT_EQ(made[0], long_slug);
  EXPECT_EQ(made[1], long_slug + "-2");
  EXPECT_EQ(made[10], std::string(61, 'x') + "-11");
  EXPECT_EQ(batch_unique({"x", "X", "x", ""}),
            (std::vector<std::string>{"x", "X-2", "x-3", "theme"}));
  std::set<std::string> taken{"fjord"};
  EXPECT_EQ(unique_slug("Fjord", taken), "Fjord-2");
  EXPECT_TRUE(taken.contains("fjord-2"));
}

// A library of sources; entries whose name starts with "broken" have no colours.
class Sources : public seams::ImportLibrary {
 public:
  std::map<std::string, std::vector<std::string>, std::less<>> themes;
  std::vector<seams::ImportEntry> entries(std::string_view source) override {
    std::vector<seams::ImportEntry> out;
    for (const std::string& name : themes[std::string(source)])
      out.push_back({name, "/" + std::string(source) + "/" + name});
    return out;
  }
  std::optional<core::Slots> read(std::string_view, std::string_view locator) override {
    if (locator.find("broken") != std::string_view::npos) return std::nullopt;
    return fakes::theme(static_cast<int>(locator.size()));
  }
  std::string format_of(std::string_view source) override { return std::string(source) + "-fmt"; }
};

struct Written {
  std::string name;
  std::string origin;
  bool operator==(const Written&) const = default;
};

using Themes = std::map<std::string, std::vector<std::string>, std::less<>>;

struct Confirm {
  ImportState state;
  std::vector<Written> written;
  std::set<std::string> refused;
  seams::ImportWriter writer = [this](const std::string& name, const core::Slots&,
                                      const std::string& origin) -> std::optional<std::string> {
    written.push_back({name, origin});
    if (refused.contains(name)) return "disk full";
    return std::nullopt;
  };

  explicit Confirm(Themes themes)
      : state({"bundled", "ghostty", "kitty", "alacritty"}, [&] {
          auto lib = std::make_unique<Sources>();
          lib->themes = std::move(themes);
          return lib;
        }()) {}

  ImportOutcome run(std::vector<std::string> existing) {
    return confirm_import(state, existing, writer);
  }
};

TEST(ConfirmImport, OrdersNamesAndReportsClashes) {
  Confirm c(Themes{{"alacritty", {"Ember"}}, {"ghostty", {"Fjord"}}, {"kitty", {"Fjord"}}});
  c.state.selected = {{"kitty", "Fjord"}, {"ghostty", "Fjord"}, {"alacritty", "Ember"}};
  const ImportOutcome outcome = c.run({"fjord"});
  EXPECT_EQ(outcome.status, "imported 2 themes: ember, fjord-2; already in library: fjord");
  EXPECT_EQ(outcome.imported, (std::vector<std::string>{"ember", "fjord-2"}));
  EXPECT_TRUE(outcome.notes.empty());
  EXPECT_EQ(c.written, (std::vector<Written>{{"ember", "alacritty-fmt:/alacritty/Ember"},
                                             {"fjord-2", "kitty-fmt:/kitty/Fjord"}}));
}

TEST(ConfirmImport, SortsByLowerCaseNameWithinASource) {
  Confirm c(Themes{{"ghostty", {"fjord", "Ash", "ash"}}, {"kitty", {"Fjord"}}});
  c.state.selected = {
      {"kitty", "Fjord"}, {"ghostty", "fjord"}, {"ghostty", "ash"}, {"ghostty", "Ash"}};
  EXPECT_EQ(c.run({}).imported, (std::vector<std::string>{"ash", "ash-2", "fjord", "fjord-2"}));
  EXPECT_EQ(c.written[0].origin, "ghostty-fmt:/ghostty/Ash");
  EXPECT_EQ(c.written[3].origin, "kitty-fmt:/kitty/Fjord");
}

TEST(ConfirmImport, NotesAndStatusWhenNothingIsImported) {
  struct Case {
    const char* name;
    std::vector<EntryKey> selected;
    std::vector<std::string> existing;
    std::set<std::string> refused;
    std::string status;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"invalid names before missing colours",
       {{"kitty", "broken-one"}, {"ghostty", "!!!"}},
       {},
       {},
       "nothing imported - see session notes",
       {"!!!: invalid theme name, skipped", "broken-one: no colours found, skipped"}},
      {"one clash", {{"kitty", "Ash"}}, {"ASH"}, {}, "already in library: ash", {}},
      {"two clashes",
       {{"kitty", "Ash"}, {"ghostty", "Ash"}},
       {"ash", "ash-2"},
       {},
       "2 themes already in library",
       {}},
      {"every write refused",
       {{"kitty", "Ash"}, {"ghostty", "Ash"}},
       {},
       {"ash", "ash-2"},
       "nothing imported - see session notes",
       {"ash: disk full", "ash-2: disk full"}},
      {"one of two refused",
       {{"kitty", "Ash"}, {"ghostty", "Ash"}},
       {},
       {"ash"},
       "imported 1 theme: ash-2",
       {"ash: disk full"}},
      {"a collapsed group imports too", {{"kitty", "Ash"}}, {}, {}, "imported 1 theme: ash", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Confirm c(Themes{{"ghostty", {"Ash", "!!!"}}, {"kitty", {"Ash", "broken-one"}}});
    c.state.expanded.clear();
    c.state.selected = {k.selected.begin(), k.selected.end()};
    c.refused = k.refused;
    const ImportOutcome outcome = c.run(k.existing);
    EXPECT_EQ(outcome.status, k.status);
    EXPECT_EQ(outcome.notes, k.notes);
  }
}

TEST(ConfirmImport, EmptySelectionLeavesAMessageAndWritesNothing) {
  Confirm c(Themes{{"kitty", {"Ash"}}});
  EXPECT_EQ(c.run({}), ImportOutcome{});
  EXPECT_EQ(c.state.message, "nothing selected");
  EXPECT_TRUE(c.written.empty());
}

TEST(ConfirmImport, WithoutALibraryTheSourceIsTheFormatWord) {
  ImportState state({"kitty"}, nullptr);
  state.selected = {{"kitty", "Ash"}};
  state.names[{"kitty", "Ash"}] = "Ash";
  state.locators[{"kitty", "Ash"}] = "/k/Ash";
  state.previews[{"kitty", "Ash"}] = fakes::theme(1);
  const PlanResult plan = plan_confirm(state, {});
  ASSERT_EQ(plan.plans.size(), 1u);
  EXPECT_EQ(plan.plans[0].origin, "kitty:/k/Ash");
  EXPECT_EQ(plan.plans[0].slots, fakes::theme(1));
  seams::ImportWriter none;
  EXPECT_EQ(confirm_import(state, {}, none).imported, std::vector<std::string>{"ash"});
}

}  // namespace
}  // namespace tintra::editor::import
