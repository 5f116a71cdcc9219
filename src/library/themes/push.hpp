#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/slots.hpp"
#include "library/backend.hpp"
#include "library/detect/candidates.hpp"
#include "library/detect/file_cache.hpp"
#include "library/detect/includes.hpp"
#include "library/env.hpp"
#include "library/format.hpp"
#include "library/themes/process.hpp"
#include "library/themes/reload.hpp"

// Pushing a theme into terminal configurations: choosing the targets, resolving each one's
// configuration, exporting a Ghostty theme file or editing colour lines in place, and asking the
// written terminals to reload once every target is done. Nothing here prints: every outcome is a
// report line of the result.
namespace tintra::library::themes {

// What to push where; built by the caller.
struct PushOptions {
  // Format words (`--to`); an entry may hold several separated by ",".
  std::vector<std::string> targets{};
  // `--format`, used only when `targets` is empty.
  std::optional<std::string> format{};
  // An explicit configuration file; it takes exactly one target.
  std::optional<std::string> config{};
  // The theme being pushed; it names an exported Ghostty theme file.
  std::optional<std::string> theme{};
  // Push nothing at all.
  bool no_push = false;
  // Always export a Ghostty theme file.
  bool ghostty_native = false;
  // Never export a Ghostty theme file; edit the file that holds the colours.
  bool ghostty_in_place = false;
  // Ask the written terminals to re-read their configuration afterwards.
  bool reload = true;
  // Configurations the caller has just created for this push: reported as created.
  std::vector<std::string> created{};
};

// What a push did.
struct PushResult {
  // Report lines in the order they arose, without a prefix.
  std::vector<std::string> lines;
  // (terminal word, the file found to hold its colours) of each target pushed, in push order: a
  // target is pushed when a file of its chain was written or already holds the push's colours where
  // the terminal reads them, or when the last line of every colour it sets, in whatever file,
  // already holds the push's colour.
  std::vector<std::pair<std::string, std::string>> pushed;
  // The terminal words of the targets reported as pushed into a file ("pushed to", keys inserted,
  // a theme file exported), in push order, whether or not the file's bytes changed: only a target
  // reported as already showing the theme's colours, with nothing written, is not among them.
  std::vector<std::string> pushed_to;
  // Terminal words whose reload request was made.
  std::vector<std::string> reloaded;
  // Ghostty's main configuration and the colour keys it still holds inline (byte order), when an
  // exported theme file is overridden by them.
  std::optional<std::pair<std::string, std::vector<std::string>>> shadowed;
  // Any target failed, or targets were tried and none was pushed.
  bool failed = false;
};

// The yes/no question asked before missing keys are inserted; an empty function asks nothing.
using Confirm = std::function<bool(std::string_view question)>;

// ---- One target

// The 22 slots as every writer of a push gets them: normalised colours, grey for a missing slot or
// a value that is no colour (which could otherwise break a configuration line).
core::SlotMap push_slots(const core::SlotMap& colours);

// True when a Ghostty target gets an exported theme file rather than an edit of `colour_file`:
// always with `native` (or without a main configuration), else when the theme line Ghostty
// follows (the last of the main configuration's chain) names a theme and the colours come from
// that theme's file, in whole or in part, or stand inline in the main configuration. Other
// formats, `in_place` and an unnamed theme always edit.
bool export_or_edit(std::string_view format, const std::string& colour_file,
                    const std::optional<std::string>& theme,
                    const std::optional<std::string>& main_config, bool native, bool in_place,
                    const EnvLookup& env);

// The refusal to write `theme`'s colours into a theme file named after another theme, or nothing
// when the write is allowed. A file counts as a theme file when it lies directly in the user's
// Ghostty themes directory, or when `names_theme_file` says Ghostty's theme line names it by path.
// The write is allowed anyway when every colour the file holds already equals the push's.
std::optional<std::string> foreign_theme(const std::string& file,
                                         const std::optional<std::string>& theme,
                                         const core::SlotMap& file_colours,
                                         const core::SlotMap& push_colours, bool names_theme_file,
                                         const EnvLookup& env);

// "  {format}: insert {n} missing key(s) ({keys}) into {file}? [y/N] "
std::string insert_prompt(std::string_view format, std::string_view file,
                          std::span<const std::string> missing);

// "{format}: inserted {n} missing key(s) into {file}: {keys}"
std::string inserted_line(std::string_view format, std::string_view file,
                          std::span<const std::string> inserted);

// ---- The push

// The back end's operations as values, so that the push is compiled once.
struct PushOps {
  detect::StubOps stub;
  std::expected<std::vector<std::string>, format::FsError> (*insert_missing)(
      std::string_view format, std::string_view path, const core::SlotMap& colours);
  // The bytes of a configuration file with the file they came from, and their replacement: an
  // edit in place reads each file of a chain once and writes back only the files whose bytes
  // change, each only while its path still leads to the file that was read (`backend::CHANGED`
  // otherwise). The replacement gives the new file, for a second write of the same path, and the
  // owner or group it could not keep.
  detect::ReadFile read_file;
  std::expected<backend::Replaced, format::FsError> (*replace_file)(std::string_view path,
                                                                    std::string_view bytes,
                                                                    const backend::FileId& read);
};

template <format::FormatStub B>
constexpr PushOps push_ops_of() {
  return {detect::ops_of<B>(), &B::insert_missing,
          [](std::string_view path) { return backend::read_file_id(path); },
          &backend::rewrite_same_file};
}

// Called with each file a direct edit is about to write and its bytes as read, every one of them
// before the first is written; a message refuses the edit, and then no file is written.
using BeforeWrite = std::function<std::expected<void, std::string>(const std::string& path,
                                                                   std::string_view bytes)>;

// A file of a chain that a direct edit does not write although it sets changed colours last, and
// the note that names it with those colours.
struct HeldFile {
  std::string path;
  std::string note;
  bool operator==(const HeldFile&) const = default;
};

// What a direct edit did: the files it wrote, in order, notes on written files whose owner or
// group could not be kept, and the files it held back.
struct ChainEdit {
  std::vector<std::string> written;
  std::vector<std::string> notes;
  // Each file not written although it sets changed colours last, once, in chain order.
  std::vector<HeldFile> held_files;
  // Slots the session changed that no file of the chain sets, in slot order: not written.
  std::vector<std::string> unset;
  // Slots the session changed whose line the terminal reads last stands in a file that is not
  // written (a system path), in slot order: not written either.
  std::vector<std::string> held;
};

// A direct edit of a configuration (`file`, the file that holds the colours, and the chain of
// `config`): each slot whose colour in `colours` differs from `opened` (what the session opened
// with, or last wrote) and from what the configuration shows takes it in the file whose line for
// it the terminal reads last (`detect::winning_files`), every line for it in that file, unless that
// file is a system path or a theme Ghostty ships (`held`, with a note naming the file and those
// slots); every other line keeps its bytes, those a later file overrides included, and a slot the
// chain does not set is never written. Only the files written are fenced: the other files of the
// chain, system files among them, stop nothing. A chain without any colour line gets a line for
// every slot in `file`. A file of the chain too large to read is refused ("{path}: file too
// large") and nothing is written; so is everything when `before_write` refuses one of the files.
// A failed write is its message. A "~" in an include directive is the home of `env`.
std::expected<ChainEdit, std::string> edit_chain(
    const PushOps& ops, const std::string& format, const std::string& file,
    const std::optional<std::string>& config, const core::SlotMap& colours,
    const core::SlotMap& opened, const BeforeWrite& before_write, const EnvLookup& env);

// Asks one terminal to reload; the report line, or empty when nothing was asked.
using Reload = std::function<std::string(std::string_view terminal)>;

// `push_confirm` on a back end given as values.
std::expected<PushResult, std::string> push_with(const PushOps& ops, const core::SlotMap& colours,
                                                 const PushOptions& options, const Reload& reload,
                                                 const Confirm& confirm, const EnvLookup& env);

// Pushes the colours (slot names to colours) into every target and then, with `options.reload`,
// asks each written terminal to reload through the reloader and the process table below
// `proc_root`. A failed target is reported and the next one still runs; only an unusable target
// list is a message, and then nothing is written. A target whose chain holds a file too large to
// read fails with "{format}: {path}: file too large", none of its files written. A target that
// writes no file and has none already holding the colours (a system file sets them last) is not
// pushed: no line names it so and it is not reloaded; when no target tried is pushed, the push
// has failed.
template <format::FormatStub B, ReloadBackend R>
std::expected<PushResult, std::string> push_confirm(const core::SlotMap& colours,
                                                    const PushOptions& options, const R& reloader,
                                                    const std::filesystem::path& proc_root,
                                                    const Confirm& confirm, const EnvLookup& env) {
  const Reload reload = [&](std::string_view terminal) {
    return reload_terminal_with(terminal, reloader, proc_root, env);
  };
  return push_with(push_ops_of<B>(), colours, options, reload, confirm, env);
}

}  // namespace tintra::library::themes
