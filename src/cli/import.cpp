#include "cli/import.hpp"

#include <fmt/format.h>

#include "cli/target.hpp"
#include "cli/write.hpp"
#include "library/themes/listing.hpp"
#include "library/themes/names.hpp"

namespace tintra::cli {

int cmd_import(const Cli& cli, const std::optional<std::string>& given, std::ostream& out,
               std::ostream& err, const library::EnvLookup& env) {
  const auto checked = checked_name(given, "import", err);
  if (!checked) return 1;
  const std::string& name = *checked;
  // `--format` names the source too when `--from` does not, as it does for new.
  const auto& format = cli.from_fmt ? cli.from_fmt : cli.format;
  const auto rooted = resolve_trio_rooted(format, cli.config, env);
  const auto& found = rooted.resolution;
  if (found.error) {
    fail(err, *found.error);
    tell_refused_globs(err, format, cli.config, env);
    return 1;
  }
  const core::SlotMap colours = config_colours(rooted, env);
  if (colours.empty()) {
    fail(err, no_colours_reason(*found.path, fmt::format("no colours found in {}", *found.path)));
    tell_refused_globs(err, found.format, cli.config, env);
    return 1;
  }
  const std::string origin = fmt::format("{}:{}", *found.format, *found.path);
  const auto created = library::themes::create_with(name, colours, origin, cli.force,
                                                    library::themes::system_now(), env);
  if (!created) {
    fail(err, created.error());
    return 1;
  }
  if (const auto note = grey_slots_note(colours, *found.path)) fail(err, *note);
  write_line(out, fmt::format("  imported {}  {}", name, *library::themes::theme_path(name, env)));
  write_line(out, fmt::format("  from {}", origin));
  write_line(out, "");
  return 0;
}

}  // namespace tintra::cli
