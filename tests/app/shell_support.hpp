#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell.hpp"
#include "render/frame_support.hpp"

namespace tintra::app::shell::testing {

using render::frame::testing::distinct_theme;

// An import library of a few sources whose themes all read as the distinct theme.
class FakeImports : public editor::seams::ImportLibrary {
 public:
  explicit FakeImports(std::map<std::string, std::vector<std::string>, std::less<>> themes)
      : themes_(std::move(themes)) {}
  std::vector<editor::seams::ImportEntry> entries(std::string_view source) override {
    std::vector<editor::seams::ImportEntry> out;
    if (const auto it = themes_.find(source); it != themes_.end())
      for (const std::string& name : it->second)
        out.push_back({name, std::string(source) + "/" + name});
    return out;
  }
  std::optional<core::Slots> read(std::string_view, std::string_view) override {
    return distinct_theme();
  }
  std::string format_of(std::string_view source) override { return std::string(source); }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> themes_;
};

// A shell editing a library theme "demo" in the distinct theme, with `count` kitty themes and
// three ghostty themes to import.
inline Shell make_shell(std::size_t kitty_count = 5) {
  editor::state::EditorState state(distinct_theme(), [](const std::optional<std::string>&,
                                                        const std::string&, core::Slots) {
    return std::expected<editor::seams::WriteOutcome, std::string>(editor::seams::WriteOutcome{});
  });
  state.theme_name = "demo";
  state.target = "/themes/demo.toml";
  std::vector<std::string> kitty;
  for (std::size_t i = 0; i < kitty_count; ++i)
    kitty.push_back("kitty-theme-" + std::to_string(i));
  editor::import::ImportState import(
      {"ghostty", "kitty"},
      std::make_unique<FakeImports>(std::map<std::string, std::vector<std::string>, std::less<>>{
          {"ghostty", {"alpha", "beta", "gamma"}}, {"kitty", kitty}}));
  return Shell(std::move(state), std::move(import), editor::seams::ImportWriter{});
}

// A fresh shell refreshed for a terminal of the given size.
inline Shell refreshed(std::size_t width, std::size_t height, const Switches& switches = {}) {
  Shell shell = make_shell();
  shell.width = width;
  shell.height = height;
  shell.refresh(switches);
  return shell;
}

}  // namespace tintra::app::shell::testing
