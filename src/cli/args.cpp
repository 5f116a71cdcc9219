#include "cli/args.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <expected>

#include "core/safe_text.hpp"
#include "core/text.hpp"
#include "format/format.hpp"

namespace tintra::cli {
namespace {

constexpr std::array<std::string_view, 4> VALUE_OPTIONS = {"--format", "--config", "--from",
                                                           "--to"};
constexpr std::array<std::string_view, 10> FLAG_OPTIONS = {
    "--force",   "--no-push",   "--ghostty-native", "--ghostty-in-place", "--no-reload", "--dump",
    "--formats", "--porcelain", "--help",           "--version"};

bool one_of(std::string_view word, auto const& words) {
  return std::ranges::find(words, word) != words.end();
}

// CLI11 reads "-f=kitty" as the value "=kitty", refuses "--to=" and lets "--force=1" through;
// the surface users know reads the first as kitty, the second as an empty value and refuses the
// third. So the list is brought into a form on which CLI11 agrees before it parses: every
// attached value is split off into its own argument, and a flag with an attached value is an
// error here. Arguments after "--" and option values are left as they are.
std::expected<std::vector<std::string>, std::string> normalise(
    const std::vector<std::string>& args) {
  std::vector<std::string> out;
  if (std::ranges::any_of(args, [](const std::string& a) { return !core::text::is_valid_utf8(a); }))
    return std::unexpected("invalid UTF-8 was detected in one or more arguments");
  bool verbatim = false;
  bool value_next = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (verbatim || value_next) {
      value_next = false;
      out.push_back(arg);
      continue;
    }
    if (arg == "--") {
      verbatim = true;
      out.push_back(arg);
      continue;
    }
    if (arg.starts_with("--")) {
      const std::size_t eq = arg.find('=');
      const std::string key = arg.substr(0, eq);
      if (one_of(key, VALUE_OPTIONS)) {
        out.push_back(key);
        if (eq == std::string::npos) {
          value_next = true;
        } else {
          out.push_back(arg.substr(eq + 1));
        }
        continue;
      }
      if (eq != std::string::npos && one_of(key, FLAG_OPTIONS))
        return std::unexpected(fmt::format("{} takes no value", key));
      out.push_back(arg);
      continue;
    }
    if (arg.size() >= 2 && arg[0] == '-') {
      const std::string key = arg.substr(0, 2);
      const bool attached = arg.size() > 2 && arg[2] == '=';
      if (key == "-f" || key == "-c") {
        if (arg.size() == 2) {
          value_next = true;
        } else if (attached) {
          out.push_back(key);
          out.push_back(arg.substr(3));
          continue;
        }
      } else if (attached && (key == "-h" || key == "-V")) {
        return std::unexpected(fmt::format("{} takes no value", key));
      }
    }
    out.push_back(arg);
  }
  return out;
}

// The usage line names the program by the file name it was started under; "tintra" when the
// list carries no usable path. Control characters of that name never reach the terminal.
std::string program_name(const std::vector<std::string>& args) {
  std::string_view path = args.empty() ? std::string_view() : std::string_view(args.front());
  while (path.size() > 1 && path.ends_with('/'))
    path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (file.empty() || file == "." || file == "..") return "tintra";
  return core::text::terminal_safe(file);
}

}  // namespace

ParseOutcome parse_args(const std::vector<std::string>& args) {
  auto normalised = normalise(args);
  if (!normalised) return UsageError{normalised.error()};

  CLI::App app{std::string(ABOUT), program_name(args)};
  app.set_version_flag("-V,--version", fmt::format("tintra {}", VERSION));
  const auto formats = CLI::IsMember(
      std::vector<std::string>(format::FORMAT_NAMES.begin(), format::FORMAT_NAMES.end()));
  Cli cli;
  bool no_reload = false;
  // A value option and the name its value has in the help; positionals name none ("ACTION", not
  // "ACTION TEXT").
  const auto option = [&app](std::string names, std::optional<std::string>& field, std::string type,
                             std::string description) {
    return app.add_option(std::move(names), field)
        ->type_name(std::move(type))
        ->description(std::move(description));
  };
  option("ACTION", cli.action, "",
         "One of show, edit, new, list, use, import (default: edit on a TTY, show off one)");
  option("NAME", cli.name, "", "Theme name: new/import/use take one, edit/show/--dump read one");
  option("-f,--format", cli.format, "FORMAT", "Force a terminal format instead of detecting one")
      ->check(formats);
  option("-c,--config", cli.config, "CONFIG", "Path to the config file");
  app.add_flag("--force", cli.force)->description("Replace an existing theme (new/import)");
  option("--from", cli.from_fmt, "FMT",
         "Terminal format to read from (import, and the seed for new)")
      ->check(formats);
  option("--to", cli.to, "FMT[,FMT...]",
         "Push targets for a theme save or `use` (default: the config --format or --config "
         "names, else every ghostty, kitty and alacritty config that holds colours)");
  app.add_flag("--no-push", cli.no_push)
      ->description("Write the theme file only, leave the terminal config alone");
  app.add_flag("--ghostty-native", cli.ghostty_native)
      ->description("Always push ghostty as a theme file, even where the colours are inline");
  app.add_flag("--ghostty-in-place", cli.ghostty_in_place)
      ->description("Never export a ghostty theme file: edit the file the colours hold");
  app.add_flag("--no-reload", no_reload)
      ->description("Do not ask the terminal to re-read its config after a push");
  app.add_flag("--dump", cli.dump)->description("Print the resolved colours as key=value and exit");
  app.add_flag("--formats", cli.formats)->description("List supported formats and exit");
  app.add_flag("--porcelain", cli.porcelain)
      ->description("Machine-readable theme list (`list` only): `name \\t path \\t mtime-epoch`");

  // CLI11 takes its list back to front.
  std::vector<std::string> reversed(normalised->rbegin(), normalised->rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return Printout{app.help()};
  } catch (const CLI::CallForAllHelp&) {
    return Printout{app.help("", CLI::AppFormatMode::All)};
  } catch (const CLI::CallForVersion& e) {
    return Printout{std::string(e.what()) + "\n"};
  } catch (const CLI::ParseError& e) {
    return UsageError{e.what()};
  }

  cli.reload = !no_reload;
  return cli;
}

}  // namespace tintra::cli
