#include "cli/writers.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <expected>
#include <optional>
#include <utility>

#include "cli/target.hpp"
#include "core/safe_text.hpp"
#include "core/text.hpp"
#include "library/backend.hpp"
#include "library/themes/backup.hpp"
#include "library/themes/file.hpp"
#include "library/themes/listing.hpp"

namespace tintra::cli {
namespace {

using Outcome = std::expected<editor::seams::WriteOutcome, std::string>;

const std::string NO_PUSH_LINE = "no push requested (--no-push) - the terminal is unchanged";

// Copies a file of the configuration to its backup before the session's first write to it; a
// backup once made is kept, as it holds the file as it was before the session. A file whose
// backup cannot be taken must not be written: the message says why.
std::expected<void, std::string> back_up_once(const std::string& format, const std::string& file,
                                              const std::optional<std::string>& config,
                                              const std::string& path, std::string_view bytes,
                                              SessionRecords& records,
                                              const library::EnvLookup& env) {
  // An empty file (one the session has just created) holds nothing to restore, and a backup the
  // configuration reads (left by an older session) is a copy already.
  if (bytes.empty() || library::themes::is_backup(path) ||
      std::ranges::find(records.written, path) != records.written.end() ||
      std::ranges::find(records.backed_up, path) != records.backed_up.end())
    return {};
  auto backup = library::themes::back_up(format, file, config, path, env);
  if (!backup) {
    return std::unexpected(fmt::format("no backup of {} could be made: {}", path, backup.error()));
  }
  records.backed_up.push_back(path);
  records.backups.push_back(std::move(backup->path));
  records.backup_copies.push_back(std::move(backup->copy));
  return {};
}

// A backup never stays more open than the file it copies stands when a save ends: once the
// file's access (its mode or ACL) changed since the last look (while a save wrote it or between
// two saves), whether the save went through or not, its backup becomes its owner's alone, as no
// sum of entries can tell who the file's change let in or shut out. Nothing is ever given back to
// a backup its owner narrowed, and a file put at a backup's name since is not the backup. A backup
// whose file is gone keeps what it has; one that cannot be narrowed is named.
void narrow_backups(SessionRecords& records) {
  const std::size_t count =
      std::min({records.backed_up.size(), records.backups.size(), records.backup_copies.size()});
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& backup = records.backups[i];
    const auto narrowed =
        library::backend::narrow_copy(records.backed_up[i], backup, records.backup_copies[i]);
    if (narrowed || narrowed.error().kind == std::errc::no_such_file_or_directory) continue;
    std::string note = fmt::format("{} could not be given the access of {}: {}", backup,
                                   records.backed_up[i], narrowed.error().message);
    if (std::ranges::find(records.library_log, note) == records.library_log.end())
      records.library_log.push_back(std::move(note));
  }
}

// A save the backups refused: nothing was written, and the editor keeps every edit unsaved.
editor::seams::WriteOutcome not_saved(const std::string& refusal) {
  return {.message = fmt::format("not saved: {}", refusal),
          .overrides = std::nullopt,
          .unwritten = {core::SLOT_NAMES.begin(), core::SLOT_NAMES.end()},
          .wrote = false};
}

// A direct session: each colour that differs from what the configuration shows takes its place
// in the file whose line for it the terminal reads last, where it takes effect; lines that a later
// file overrides, and everything else, keep their bytes. A configuration without any colour line
// (one just created for a seeded session) gets a line for every slot instead. Every file to be
// written is backed up before any of them is, and recorded; when one cannot be, nothing is
// written: a save says "not saved" and keeps the refusal for the session's report, an apply fails
// with it. The files that keep changed colours of their own (system files, shipped themes) are
// those of the latest write.
Outcome rewrite_config(const std::string& format, const std::string& path,
                       const std::optional<std::string>& config, const core::SlotMap& colours,
                       SessionRecords& records, const library::EnvLookup& env, bool saving) {
  // Only the latest save's refusal is the session's to report.
  if (saving) records.refused_save.reset();
  std::optional<std::string> refusal;
  const auto edit = library::themes::edit_chain(
      library::themes::push_ops_of<library::backend::RealBackend>(), format, path, config, colours,
      records.direct_baseline,
      [&](const std::string& written, std::string_view bytes) -> std::expected<void, std::string> {
        auto backed_up = back_up_once(format, path, config, written, bytes, records, env);
        if (!backed_up) refusal = backed_up.error();
        return backed_up;
      },
      env);
  narrow_backups(records);
  if (refusal && saving) {
    records.refused_save = refusal;
    return not_saved(*refusal);
  }
  if (!edit) return std::unexpected(edit.error());
  // What was written is the new baseline; an edit no line could take stays an edit, so that every
  // later save names it again.
  std::vector<std::string> unwritten = edit->unset;
  unwritten.insert(unwritten.end(), edit->held.begin(), edit->held.end());
  std::ranges::sort(unwritten, {}, [](const std::string& slot) { return core::index_of(slot); });
  core::SlotMap baseline = colours;
  for (const std::string& slot : unwritten) {
    if (const auto before = records.direct_baseline.find(slot);
        before != records.direct_baseline.end()) {
      baseline[slot] = before->second;
    } else {
      baseline.erase(slot);
    }
  }
  records.direct_baseline = std::move(baseline);
  for (const std::string& file : edit->written) {
    if (std::ranges::find(records.written, file) == records.written.end())
      records.written.push_back(file);
  }
  for (const std::string& note : edit->notes) {
    if (std::ranges::find(records.library_log, note) == records.library_log.end())
      records.library_log.push_back(note);
  }
  records.held_files = edit->held_files;
  // An edit the configuration has no line for, or whose last line stands in a system file, is
  // not written; the status says so rather than let "saved" claim it, and the editor keeps it
  // unsaved.
  editor::seams::WriteOutcome outcome{.message = {},
                                      .overrides = std::nullopt,
                                      .unwritten = unwritten,
                                      .wrote = !edit->written.empty()};
  std::vector<std::string> why;
  if (!edit->unset.empty())
    why.push_back(fmt::format("no line of the config sets {}", fmt::join(edit->unset, ", ")));
  if (!edit->held.empty()) {
    why.push_back(
        fmt::format("a system file of the config sets {} last", fmt::join(edit->held, ", ")));
  }
  if (!why.empty()) {
    const std::string reasons = fmt::format("{}", fmt::join(why, "; "));
    outcome.message = outcome.wrote ? fmt::format("saved - {}: not written", reasons)
                                    : fmt::format("not written - {}", reasons);
  }
  return outcome;
}

// The colour lines that shadow an exported theme, as the editor's overrides dialog takes them.
std::optional<editor::seams::OverridesReport> overrides_of(
    const library::themes::PushResult& result) {
  if (!result.shadowed) return std::nullopt;
  return editor::seams::OverridesReport{core::text::lossy(result.shadowed->first),
                                        result.shadowed->second};
}

// The push of a library theme, its report in the push log (emptied first) and its outcome in
// the failure flag. Gives the push result, or the message of an unusable target list.
std::expected<library::themes::PushResult, std::string> push_logged(
    const core::SlotMap& colours, const PushSpec& push, const std::string& theme,
    SessionRecords& records, const SessionEffects& effects,
    const library::themes::Confirm& confirm) {
  library::themes::PushOptions options = push_options(push, theme);
  if (records.created_config) {
    options.created.push_back(std::move(*records.created_config));
    records.created_config.reset();
  }
  auto result =
      library::themes::push_with(library::themes::push_ops_of<library::backend::RealBackend>(),
                                 colours, options, effects.reload, confirm, effects.env);
  if (!result) return result;
  for (std::string& line : push_lines(*result))
    records.push_log.push_back(std::move(line));
  records.failed = result->failed;
  return result;
}

}  // namespace

