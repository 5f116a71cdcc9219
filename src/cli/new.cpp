#include "cli/new.hpp"

#include <fmt/format.h>

#include "cli/edit.hpp"
#include "cli/target.hpp"
#include "cli/write.hpp"
#include "library/themes/file.hpp"
#include "library/themes/listing.hpp"
#include "library/themes/names.hpp"
#include "library/themes/ramp.hpp"
#include "library/themes/store.hpp"

namespace tintra::cli {
namespace {

// The colours a new theme starts from, where they came from (none for the ramp), and the note
// naming the slots that source left grey.
struct Seed {
  core::SlotMap colours;
  std::optional<std::string> source;
  std::optional<std::string> grey_note;
};

// The configuration the options name, or the first with colours; else the ramp, with a note
// when the user asked for a configuration that could not give any.
Seed choose_seed(const Cli& cli, std::ostream& err, const library::EnvLookup& env) {
  const auto& format = cli.from_fmt ? cli.from_fmt : cli.format;
  const auto rooted = resolve_trio_rooted(format, cli.config, env);
  const auto& found = rooted.resolution;
  if (!found.error) {
    core::SlotMap colours = config_colours(rooted, env);
    if (!colours.empty()) {
      auto note = grey_slots_note(colours, *found.path);
      return {std::move(colours), fmt::format("{}:{}", *found.format, *found.path),
              std::move(note)};
    }
  }
  if (cli.from_fmt || cli.format || cli.config) {
    const std::string reason =
        found.error ? *found.error
                    : no_colours_reason(*found.path, fmt::format("no colours in {}", *found.path));
    fail(err, fmt::format("{} - seeding from the ramp", reason));
  }
  // The ramp stands in for colours that a globinclude kitty refuses may have hidden: that is said
  // whether or not a configuration was asked for.
  tell_refused_globs(err, found.error ? format : found.format, cli.config, env);
  return {library::themes::ramp_slots(), std::nullopt, std::nullopt};
}

}  // namespace

int cmd_new(const Cli& cli, const std::optional<std::string>& given, const PushSpec& push,
            std::ostream& out, std::ostream& err, bool interactive,
            std::optional<app::shell::SessionRunner> runner, const library::EnvLookup& env) {
  const auto checked = checked_name(given, "new", err);
  if (!checked) return 1;
  const std::string& name = *checked;
  const Seed seed = choose_seed(cli, err, env);
  const auto created = library::themes::create_with(name, seed.colours, seed.source, cli.force,
                                                    library::themes::system_now(), env);
  if (!created) {
    fail(err, created.error());
    return 1;
  }
  if (seed.grey_note) fail(err, *seed.grey_note);
  if (const auto state = library::themes::set_current(name, env); !state) {
    fail(err, fmt::format("cannot write state: {}", state.error()));
    return 1;
  }
  auto loaded = library::themes::load(name, env);
  if (!loaded) {
    fail(err, loaded.error());
    return 1;
  }
  Target target{name, fmt::format("theme {}", name), *library::themes::theme_path(name, env),
                std::move(loaded->colors), false};
  const int status = run_editor(std::move(target), push, out, err, interactive, std::move(runner),
                                system_effects(env));
  write_line(out, fmt::format("  new theme {}  {}", name, *created));
  write_line(out, seed.source ? fmt::format("  seeded from {}", *seed.source)
                              : std::string("  seeded from the built-in ramp"));
  write_line(out, "");
  return status;
}

}  // namespace tintra::cli
