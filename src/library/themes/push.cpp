#include "library/themes/push.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "format/format.hpp"
#include "library/backend.hpp"
#include "library/detect/configuration.hpp"
#include "library/detect/file_cache.hpp"
#include "library/detect/ghostty_theme.hpp"
#include "library/detect/includes.hpp"
#include "library/detect/paths.hpp"
#include "library/themes/export.hpp"
#include "library/themes/file.hpp"
#include "library/themes/no_colours.hpp"
#include "library/themes/store.hpp"

namespace tintra::library::themes {

namespace {

using tintra::format::format_list;

bool same_path(std::string_view a, std::string_view b) {
  return a.starts_with('/') == b.starts_with('/') && detect::components(a) == detect::components(b);
}

bool same_file(const std::string& a, const std::string& b) {
  return same_path(realpath(a), realpath(b));
}

// The file that the first name of the main configuration's theme line leads to in the user's
// themes directory; an absolute name stands for itself.
std::optional<std::string> named_theme_path(const std::vector<std::string>& names,
                                            const EnvLookup& env) {
  if (names.empty()) return std::nullopt;
  return detect::join(detect::ghostty_themes_dir(env), names.front());
}

// The theme line Ghostty follows for the main configuration (the last of its chain), its files
// read through the push's cache: its names and the file that holds it.
struct MainTheme {
  std::vector<std::string> names;
  std::optional<std::string> holder;
  // The theme file it leads to sets colours, which show wherever the chain sets none.
  bool shows = false;
};

MainTheme main_theme(const detect::StubOps& ops, const std::optional<std::string>& main_config,
                     const EnvLookup& env) {
  if (!main_config) return {};
  auto line =
      ops.files == nullptr
          ? detect::ghostty_chain_theme(*main_config, env)
          : detect::ghostty_chain_theme(
                *main_config, [&](std::string_view path) { return ops.files->bytes(path); }, env);
  if (!line) return {};
  const auto file = detect::ghostty_theme_file_named(line->names, env);
  const bool shows = file && !detect::read_colours(ops, "ghostty", *file).empty();
  return {std::move(line->names), std::move(line->holder), shows};
}

// `export_or_edit` with the main configuration's theme line already read.
bool export_or_edit_named(std::string_view format, const std::string& colour_file,
                          const std::optional<std::string>& theme,
                          const std::optional<std::string>& main_config, const MainTheme& line,
                          bool native, bool in_place, const EnvLookup& env) {
  if (format != "ghostty" || in_place || !theme) return false;
  if (!main_config || native) return true;
  const auto named = named_theme_path(line.names, env);
  if (!named) return false;
  // The theme file shows under whatever file of the chain holds colours: the colours live there.
  return line.shows || same_file(colour_file, *named) || same_file(colour_file, *main_config);
}

// The target list, or the message that ends the push before anything is written.
std::expected<std::vector<std::optional<std::string>>, std::string> target_list(
    const PushOptions& options, bool auto_mode) {
  std::vector<std::optional<std::string>> list;
  if (auto_mode) {
    for (const std::string_view word : tintra::format::FORMAT_NAMES)
      list.emplace_back(word);
  } else if (!options.targets.empty()) {
    // An entry may itself be a comma-separated list, so the entries read as one list.
    const auto words =
        tintra::format::parse_format_list(fmt::format("{}", fmt::join(options.targets, ",")));
    if (!words) return std::unexpected(words.error());
    list.assign(words->begin(), words->end());
    if (list.empty()) return std::unexpected(std::string("--to needs at least one format"));
  } else {
    list.push_back(options.format);
  }
  if (options.config && list.size() != 1) {
    return std::unexpected(fmt::format(
        "an explicit config path pushes exactly one target, got {} target names", list.size()));
  }
  return list;
}

// One file of a configuration's chain, read once: its colours as read and, when the push changes
// any of its colour values, the text to write instead of its bytes.
struct ChainFile {
  std::string path = {};
  // The file the path led to when it was read; only that file is replaced.
  backend::FileId id = {};
  std::string text = {};
  core::SlotMap colours = {};
  bool changed = false;
  // A system file is read, never written.
  bool writable = true;
  // A kitty file with an envinclude line takes colours from the environment too.
  bool envinclude = false;
  // A kitty file with a globinclude line that kitty refuses (an absolute pattern): not followed.
  bool refused_glob = false;
  // A writable file whose line the terminal reads last for some slot already holds the push's
  // colour there: left as it is, it still carries the theme.
  bool holds_push = false;
};

// The normalised colour a map gives a slot, or nothing when it holds none there.
std::optional<std::string> colour_of(const core::SlotMap& map, std::string_view slot) {
  const auto found = map.find(slot);
  return found != map.end() && core::is_colour_text(found->second)
             ? std::optional(core::normalize_colour_text(found->second))
             : std::nullopt;
}

// The slot colours a text sets; keys that are no slot names are dropped.
core::SlotMap slot_colours(const tintra::format::Format& record, std::string_view bytes) {
  core::SlotMap colours = detect::colours_in_bytes(record.name, bytes);
  std::erase_if(colours, [](const auto& entry) { return !core::find_slot(entry.first); });
  return colours;
}

// Takes each file of a chain from the cache, noting in `too_large` the first one too large to
// read ("{path}: file too large"). Unlike a missing or unreadable member, such a file surely sets
// what the terminal reads, so the chain is not written without it.
detect::TakeBytes taking(detect::FileCache& files_read, std::optional<std::string>& too_large) {
  return [&files_read, &too_large](std::string_view path) {
    auto bytes = files_read.take(path);
    if (!bytes && bytes.error().kind == backend::TOO_LARGE && !too_large) {
      too_large = backend::read_failure(path, bytes.error());
    }
    return bytes;
  };
}

// The colours of `colours` whose slots `path` wins (`detect::winning_files`): a line for any other
// slot in that file is overridden by a later one, so writing it would change nothing the terminal
// shows and lose what the file held.
core::SlotMap won_by(const detect::SlotFiles& winners, const std::string& path,
                     const core::SlotMap& colours) {
  core::SlotMap won;
  for (const auto& [slot, colour] : colours) {
    const auto winner = winners.find(slot);
    if (winner != winners.end() && winner->second == path) won.emplace(slot, colour);
  }
  return won;
}

// The file that holds the colours, then the configuration and its chain, each taken from the
// cache (read now if the resolution did not), and each file's rewrite: every slot in the file
// whose line the terminal reads last for it, every other line as it stands. Each file's text is
// held once, rewritten or not. The file that holds the colours comes first when it can be read.
struct Chain {
  std::vector<ChainFile> files;
  // For each slot the chain sets, the file whose line the terminal reads last.
  detect::SlotFiles winners;
  // The first file of the chain too large to read, as `taking` notes it.
  std::optional<std::string> too_large;
};

Chain read_chain(detect::FileCache& files_read, const std::string& format, const std::string& file,
                 const std::optional<std::string>& config, const core::SlotMap& colours,
                 const EnvLookup& env) {
  const tintra::format::Format& record = tintra::format::by_name(format);
  Chain chain;
  std::vector<detect::ChainText> texts =
      detect::read_configuration(format, file, config, taking(files_read, chain.too_large), env);
  chain.winners = detect::winning_files(format, file, config, texts, env);
  const detect::SlotFiles& winners = chain.winners;
  std::vector<ChainFile>& files = chain.files;
  for (detect::ChainText& text : texts) {
    ChainFile one;
    // A file read without its identity cannot be told from one put in its place: it is not
    // written.
    const auto id = files_read.identity(text.path);
    one.id = id.value_or(backend::FileId{});
    one.colours = slot_colours(record, text.bytes);
    // The push found its colour file passing over system files, so only a swap since can have
    // made it one: it is left to the writer, whose refusal then fails the push rather than a
    // "pushed to" line claiming it.
    one.writable = id && (text.path == file || detect::push_may_write(text.path, env));
    one.envinclude = format == "kitty" && detect::kitty_has_envinclude(text.bytes);
    one.refused_glob = format == "kitty" && detect::kitty_has_refused_glob(text.bytes, env);
    const core::SlotMap won = won_by(winners, text.path, colours);
    one.holds_push = one.writable && std::ranges::any_of(won, [&](const auto& entry) {
                       return colour_of(one.colours, entry.first) == entry.second;
                     });
    std::string rewritten = won.empty() ? std::string() : record.write_some(text.bytes, won);
    one.changed = !won.empty() && rewritten != text.bytes;
    one.text = one.changed ? std::move(rewritten) : std::move(text.bytes);
    std::string().swap(text.bytes);
    one.path = std::move(text.path);
    files.push_back(std::move(one));
  }
  // An unreadable colour file stands first all the same, never to be written: its text is unknown.
  if (files.empty() || files.front().path != file)
    files.insert(files.begin(), ChainFile{.path = file, .writable = false});
  return chain;
}

// The slots that no file of the chain sets, in slot order.
std::vector<std::string> missing_slots(const std::vector<ChainFile>& files) {
  std::vector<std::string> missing;
  for (const std::string_view slot : core::SLOT_NAMES) {
    const bool held = std::ranges::any_of(
        files, [&](const ChainFile& one) { return one.colours.contains(slot); });
    if (!held) missing.emplace_back(slot);
  }
  return missing;
}

// The note on a file of the chain that is not written while it sets `slots` (in slot order): a
// theme Ghostty ships is named as what it is, any other as a system path.
std::string unwritten_note(const std::string& format, const std::string& path,
                           const std::vector<std::string_view>& slots, const EnvLookup& env) {
  const std::string_view what =
      detect::is_shipped_theme(path, env) ? "a theme that ghostty ships" : "a system path";
  return fmt::format("{}: {} is {} and is not written; it still sets {}", format, path, what,
                     fmt::join(slots, ", "));
}

// The slots of `wanted` whose line the terminal reads last stands in `path` (`winners`) and holds
// another colour there (`held`, the colours read), in slot order: what a file that is not written
// still sets against the theme. A line a later file overrides sets nothing, and a last line that
// already holds the wanted colour shows it, whichever file it stands in. A push and a direct save
// name a file they cannot write by this one answer.
std::vector<std::string_view> still_sets(const detect::SlotFiles& winners, const std::string& path,
                                         const core::SlotMap& held, const core::SlotMap& wanted) {
  std::vector<std::string_view> slots;
  for (const std::string_view slot : core::SLOT_NAMES) {
    const auto winner = winners.find(slot);
    if (winner == winners.end() || winner->second != path) continue;
    const auto colour = colour_of(wanted, slot);
    if (colour && colour_of(held, slot) != colour) slots.push_back(slot);
  }
  return slots;
}

// The note on a file of the chain the push does not write, when it still sets colours of its own.
std::optional<std::string> system_note(const std::string& format, const ChainFile& one,
                                       const Chain& chain, const core::SlotMap& colours,
                                       const EnvLookup& env) {
  if (one.writable) return std::nullopt;
  const auto slots = still_sets(chain.winners, one.path, one.colours, colours);
  if (slots.empty()) return std::nullopt;
  return unwritten_note(format, one.path, slots, env);
}

// Whether every colour the chain sets already shows `colours`: each slot's last line holds the
// colour the push gives it, in whatever file it stands.
bool shows_already(const Chain& chain, const core::SlotMap& colours) {
  return !chain.winners.empty() && std::ranges::all_of(chain.winners, [&](const auto& entry) {
    const auto& [slot, path] = entry;
    const auto holder = std::ranges::find(chain.files, path, &ChainFile::path);
    return holder != chain.files.end() &&
           colour_of(holder->colours, slot) == colour_of(colours, slot);
  });
}

// What writing one file of a chain did: nothing (unchanged, or not to be written), or the file
// replaced.
using Written = std::optional<backend::Replaced>;

// Writes the file when the push changed it; its text is released afterwards, as only the file
// that takes missing keys needs its text again.
std::expected<Written, format::FsError> write_changed(const PushOps& ops, ChainFile& one,
                                                      bool keep_text) {
  if (!one.changed || !one.writable) return Written{};
  auto written = ops.replace_file(one.path, one.text, one.id);
  if (!written) return std::unexpected(written.error());
  one.id = written->id;
  one.changed = false;
  if (!keep_text) std::string().swap(one.text);
  return Written{std::move(*written)};
}

// The line for a written file that could not keep its owner or group.
std::optional<std::string> owner_line(std::string_view format, std::string_view path,
                                      const Written& written) {
  if (!written || !written->owner_change) return std::nullopt;
  return fmt::format("{}: {}", format, backend::owner_change_line(path, *written->owner_change));
}

// The file's text with lines for the missing slots, and the slots that it then sets.
std::pair<std::string, std::vector<std::string>> with_missing(
    const std::string& format, const std::string& text, const std::vector<std::string>& missing,
    const core::Slots& slots) {
  tintra::format::base::Missing pairs;
  for (const std::string& slot : missing)
    pairs.emplace_back(slot, slots[core::index_of(slot)]);
  std::string completed = tintra::format::insert_slots(format, text, pairs);
  const core::SlotMap now = slot_colours(tintra::format::by_name(format), completed);
  std::vector<std::string> gained;
  for (const std::string& slot : missing) {
    if (now.contains(slot)) gained.push_back(slot);
  }
  return {std::move(completed), std::move(gained)};
}

// One push in progress.
class Push {
 public:
  Push(const PushOps& ops, const core::SlotMap& colours, const PushOptions& options,
       const Confirm& confirm, const EnvLookup& env, bool auto_mode)
      : ops_(ops),
        colours_(push_slots(colours)),
        options_(options),
        confirm_(confirm),
        env_(env),
        auto_mode_(auto_mode) {}

