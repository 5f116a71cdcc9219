#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/session.hpp"
#include "core/slots.hpp"
#include "support/library_home.hpp"
#include "support/theme_file.hpp"

namespace tintra::testing {

// A library home in which no terminal announces itself (its environment holds no terminal's
// variables), so detection and the push see only the configurations a test writes below the
// configuration home (and Ghostty's shipped themes, if the machine has any).
struct SessionHome : LibraryHome {
  std::string kitty() const { return config() + "/kitty/kitty.conf"; }
  std::string ghostty() const { return config() + "/ghostty/config"; }
  std::string alacritty() const { return config() + "/alacritty/alacritty.toml"; }

  static std::string write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string read(const std::string& path) { return read_file(path); }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  void add_theme(const std::string& name, const core::SlotMap& colours) const {
    write(theme(name), theme_file(name, "2001-01-01T00:00:00", "2001-01-01T00:00:00", {}, colours));
  }
};

// A kitty configuration setting every key kitty has to "#000000" but those listed; kitty has no
// key for cursor-text.
inline std::string kitty_text(const std::vector<std::string_view>& dropped = {}) {
  std::string out = "font_size 12\n";
  for (int i = 0; i < 16; ++i)
    out += fmt::format("color{} #000000\n", i);
  for (const std::string_view key :
       {"background", "foreground", "cursor", "selection_background", "selection_foreground"})
    if (std::ranges::find(dropped, key) == dropped.end()) out += fmt::format("{} #000000\n", key);
  return out;
}

// Theme Dusk: every slot its own colour, "#1000nn" for the palette and "#2000nn" for the rest.
inline core::SlotMap dusk() {
  core::SlotMap out;
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i)
    out[std::string(core::SLOT_NAMES[i])] = fmt::format("#{}00{:02x}", i < 16 ? 10 : 20, i);
  return out;
}

// Session effects that record what they are asked and answer from a script.
struct FakeEffects {
  std::vector<std::string> reloads;                // terminals asked to reload
  std::vector<std::string> questions;              // labels the prompters showed
  std::deque<std::optional<std::string>> answers;  // none left: end of input
  std::size_t prompters = 0;                       // prompters built
  bool terminal = true;                            // standard input is a terminal

  // The effects under the environment `env`.
  static cli::SessionEffects of(const std::shared_ptr<FakeEffects>& self, library::EnvLookup env) {
    return {
        .env = std::move(env),
        .reload =
            [self](std::string_view terminal) {
              self->reloads.emplace_back(terminal);
              return fmt::format("{}: reloaded (fake)", terminal);
            },
        .prompter =
            [self] {
              ++self->prompters;
              return editor::seams::Prompter(
                  [self](std::string_view label) -> std::optional<std::string> {
                    self->questions.emplace_back(label);
                    if (self->answers.empty()) return std::nullopt;
                    auto answer = self->answers.front();
                    self->answers.pop_front();
                    return answer;
                  });
            },
        .input_is_terminal = [self] { return self->terminal; },
    };
  }
};

}  // namespace tintra::testing