editor::seams::SaveWriter save_writer(PushSpec push, std::string label, SharedRecords records,
                                      SessionEffects effects, std::optional<std::string> config) {
  return [push = std::move(push), label = std::move(label), records = std::move(records),
          effects = std::move(effects), config = std::move(config), warned_to = false,
          warned_native = false](const std::optional<std::string>& theme, const std::string& target,
                                 core::Slots slots) mutable -> Outcome {
    const core::SlotMap colours = to_slotmap(slots);
    if (!theme) {
      if (!push.targets.empty() && !push.no_push && !warned_to) {
        warned_to = true;
        records->library_log.push_back(
            "--to has no push target in a direct session - the config itself is written");
      }
      if (push.ghostty_native && !warned_native) {
        warned_native = true;
        records->library_log.push_back(
            "--ghostty-native needs a theme to name a file after - a direct session writes the "
            "config (N saves the buffer as a theme)");
      }
      return rewrite_config(label, target, config, colours, *records, effects.env, true);
    }
    if (auto saved = library::themes::save_with(*theme, colours, std::nullopt,
                                                library::themes::system_now(), effects.env);
        !saved)
      return std::unexpected(saved.error());
    records->push_log.clear();
    records->failed = false;
    if (push.no_push) {
      records->push_log.push_back(NO_PUSH_LINE);
      return editor::seams::WriteOutcome{fmt::format("saved {} (truth only)", *theme), {}};
    }
    // One prompter per push, alive only while the push may ask its question.
    editor::seams::Prompter prompter = effects.prompter ? effects.prompter() : nullptr;
    const library::themes::Confirm confirm = [&](std::string_view question) {
      if (!prompter || !effects.input_is_terminal || !effects.input_is_terminal()) return false;
      // The question names a configuration path, which may hold any byte.
      return answers_yes(prompter(core::text::terminal_safe(question)));
    };
    const auto result = push_logged(colours, push, *theme, *records, effects, confirm);
    if (!result) return std::unexpected(result.error());
    if (result->failed)
      return editor::seams::WriteOutcome{fmt::format("saved {} - push failed", *theme), {}};
    return editor::seams::WriteOutcome{
        fmt::format("saved {} \u2192 {}", *theme, pushed_names(result->pushed)),
        overrides_of(*result)};
  };
}

editor::seams::ApplyWriter apply_writer(PushSpec push, std::string label, SharedRecords records,
                                        SessionEffects effects, std::optional<std::string> config) {
  return [push = std::move(push), label = std::move(label), records = std::move(records),
          effects = std::move(effects),
          config = std::move(config)](const std::optional<std::string>& theme,
                                      const std::string& target, core::Slots slots) -> Outcome {
    const core::SlotMap colours = to_slotmap(slots);
    if (!theme) {
      return rewrite_config(label, target, config, colours, *records, effects.env, false);
    }
    records->push_log.clear();
    records->failed = false;
    if (push.no_push) {
      records->push_log.push_back(NO_PUSH_LINE);
      return editor::seams::WriteOutcome{"apply blocked (--no-push) - terminal unchanged", {}};
    }
    const auto result = push_logged(colours, push, *theme, *records, effects, {});
    if (!result) return std::unexpected(result.error());
    if (result->failed) return editor::seams::WriteOutcome{"applied (unsaved) - push failed", {}};
    return editor::seams::WriteOutcome{
        fmt::format("applied (unsaved) \u2192 {}", pushed_names(result->pushed)),
        overrides_of(*result)};
  };
}

}  // namespace tintra::cli
