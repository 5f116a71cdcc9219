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

std::optional<std::string> value_of(const CLI::Option* option) {
  if (option->count() == 0) return std::nullopt;
  return option->results().back();
}

bool given(const CLI::Option* option) {
  return option->count() > 0;
}

}  // namespace

ParseOutcome parse_args(const std::vector<std::string>& args) {
  auto normalised = normalise(args);
  if (!normalised) return UsageError{normalised.error()};

  CLI::App app{std::string(ABOUT), program_name(args)};
  app.set_version_flag("-V,--version", fmt::format("tintra {}", VERSION));
  const auto formats = CLI::IsMember(
      std::vector<std::string>(format::FORMAT_NAMES.begin(), format::FORMAT_NAMES.end()));
  auto* action = app.add_option("ACTION")->description(
      "One of show, edit, new, list, use, import (default: edit on a TTY, show off one)");
  auto* name = app.add_option("NAME")->description(
      "Theme name: new/import/use take one, edit/show/--dump read one");
  auto* format = app.add_option("-f,--format")
                     ->type_name("FORMAT")
                     ->check(formats)
                     ->description("Force a terminal format instead of detecting one");
  auto* config =
      app.add_option("-c,--config")->type_name("CONFIG")->description("Path to the config file");
  auto* force = app.add_flag("--force")->description("Replace an existing theme (new/import)");
  auto* from = app.add_option("--from")->type_name("FMT")->check(formats)->description(
      "Terminal format to read from (import, and the seed for new)");
  auto* to = app.add_option("--to")
                 ->type_name("FMT[,FMT...]")
                 ->description(
                     "Push targets for a theme save or `use` (default: the terminal you are in)");
  auto* no_push = app.add_flag("--no-push")
                      ->description("Write the theme file only, leave the terminal config alone");
  auto* native =
      app.add_flag("--ghostty-native")
          ->description("Always push ghostty as a theme file, even where the colours are inline");
  auto* in_place =
      app.add_flag("--ghostty-in-place")
          ->description("Never export a ghostty theme file: edit the file the colours hold");
  auto* no_reload = app.add_flag("--no-reload")
                        ->description("Do not ask the terminal to re-read its config after a push");
  auto* dump =
      app.add_flag("--dump")->description("Print the resolved colours as key=value and exit");
  auto* list_formats = app.add_flag("--formats")->description("List supported formats and exit");
  auto* porcelain =
      app.add_flag("--porcelain")
          ->description(
              "Machine-readable theme list (`list` only): `name \\t path \\t mtime-epoch`");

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

  Cli cli;
  cli.action = value_of(action);
  cli.name = value_of(name);
  cli.format = value_of(format);
  cli.config = value_of(config);
  cli.force = given(force);
  cli.from_fmt = value_of(from);
  cli.to = value_of(to);
  cli.no_push = given(no_push);
  cli.ghostty_native = given(native);
  cli.ghostty_in_place = given(in_place);
  cli.reload = !given(no_reload);
  cli.dump = given(dump);
  cli.formats = given(list_formats);
  cli.porcelain = given(porcelain);
  return cli;
}

}  // namespace tintra::cli
