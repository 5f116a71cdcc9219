#include "app/router.hpp"

#include <gtest/gtest.h>

#include "editor/fakes.hpp"
#include "shell_support.hpp"
#include "support/fake_env.hpp"

namespace tintra::app::router {
namespace {

using shell::Shell;
using shell::testing::distinct_theme;
using shell::testing::make_shell;

// A shell whose editor has an in-memory library that the import writer fills.
struct LibraryShell {
  Shell shell = make_shell();
  editor::fakes::Library* library = nullptr;

  LibraryShell() {
    auto owned = std::make_unique<editor::fakes::Library>();
    library = owned.get();
    shell.editor.library = std::move(owned);
    shell.import_writer = [lib = library](const std::string& name, const core::Slots& slots,
                                          const std::string&) -> std::optional<std::string> {
      if (auto made = lib->create(name, slots, false); !made) return made.error();
      return std::nullopt;
    };
  }
};

// A shell starts with no screen switch set, whatever the process environment holds.
class RouterTest : public ::testing::Test {};

TEST_F(RouterTest, SectionKeysToggleTheirSectionInTheMainView) {
  Shell shell = make_shell();
  const core::Slots before = shell.editor.slots;
  EXPECT_FALSE(route_key(shell, "E"));
  EXPECT_FALSE(route_key(shell, "D"));
  EXPECT_EQ(shell.collapsed, (std::set<std::string, std::less<>>{"diff", "examples"}));
  EXPECT_FALSE(route_key(shell, "C"));
  EXPECT_FALSE(route_key(shell, "E"));
  EXPECT_EQ(shell.collapsed, (std::set<std::string, std::less<>>{"diff", "sample"}));
  EXPECT_EQ(shell.editor.slots, before);
  // Lower case is the editor's: a hue nudge.
  EXPECT_FALSE(route_key(shell, "e"));
  EXPECT_NE(shell.editor.slots, before);
  EXPECT_EQ(shell.collapsed.size(), 2u);
}

TEST_F(RouterTest, SectionKeysGoToTheEditorWhenSwitchedOffOrInAnOverlay) {
  {
    Shell shell = make_shell();
    shell.screen_switches =
        shell::Switches::from(tintra::testing::fake_env({{"TINTRA_COLLAPSIBLE", "0"}}));
    route_key(shell, "E");
    EXPECT_TRUE(shell.collapsed.empty());
  }
  {
    // Typed into a new theme's name.
    Shell shell = make_shell();
    shell.editor.setup_cursor = 1;
    shell.editor.name_entry = "";
    for (const char* key : {"E", "D", "C"})
      route_key(shell, key);
    EXPECT_EQ(shell.editor.name_entry, "EDC");
    EXPECT_TRUE(shell.collapsed.empty());
  }
  {
    // "C" creates in the no-theme menu: it opens the built-in theme picker.
    Shell shell = make_shell();
    shell.editor.no_theme_cursor = 1;
    route_key(shell, "C");
    EXPECT_EQ(shell.editor.no_theme_cursor, 0u);
    EXPECT_TRUE(shell.collapsed.empty());
  }
}

TEST_F(RouterTest, ImportKeyOpensTheBrowserOnlyFromTheMainView) {
  struct Case {
    const char* what;
    void (*setup)(editor::state::EditorState&);
    bool opens;
  } cases[] = {
      {"main view", [](editor::state::EditorState&) {}, true},
      {"themes overlay swallows it",
       [](editor::state::EditorState& s) { s.theme_list = std::vector<std::string>{"a"}; }, false},
      {"setup menu asks for the browser", [](editor::state::EditorState& s) { s.setup_cursor = 0; },
       true},
      {"overrides dialog keeps it",
       [](editor::state::EditorState& s) {
         s.overrides = editor::state::OverridesState{"p", {}};
       },
       false},
  };
  for (const Case& c : cases) {
    Shell shell = make_shell();
    shell.import_scroll = 4;
    c.setup(shell.editor);
    EXPECT_FALSE(route_key(shell, "i")) << c.what;
    EXPECT_EQ(shell.import_open, c.opens) << c.what;
    EXPECT_EQ(shell.import.open, c.opens) << c.what;
    EXPECT_EQ(shell.import_scroll.has_value(), !c.opens) << c.what;
    EXPECT_FALSE(shell.editor.import_requested) << c.what;
  }
  Shell themes = make_shell();
  themes.editor.theme_list = std::vector<std::string>{"a"};
  route_key(themes, "I");
  EXPECT_TRUE(themes.editor.theme_list.has_value());
}

TEST_F(RouterTest, OpenBrowserTakesEveryKeyAndNeverQuits) {
  Shell shell = make_shell();
  route_key(shell, "i");
  ASSERT_TRUE(shell.import_open);
  const std::size_t first = shell.import.cursor_index;
  EXPECT_FALSE(route_key(shell, "down"));
  EXPECT_EQ(shell.import.cursor_index, first + 1);
  EXPECT_FALSE(route_key(shell, "Q"));
  EXPECT_FALSE(route_key(shell, "E"));
  EXPECT_TRUE(shell.collapsed.empty());
  EXPECT_FALSE(shell.editor.quit);
  shell.import_scroll = 2;
  EXPECT_FALSE(route_key(shell, "esc"));
  EXPECT_FALSE(shell.import_open);
  EXPECT_FALSE(shell.import_scroll);
  // Back in the main view, a quit key on a clean buffer ends the session.
  EXPECT_TRUE(route_key(shell, "Q"));
}

TEST_F(RouterTest, ConfirmingNothingLeavesTheBrowserOpen) {
  LibraryShell s;
  route_key(s.shell, "i");
  route_key(s.shell, "\r");
  EXPECT_TRUE(s.shell.import_open);
  EXPECT_TRUE(s.library->created.empty());
}

TEST_F(RouterTest, DirectSessionAdoptsTheFirstImportedTheme) {
  LibraryShell s;
  Shell& shell = s.shell;
  shell.editor.theme_name.reset();
  shell.editor.target = "/home/config";
  shell.editor.backup_path = "/home/config";
  shell.editor.selected = 9;
  shell.editor.undo.push_back({"background", "#000000"});
  route_key(shell, "i");
  route_key(shell, "space");  // ghostty/alpha
  route_key(shell, "down");
  route_key(shell, "space");  // ghostty/beta
  EXPECT_FALSE(route_key(shell, "\r"));
  EXPECT_FALSE(shell.import_open);
  ASSERT_EQ(s.library->themes, (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(shell.editor.theme_name, "alpha");
  EXPECT_EQ(shell.editor.target, "/lib/alpha.toml");
  EXPECT_EQ(shell.editor.slots, distinct_theme());
  EXPECT_EQ(shell.editor.saved, distinct_theme());
  EXPECT_TRUE(shell.editor.undo.empty());
  EXPECT_EQ(shell.editor.selected, 5u);
  EXPECT_FALSE(shell.editor.backup_path);
  EXPECT_FALSE(shell.editor.status.empty());
}

TEST_F(RouterTest, ALibraryThemeIsNotReplacedByAnImport) {
  LibraryShell s;
  const core::Slots before = s.shell.editor.slots;
  route_key(s.shell, "i");
  route_key(s.shell, "space");
  route_key(s.shell, "\r");
  EXPECT_EQ(s.library->themes, (std::vector<std::string>{"alpha"}));
  EXPECT_EQ(s.shell.editor.theme_name, "demo");
  EXPECT_EQ(s.shell.editor.slots, before);
}

TEST_F(RouterTest, ClosingTheBrowserReturnsToTheNoThemeMenuOfASeededSession) {
  LibraryShell s;
  Shell& shell = s.shell;
  s.library->themes = {"other"};
  shell.editor.theme_name.reset();
  shell.editor.seeded = true;
  shell.editor.no_theme_cursor = 1;
  route_key(shell, "\r");  // "import" in the no-theme menu
  ASSERT_TRUE(shell.import_open);
  ASSERT_FALSE(shell.editor.no_theme_cursor);
  shell.editor.status = "left over";
  route_key(shell, "esc");
  EXPECT_FALSE(shell.import_open);
  EXPECT_EQ(shell.editor.no_theme_cursor, 0u);
  EXPECT_TRUE(shell.editor.status.empty());
  EXPECT_FALSE(shell.editor.setup_cursor);
}

TEST_F(RouterTest, ClosingTheBrowserOverAnEmptyLibraryOpensTheSetupMenu) {
  LibraryShell s;
  route_key(s.shell, "i");
  route_key(s.shell, "esc");
  EXPECT_EQ(s.shell.editor.setup_cursor, 0u);
}

}  // namespace
}  // namespace tintra::app::router
