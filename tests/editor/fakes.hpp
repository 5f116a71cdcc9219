#pragma once

#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/slots.hpp"
#include "core/text.hpp"
#include "editor/seams.hpp"
#include "editor/state.hpp"

// Seams that record their calls and answer from scripts, for driving the editor in tests.
namespace tintra::editor::fakes {

// 22 distinct colours "#0000nn" + shift, so two themes made with different shifts differ in
// every slot.
inline core::Slots theme(int shift = 0) {
  core::Slots slots = core::Slots::grey();
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i) {
    const int v = static_cast<int>(i) + 16 * shift + 16;
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex = "#2040";
    hex += DIGITS[(v / 16) % 16];
    hex += DIGITS[v % 16];
    slots[i] = hex;
  }
  return slots;
}

// One call of a save or apply writer.
struct WriteCall {
  std::optional<std::string> theme;
  std::string target;
  core::Slots slots;
};

// A writer's calls and its scripted answers; with no answer left it succeeds with "".
struct Writer {
  std::vector<WriteCall> calls;
  std::deque<std::expected<seams::WriteOutcome, std::string>> answers;

  seams::SaveWriter callback(std::shared_ptr<Writer> self) {
    return [self](const std::optional<std::string>& theme, const std::string& target,
                  core::Slots slots) -> std::expected<seams::WriteOutcome, std::string> {
      self->calls.push_back({theme, target, slots});
      if (self->answers.empty()) return seams::WriteOutcome{};
      auto answer = self->answers.front();
      self->answers.pop_front();
      return answer;
    };
  }
};

// Scripted answers of a prompter, with the labels it was shown.
struct Prompts {
  std::vector<std::string> labels;
  std::deque<std::optional<std::string>> answers;

  seams::Prompter callback(std::shared_ptr<Prompts> self) {
    return [self](std::string_view label) -> std::optional<std::string> {
      self->labels.emplace_back(label);
      if (self->answers.empty()) return std::nullopt;
      auto answer = self->answers.front();
      self->answers.pop_front();
      return answer;
    };
  }
};

// A theme library in memory; `create` clashes case-insensitively unless told to overwrite,
// like the real one, or answers a scripted failure.
class Library : public seams::Library {
 public:
  std::vector<std::string> themes;
  std::map<std::string, seams::LoadedTheme, std::less<>> files;
  std::optional<std::string> create_failure;
  std::vector<std::pair<std::string, bool>> created;

  std::vector<std::string> names() override { return themes; }

  std::optional<seams::LoadedTheme> load(std::string_view name) override {
    const auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }

  std::expected<std::string, std::string> create(std::string_view name, const core::Slots& slots,
                                                 bool overwrite) override {
    if (create_failure) return std::unexpected(*create_failure);
    if (!overwrite) {
      for (const std::string& t : themes) {
        if (core::text::ascii_lower(t) == core::text::ascii_lower(name))
          return std::unexpected("theme " + std::string(name) + " already exists");
      }
    }
    const std::string path = "/lib/" + std::string(name) + ".toml";
    if (!files.contains(name)) themes.emplace_back(name);
    files.insert_or_assign(std::string(name), seams::LoadedTheme{slots, path});
    created.emplace_back(name, overwrite);
    return path;
  }
};

// A fresh state on `theme()` whose save writer records into `writer` (a new one when null).
inline state::EditorState state(std::shared_ptr<Writer> writer = nullptr) {
  if (!writer) writer = std::make_shared<Writer>();
  return state::EditorState(theme(), writer->callback(writer));
}

// A state wired to recording fakes of every seam: save and apply writers, both prompters and,
// unless left out, an empty library.
struct Session {
  std::shared_ptr<Writer> saves = std::make_shared<Writer>();
  std::shared_ptr<Writer> applies = std::make_shared<Writer>();
  std::shared_ptr<Prompts> names = std::make_shared<Prompts>();
  std::shared_ptr<Prompts> hexes = std::make_shared<Prompts>();
  Library* library = nullptr;
  state::EditorState state{theme(), saves->callback(saves)};

  explicit Session(bool with_library = true) {
    state.apply_writer = applies->callback(applies);
    state.name_prompter = names->callback(names);
    state.hex_prompter = hexes->callback(hexes);
    if (with_library) {
      auto owned = std::make_unique<Library>();
      library = owned.get();
      state.library = std::move(owned);
    }
  }

  // Adds a theme to the library (colours `theme(shift)`).
  void add_theme(const std::string& name, int shift) {
    library->themes.push_back(name);
    library->files.insert_or_assign(name,
                                    seams::LoadedTheme{theme(shift), "/lib/" + name + ".toml"});
  }
};

}  // namespace tintra::editor::fakes
