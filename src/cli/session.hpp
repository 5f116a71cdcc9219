#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/debug.hpp"
#include "core/slots.hpp"
#include "editor/seams.hpp"
#include "editor/state.hpp"
#include "library/backend.hpp"
#include "library/env.hpp"
#include "library/themes/push.hpp"

// What the callbacks of one edit session share, and the few conversions between the library's
// colour maps and the editor's 22-slot buffer. Nothing may reach the terminal while the
// full-screen view is up, so the callbacks collect their reports here and the session prints
// them once it has ended.
namespace tintra::cli {

// The records of one session, shared by every callback that writes them and read at its end.
struct SessionRecords {
  std::vector<std::string> push_log;     // the last push's report, then override removals
  std::vector<std::string> library_log;  // load warnings, state and creation failures, warnings
  bool failed = false;                   // the last push of a library theme reported a failure
  // A direct session: the files it wrote, in the order of their first write, the files it backed
  // up before that write, where each backup went and the copy it made there (in the same order).
  std::vector<std::string> written;
  std::vector<std::string> backed_up;
  std::vector<std::string> backups;
  std::vector<library::backend::Copy> backup_copies;
  // The configuration the push-target check has just created for a library theme, which the
  // next push reports as created.
  std::optional<std::string> created_config;
  // A direct session: why its latest save wrote nothing, when a backup could not be made
  // ("no backup of {file} could be made: {reason}").
  std::optional<std::string> refused_save;
  // A direct session: the files its latest write left alone although they set colours it changed,
  // each with its note. Every write replaces them: a file is named once, for what it holds back
  // now, not once for each save.
  std::vector<library::themes::HeldFile> held_files;
  // A direct session: the colours it opened with, then those of its last write. A save writes
  // only the slots whose colour differs from these.
  core::SlotMap direct_baseline;
};
using SharedRecords = std::shared_ptr<SessionRecords>;

// What a session reads from and does to the world outside the full-screen view: the environment,
// processes and the terminal; tests replace them.
struct SessionEffects {
  // The environment that places the theme library and the configurations, and that tells which
  // terminal runs.
  library::EnvLookup env;
  // Asks one terminal ("ghostty", "kitty", …) to re-read its configuration; the report line, or
  // empty when nothing was asked.
  library::themes::Reload reload;
  // A new prompter that suspends the full-screen view while it reads one line.
  std::function<editor::seams::Prompter()> prompter;
  // Whether standard input is a terminal at this moment.
  std::function<bool()> input_is_terminal;
};

// The effects of the running system under the environment given: reload requests through the
// process table, questions on the terminal the session runs in.
SessionEffects system_effects(library::EnvLookup env);

// The session's debug trace under the environment, its log appended through the fenced file
// writer (a log in "/etc", by whatever path, is never written), every failure ignored.
app::debug::Trace debug_trace(const library::EnvLookup& env);

// The buffer of a colour map: each slot's value copied unchanged, "#808080" for a slot the map
// lacks; keys that are no slot names are passed over.
core::Slots to_slots(const core::SlotMap& colours);

// All 22 slots of the buffer as a map.
core::SlotMap to_slotmap(const core::Slots& slots);

// The built-in themes the editor's picker offers, in the library's order; one that cannot be
// read is left out.
std::vector<editor::state::BundledTheme> bundled_preload();

// Whether an answer to a y/N question means yes: "y" or "yes" in any letter case, white space
// around allowed. No answer at all is no.
bool answers_yes(const std::optional<std::string>& answer);

}  // namespace tintra::cli
