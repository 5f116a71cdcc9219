#include "cli/edit.hpp"

#include <fmt/format.h>

#include <memory>
#include <string_view>
#include <utility>

#include "app/session.hpp"
#include "app/shell.hpp"
#include "cli/adapters.hpp"
#include "cli/hooks.hpp"
#include "cli/write.hpp"
#include "cli/writers.hpp"
#include "core/text.hpp"
#include "editor/imports.hpp"
#include "editor/state.hpp"

namespace tintra::cli {
namespace {

// The import browser's sources, in the order it shows them.
const std::vector<std::string> IMPORT_SOURCES = {"bundled", "ghostty", "kitty", "alacritty"};

// The editor over the target, with every callback of the session wired to the records.
editor::state::EditorState editor_state(const Target& target, const PushSpec& push,
                                        const SharedRecords& records,
                                        const SessionEffects& effects) {
  editor::state::EditorState state(
      to_slots(target.colours), save_writer(push, target.label, records, effects, target.config));
  state.apply_writer = apply_writer(push, target.label, records, effects, target.config);
  state.delete_overrides = delete_overrides_fn(records, push.reload, effects.reload);
  // A direct session's writers back up each file before they first write it, as only they know
  // which files of the chain a save touches; the editor's own hook is left out.
  state.ensure_target = ensure_target_fn(push, effects.env, records);
  if (effects.prompter) {
    state.hex_prompter = effects.prompter();
    state.name_prompter = effects.prompter();
  }
  state.theme_name = target.name;
  state.push_label = push_label(target, push);
  state.target = core::text::lossy(target.path.string());
  state.library = std::make_unique<CliLibrary>(records, effects.env);
  if (!target.name) state.backup_path = state.target;
  state.seeded = target.seeded;
  state.bundled = bundled_preload();
  // A seeded buffer is the ramp, not anyone's theme: offer to make or import one first. An empty
  // library offers the same through the setup menu.
  if (target.seeded) {
    if (!state.theme_name) {
      state.no_theme_cursor = 0;
      state.bundled_cursor.reset();
    }
  } else {
    editor::state::enter_setup(state);
  }
  return state;
}

// A report line that ends in line breaks of its own: an empty line after it for each. Breaks
// inside it (a path may hold any byte) stay harmless like every other control character.
void write_report_line(std::ostream& out, std::string_view text) {
  const std::size_t end = text.find_last_not_of('\n') + 1;
  write_line(out, text.substr(0, end));
  for (std::size_t i = end; i < text.size(); ++i)
    write_raw(out, "\n");
}

}  // namespace

std::string push_label(const Target& target, const PushSpec& push) {
  if (push.format) return *push.format;
  if (!push.targets.empty()) return push.targets.front();
  return target.seeded ? target.label : std::string();
}

int run_editor(Target target, const PushSpec& push, std::ostream& out, std::ostream& err,
               bool interactive, std::optional<app::shell::SessionRunner> runner,
               const SessionEffects& effects) {
  if (!interactive) {
    const std::string command =
        target.name ? fmt::format("tintra edit {}", *target.name) : std::string("tintra edit");
    fail(err, fmt::format("not a terminal - run `{}` in a terminal", command));
    return 0;
  }
  const auto records = std::make_shared<SessionRecords>();
  if (!target.name) records->direct_baseline = target.colours;
  editor::state::EditorState state = editor_state(target, push, records, effects);
  editor::import::ImportState imports(IMPORT_SOURCES,
                                      std::make_unique<CliImportLibrary>(records, effects.env));
  auto shell = std::make_unique<app::shell::Shell>(std::move(state), std::move(imports),
                                                   import_writer(effects.env));
  shell->screen_switches = app::shell::Switches::from(effects.env);
  shell->trace = debug_trace(effects.env);
  shell->refresh();
  app::shell::SessionRunner run =
      runner ? std::move(*runner) : app::shell::SessionRunner(&app::shell::run);
  auto ran = run(std::move(shell));
  if (!ran) {
    fail(err, ran.error());
    return 1;
  }
  {
    std::vector<std::string> held;
    for (const library::themes::HeldFile& file : records->held_files)
      held.push_back(file.note);
    const auto report = editor::state::report_session(
        (*ran)->editor, records->push_log, records->library_log,
        {records->written, records->backups, records->refused_save, std::move(held)});
    for (const std::string& line : report.lines)
      write_report_line(out, line);
    for (const std::string& note : report.notes)
      write_line(err, note);
    // What the import browser skipped or failed to write: its status line only pointed here.
    for (const std::string& note : (*ran)->notes)
      write_line(err, note);
  }
  // Releases every callback and adapter; the records stay for the status.
  ran->reset();
  return records->failed ? 1 : 0;
}

}  // namespace tintra::cli
