#include "cli/session.hpp"

#include <unistd.h>

#include "app/prompts.hpp"
#include "core/text.hpp"
#include "library/backend.hpp"
#include "library/bundled.hpp"
#include "library/themes/process.hpp"
#include "library/themes/reload.hpp"

namespace tintra::cli {
namespace {

void append_log_line(std::string_view path, std::string_view line) {
  static_cast<void>(library::backend::append_file(path, line));
}

}  // namespace

app::debug::Trace debug_trace(const library::EnvLookup& env) {
  return app::debug::Trace::from(env, &append_log_line);
}

SessionEffects system_effects(library::EnvLookup env) {
  return {
      .env = env,
      .reload =
          [env](std::string_view terminal) {
            return library::themes::reload_terminal_with(
                terminal, library::themes::SystemReloader{}, "/proc", env);
          },
      .prompter =
          [env] {
            return editor::seams::Prompter([trace = debug_trace(env)](std::string_view label) {
              return app::prompts::suspending_prompter(label, trace);
            });
          },
      .input_is_terminal = [] { return ::isatty(STDIN_FILENO) == 1; },
  };
}

core::Slots to_slots(const core::SlotMap& colours) {
  return library::backend::to_slots(colours);
}

core::SlotMap to_slotmap(const core::Slots& slots) {
  core::SlotMap out;
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i)
    out.emplace(core::SLOT_NAMES[i], slots[i]);
  return out;
}

std::vector<editor::state::BundledTheme> bundled_preload() {
  std::vector<editor::state::BundledTheme> out;
  for (const std::string& name : library::bundled::list())
    if (const auto colours = library::bundled::read(name))
      out.push_back({name, to_slots(*colours)});
  return out;
}

bool answers_yes(const std::optional<std::string>& answer) {
  return answer && core::text::means_yes(core::text::trim(*answer));
}

}  // namespace tintra::cli