  void target(const std::optional<std::string>& entry);
  void finish(const Reload& reload);
  PushResult take() { return std::move(result_); }

 private:
  void edit_in_place(detect::FileCache& files, const std::string& format, const std::string& file,
                     const std::optional<std::string>& config,
                     const std::vector<std::string>& main_names);
  bool missing_keys(const std::string& format, ChainFile& own,
                    const std::vector<std::string>& missing);
  void fail(std::string line) {
    result_.lines.push_back(std::move(line));
    result_.failed = true;
  }

  const PushOps& ops_;
  const core::SlotMap colours_;
  const PushOptions& options_;
  const Confirm& confirm_;
  const EnvLookup& env_;
  const core::Slots slots_ = backend::to_slots(colours_);
  const bool auto_mode_;
  PushResult result_;
  // The missing-keys question is asked at most once per push; its answer holds for every target.
  std::optional<bool> answer_;
  // What auto mode says after its failure when no target took the push.
  std::vector<std::string> refused_;
  // A target came as far as its files and took nothing: no file written, none holding the theme.
  bool unpushed_ = false;
};

void Push::target(const std::optional<std::string>& entry) {
  const std::optional<std::string_view> format =
      entry ? std::optional<std::string_view>(*entry) : std::nullopt;
  const std::optional<std::string_view> config =
      options_.config ? std::optional<std::string_view>(*options_.config) : std::nullopt;
  // Every file this target looks at is read once, here; the cache ends with the target, so that
  // no file outlives the target that read it.
  detect::FileCache files(ops_.read_file);
  PushOps ops = ops_;
  ops.stub.files = &files;
  detect::RootedResolution rooted = detect::resolve_rooted_for_push(ops.stub, format, config, env_);
  detect::Resolution& resolution = rooted.resolution;
  const std::string label = entry.value_or("terminal");

  std::optional<std::string> main_config;
  bool main_asked = false;
  std::optional<std::string> dangling;
  MainTheme line;
  if (!entry || *entry == "ghostty") {
    main_config = detect::ghostty_main_config(ops.stub, config, env_);
    main_asked = true;
    line = main_theme(ops.stub, main_config, env_);
    if (main_config) dangling = dangling_name(line.names, env_);
  }

  if (!resolution.format || !resolution.path) {
    if (!dangling) {
      // kitty's colours may lie behind a globinclude that kitty refuses: that is said with the
      // failure, which in auto mode comes once every target is passed over.
      std::vector<std::string> refused;
      if (!entry || *entry == "kitty") refused = refused_glob_lines(config, true, env_);
      if (auto_mode_) {
        std::ranges::move(refused, std::back_inserter(refused_));
        return;
      }
      const std::string message = resolution.error.value_or(
          fmt::format("cannot tell which format {} is - pass --format with one of {}",
                      options_.config.value_or("?"), format_list()));
      fail(fmt::format("{}: {}", label, message));
      std::ranges::move(refused, std::back_inserter(result_.lines));
      return;
    }
    if (!options_.theme || options_.ghostty_in_place) {
      const char* hint = options_.theme
                             ? "drop --ghostty-in-place to have tintra export it"
                             : "save the buffer as a theme (N) and tintra will export it";
      return fail(fmt::format("{}: {} points at theme '{}', which is not on disk - {}", label,
                              *main_config, *dangling, hint));
    }
    // The theme line names a file that is gone: exporting the theme under its own name repairs
    // the pointer, so the main configuration stands in for the missing colour file.
    if (!main_config) core::broken_invariant("dangling needs main");
    resolution = {"ghostty", *main_config, std::nullopt};
    rooted.config = main_config;
  }

  const std::string& resolved_format = *resolution.format;
  const std::string& file = *resolution.path;
  if (resolved_format == "ghostty" && !main_asked) {
    main_config = detect::ghostty_main_config(ops.stub, config, env_);
    line = main_theme(ops.stub, main_config, env_);
  }
  if (export_or_edit_named(resolved_format, file, options_.theme, main_config, line,
                           options_.ghostty_native, options_.ghostty_in_place, env_)) {
    if (!options_.theme) core::broken_invariant("export needs a name");
    const bool created = main_config && std::ranges::any_of(options_.created, [&](const auto& one) {
                           return same_file(one, *main_config);
                         });
    return export_ghostty_native(ops, *options_.theme, colours_, main_config, line.holder, dangling,
                                 created, result_, env_);
  }
  edit_in_place(files, resolved_format, file, rooted.config, line.names);
}

void Push::edit_in_place(detect::FileCache& files_read, const std::string& format,
                         const std::string& file, const std::optional<std::string>& config,
                         const std::vector<std::string>& main_names) {
  Chain chain = read_chain(files_read, format, file, config, colours_, env_);
  if (chain.too_large) return fail(fmt::format("{}: {}", format, *chain.too_large));
  std::vector<ChainFile>& files = chain.files;
  const bool holds =
      std::ranges::any_of(files, [](const ChainFile& one) { return !one.colours.empty(); });
  if (!holds) {
    if (auto_mode_) return;
    fail(fmt::format("{}: {}", format, no_colours_reason(file)));
    for (const ChainFile& one : files) {
      if (one.refused_glob) result_.lines.push_back(refused_glob_line(one.path));
    }
    return;
  }
  ChainFile& own = files.front();
  const std::vector<std::string> missing = missing_slots(files);
  // A theme file named on Ghostty's theme line by its path is as much a theme file as one in the
  // themes directory. Only a file the push writes can cross two themes: one whose colour lines
  // change, or the one that may take the missing keys.
  const auto named = format == "ghostty" ? named_theme_path(main_names, env_) : std::nullopt;
  for (const ChainFile& one : files) {
    if (!one.writable || !(one.changed || (&one == &own && !missing.empty()))) continue;
    const bool names_theme_file = named && named->starts_with('/') && same_file(*named, one.path);
    if (auto refusal = foreign_theme(one.path, options_.theme, one.colours, colours_,
                                     names_theme_file, env_)) {
      return fail(fmt::format("ghostty: {}", *refusal));
    }
  }
  // A shipped theme read where it lies, as its copy could not be made, is Ghostty's own file.
  if (detect::is_shipped_theme(own.path, env_)) {
    return fail(
        fmt::format("{}: {} is a theme that ghostty ships and is not written", format, own.path));
  }
  // Each file written is named. A push that changes no line at all still names the file that
  // already holds the colours, once; a file left as it was whose lines a later (system) file
  // overrides carries none of them, and a target with no file named took nothing.
  const bool changes =
      std::ranges::any_of(files, [](const ChainFile& one) { return one.changed && one.writable; });
  bool pushed = false;
  const auto name = [&](const ChainFile& one, const Written& written) {
    if (!written && (changes || pushed || !one.holds_push)) return;
    pushed = true;
    result_.lines.push_back(fmt::format("{}: pushed to {}", format, one.path));
    if (auto line = owner_line(format, one.path, written))
      result_.lines.push_back(std::move(*line));
  };
  const auto written = write_changed(ops_, own, true);
  if (!written) {
    return fail(fmt::format("{}: {}", format, backend::write_failure(file, written.error())));
  }
  name(own, *written);
  // Every other file that holds a line the terminal reads last takes the push too, wherever it
  // stands.
  for (auto one = files.begin() + 1; one != files.end(); ++one) {
    if (auto note = system_note(format, *one, chain, colours_, env_)) {
      result_.lines.push_back(std::move(*note));
    }
    if (auto other = write_changed(ops_, *one, false); !other) {
      fail(fmt::format("{}: {}", format, backend::write_failure(one->path, other.error())));
    } else {
      name(*one, *other);
    }
  }
  // Nothing needed writing and no file the push may write holds the theme, yet every colour's last
  // line already shows it (in a system file, say): the theme is in place, and that is no failure.
  // Whether anything was written is known only once the missing keys were offered: the line
  // takes its place here when they are.
  const bool in_place = !pushed && !changes && shows_already(chain, colours_);
  const std::size_t in_place_at = result_.lines.size();
  const auto from_env = std::ranges::find_if(files, &ChainFile::envinclude);
  if (from_env != files.end()) {
    result_.lines.push_back(fmt::format(
        "{}: {} has an envinclude line; colours set through the environment are not written",
        format, from_env->path));
  }
  const auto refused = std::ranges::find_if(files, &ChainFile::refused_glob);
  if (refused != files.end()) result_.lines.push_back(refused_glob_line(refused->path));
  // Keys inserted take effect too: the file that took them was written, and is named as pushed
  // where no other file was.
  const bool inserted = missing_keys(format, own, missing);
  if (!pushed && (inserted || in_place)) {
    result_.lines.insert(
        result_.lines.begin() + static_cast<std::ptrdiff_t>(in_place_at),
        inserted ? fmt::format("{}: pushed to {}", format, own.path)
                 : fmt::format("{}: {} already shows the theme's colours - nothing written", format,
                               file));
  }
  if (pushed || inserted || in_place) {
    result_.pushed.emplace_back(format, file);
    if (pushed || inserted) result_.pushed_to.push_back(format);
  } else {
    unpushed_ = true;
  }
}

// Returns whether any key was inserted.
bool Push::missing_keys(const std::string& format, ChainFile& own,
                        const std::vector<std::string>& missing) {
  if (missing.empty()) return false;
  // The question names only what the insertion is going to write; a slot the format has no
  // line for is never offered.
  auto [completed, insertable] = own.writable ? with_missing(format, own.text, missing, slots_)
                                              : std::pair<std::string, std::vector<std::string>>{};
  std::string().swap(own.text);
  if (confirm_ && !answer_ && !insertable.empty()) {
    answer_ = confirm_(insert_prompt(format, own.path, insertable));
  }
  std::vector<std::string> inserted;
  if (confirm_ && answer_.value_or(false) && !insertable.empty()) {
    if (auto written = ops_.replace_file(own.path, completed, own.id); written) {
      own.id = written->id;
      inserted = std::move(insertable);
      result_.lines.push_back(inserted_line(format, own.path, inserted));
      if (auto line = owner_line(format, own.path, Written{std::move(*written)})) {
        result_.lines.push_back(std::move(*line));
      }
    } else {
      fail(fmt::format("{}: {}", format, backend::write_failure(own.path, written.error())));
    }
  }
  std::vector<std::string> left = missing;
  std::erase_if(left, [&](const std::string& key) {
    return std::ranges::find(inserted, key) != inserted.end();
  });
  if (!left.empty()) {
    result_.lines.push_back(
        fmt::format("{}: not carried by this config: {}", format, fmt::join(left, ", ")));
  }
  return !inserted.empty();
}

void Push::finish(const Reload& reload) {
  if (result_.pushed.empty() && !result_.failed) {
    // Each target tried has already said what holds its colours; the push as a whole took nothing.
    if (unpushed_) {
      result_.failed = true;
      result_.lines.emplace_back(
          "nothing pushed: no configuration tried could take the theme's colours");
    } else if (auto_mode_) {
      fail(fmt::format("found no terminal config with colours; pass --format with one of {}",
                       format_list()));
      std::ranges::move(refused_, std::back_inserter(result_.lines));
    }
  }
  if (!options_.reload) return;
  // Only after every file is written, so that no terminal reads a half-pushed theme.
  for (const auto& [terminal, path] : result_.pushed) {
    std::string line = reload(terminal);
    if (line.empty()) continue;
    result_.lines.push_back(std::move(line));
    result_.reloaded.push_back(terminal);
  }
}

}  // namespace

core::SlotMap push_slots(const core::SlotMap& colours) {
  core::SlotMap out;
  for (const std::string_view slot : core::SLOT_NAMES) {
    out.emplace(std::string(slot), slot_value(colours, slot));
  }
  return out;
}

bool export_or_edit(std::string_view format, const std::string& colour_file,
                    const std::optional<std::string>& theme,
                    const std::optional<std::string>& main_config, bool native, bool in_place,
                    const EnvLookup& env) {
  if (format != "ghostty" || in_place || !theme) return false;
  if (!main_config || native) return true;
  return export_or_edit_named(format, colour_file, theme, main_config,
                              main_theme(detect::ops_of<backend::RealBackend>(), main_config, env),
                              native, in_place, env);
}

std::optional<std::string> foreign_theme(const std::string& file,
                                         const std::optional<std::string>& theme,
                                         const core::SlotMap& file_colours,
                                         const core::SlotMap& push_colours, bool names_theme_file,
                                         const EnvLookup& env) {
  if (!theme) return std::nullopt;
  const std::string name = core::text::lossy(detect::file_name(file).value_or(""));
  if (name == *theme) return std::nullopt;
  if (!names_theme_file) {
    const auto dir = detect::parent(realpath(file));
    if (!dir || !same_path(*dir, realpath(detect::ghostty_themes_dir(env)))) return std::nullopt;
  }
  for (const std::string_view slot : core::SLOT_NAMES) {
    const auto held = file_colours.find(slot);
    if (held == file_colours.end() || held->second == slot_value(push_colours, slot)) continue;
    return fmt::format(
        "refusing to write theme '{}' into {}: that is the theme file for '{}', and a save must "
        "never cross two themes' names - drop --ghostty-in-place to export '{}' as its own theme "
        "file",
        *theme, file, name, *theme);
  }
  return std::nullopt;
}

std::string insert_prompt(std::string_view format, std::string_view file,
                          std::span<const std::string> missing) {
  return fmt::format("  {}: insert {} missing key(s) ({}) into {}? [y/N] ", format, missing.size(),
                     fmt::join(missing, ", "), file);
}

std::string inserted_line(std::string_view format, std::string_view file,
                          std::span<const std::string> inserted) {
  return fmt::format("{}: inserted {} missing key(s) into {}: {}", format, inserted.size(), file,
                     fmt::join(inserted, ", "));
}

std::expected<ChainEdit, std::string> edit_chain(
    const PushOps& ops, const std::string& format, const std::string& file,
    const std::optional<std::string>& config, const core::SlotMap& colours,
    const core::SlotMap& opened, const BeforeWrite& before_write, const EnvLookup& env) {
  if (!tintra::format::is_format_word(format)) {
    return std::unexpected(
        fmt::format("unknown format '{}' (choose from {})", format, format_list()));
  }
  const tintra::format::Format& record = tintra::format::by_name(format);
  // Each file is written only while its path still leads to the file read here.
  detect::FileCache files_read(ops.read_file);
  std::optional<std::string> too_large;
  std::vector<detect::ChainText> files =
      detect::read_configuration(format, file, config, taking(files_read, too_large), env);
  if (too_large) return std::unexpected(std::move(*too_large));
  if (files.empty() || files.front().path != file) {
    // The file could not be read; asked again, it says why.
    const auto again = ops.read_file(file);
    return std::unexpected(again ? std::string("cannot read ") + file
                                 : backend::write_failure(file, again.error()));
  }
  // Only what the user changed is written: a slot the chain does not set never is, and a colour
  // the session left as it opened keeps every line that sets it, even where the file was changed
  // by someone else meanwhile.
  const core::SlotMap shown = detect::effective_colours(format, file, config, files, env);
  // Each changed colour goes into the one file whose line for it the terminal reads last.
  const detect::SlotFiles winners = detect::winning_files(format, file, config, files, env);
  core::SlotMap changed;
  ChainEdit edit;
  for (const std::string_view slot : core::SLOT_NAMES) {
    std::optional<std::string> colour = colour_of(colours, slot);
    // A slot the session opened without shows grey.
    if (!colour || *colour == colour_of(opened, slot).value_or(std::string(core::GREY))) continue;
    const auto value = shown.find(slot);
    if (value == shown.end()) {
      edit.unset.emplace_back(slot);
    } else if (*colour != value->second) {
      changed.emplace(slot, std::move(*colour));
    }
  }
  // Every file to write is known, and `before_write` has let each of them through, before the
  // first is written: a save stops whole, never after part of the chain.
  std::vector<std::pair<const detect::ChainText*, std::string>> planned;
  const auto write = [&](const detect::ChainText& one,
                         const std::string& text) -> std::expected<void, std::string> {
    const std::string& path = one.path;
    const auto id = files_read.identity(path);
    if (!id) return std::unexpected(fmt::format("cannot read {}", path));
    auto written = ops.replace_file(path, text, *id);
    if (!written) return std::unexpected(backend::write_failure(path, written.error()));
    if (auto line = owner_line(format, path, Written{std::move(*written)})) {
      edit.notes.push_back(std::move(*line));
    }
    if (std::ranges::find(edit.written, path) == edit.written.end()) edit.written.push_back(path);
    return {};
  };
  // Only the files written are fenced: a system file or a shipped theme elsewhere in the chain
  // stops nothing. A colour whose last line stands in a file that is not written would take
  // effect nowhere: it is named, not claimed written, and so is the file, for the colours the
  // session changed that it sets last.
  for (const detect::ChainText& one : files) {
    if (!detect::push_may_write(one.path, env)) {
      // The colours shown are those of each slot's last line: in this file, its own.
      const auto slots = still_sets(winners, one.path, shown, changed);
      const bool named =
          std::ranges::find(edit.held_files, one.path, &HeldFile::path) != edit.held_files.end();
      if (slots.empty() || named) continue;
      edit.held.insert(edit.held.end(), slots.begin(), slots.end());
      edit.held_files.push_back({one.path, unwritten_note(format, one.path, slots, env)});
      continue;
    }
    const core::SlotMap won = won_by(winners, one.path, changed);
    if (won.empty()) continue;
    std::string text = record.write_some(one.bytes, won);
    if (text == one.bytes) continue;
    planned.emplace_back(&one, std::move(text));
  }
  std::ranges::sort(edit.held, {}, [](const std::string& slot) { return core::index_of(slot); });
  // A configuration without any colour line (one just created for a seeded session) would be
  // "saved" untouched; it gets a line for every slot instead.
  if (shown.empty() && detect::push_may_write(files.front().path, env)) {
    std::vector<std::string> every(core::SLOT_NAMES.begin(), core::SLOT_NAMES.end());
    auto [completed, gained] =
        with_missing(format, files.front().bytes, every, backend::to_slots(colours));
    if (!gained.empty()) {
      planned.emplace_back(&files.front(), std::move(completed));
      std::erase_if(edit.unset, [&](const std::string& slot) {
        return std::ranges::find(gained, slot) != gained.end();
      });
    }
  }
  if (before_write) {
    for (const auto& [one, text] : planned) {
      if (auto allowed = before_write(one->path, one->bytes); !allowed) {
        return std::unexpected(std::move(allowed.error()));
      }
    }
  }
  for (const auto& [one, text] : planned) {
    if (auto written = write(*one, text); !written) return std::unexpected(written.error());
  }
  return edit;
}

std::expected<PushResult, std::string> push_with(const PushOps& ops, const core::SlotMap& colours,
                                                 const PushOptions& options, const Reload& reload,
                                                 const Confirm& confirm, const EnvLookup& env) {
  if (options.no_push) return PushResult{};
  const bool auto_mode = options.targets.empty() && !options.format && !options.config;
  const auto targets = target_list(options, auto_mode);
  if (!targets) return std::unexpected(targets.error());
  Push push(ops, colours, options, confirm, env, auto_mode);
  for (const auto& entry : *targets)
    push.target(entry);
  push.finish(reload);
  return push.take();
}

}  // namespace tintra::library::themes
