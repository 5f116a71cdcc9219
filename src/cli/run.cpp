#include "cli/run.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <new>
#include <variant>

#include "cli/args.hpp"
#include "cli/dump.hpp"
#include "cli/edit.hpp"
#include "cli/import.hpp"
#include "cli/list.hpp"
#include "cli/new.hpp"
#include "cli/push.hpp"
#include "cli/show.hpp"
#include "cli/target.hpp"
#include "cli/use.hpp"
#include "cli/write.hpp"
#include "core/safe_text.hpp"
#include "core/text.hpp"
#include "format/format.hpp"
#include "library/detect/ghostty_theme.hpp"
#include "library/themes/listing.hpp"
#include "library/themes/names.hpp"
#include "library/themes/store.hpp"

namespace tintra::cli {
namespace {

bool is_action_word(std::string_view word) {
  return std::ranges::find(ACTION_WORDS, word) != ACTION_WORDS.end();
}

// The checks that run before anything is read from disk, so a mistake in the flags is reported
// the same way on every machine. Gives the status of a command they end, else nothing.
std::optional<int> check_flags(const Cli& cli, std::optional<std::string>& action,
                               std::optional<std::string>& name, std::ostream& out,
                               std::ostream& err) {
  if (action && is_action_word(*action) && cli.dump &&
      (*action == "import" || *action == "list" || *action == "use" || *action == "new")) {
    fail2(err, fmt::format("--dump cannot be combined with {}", *action));
    return 2;
  }
  if (action && !is_action_word(*action)) {
    // A lone theme name is short for the default action on that theme.
    if (name || !library::themes::valid_name(*action)) {
      fail2(err, fmt::format("unknown action '{}' (choose from {})", *action,
                             fmt::join(ACTION_WORDS, ", ")));
      return 2;
    }
    name = std::move(action);
    action.reset();
  }
  if (cli.porcelain) {
    if (action != "list") {
      fail2(err, "--porcelain needs list");
      return 2;
    }
    if (cli.formats) {
      fail2(err, "--porcelain cannot be combined with --formats");
      return 2;
    }
  }
  if (cli.formats) {
    std::string block;
    for (std::string_view word : format::FORMAT_NAMES)
      append_line(block, word);
    write_raw(out, block);
    return 0;
  }
  return std::nullopt;
}

// Without a name, an edit (or a defaulted action) opens the current theme while its file is
// there, else the terminal configuration directly, saying why when the library has themes.
std::optional<Target> current_or_direct_target(const Cli& cli, std::ostream& err,
                                               const library::EnvLookup& env) {
  const auto current = library::themes::current(env);
  if (!current) {
    if (!library::themes::list_themes(env).empty())
      fail(err,
           "no current theme set - editing the terminal config directly (tintra use <name> to "
           "pick one)");
    return edit_direct_target(cli, env);
  }
  const auto path = library::themes::theme_path(*current, env);
  std::error_code ec;
  if (path && std::filesystem::is_regular_file(*path, ec)) return theme_target(*current, err, env);
  fail(err, fmt::format("current theme {} no longer exists - editing the terminal config directly",
                        *current));
  return edit_direct_target(cli, env);
}

int show_or_edit(const Cli& cli, std::string_view action, bool given,
                 const std::optional<std::string>& name, const PushSpec& push, std::ostream& out,
                 std::ostream& err, bool interactive,
                 std::optional<app::shell::SessionRunner> runner, const library::EnvLookup& env) {
  std::optional<Target> target;
  if (name) {
    target = theme_target(*name, err, env);
  } else if (action == "show" && given) {
    auto shown = shown_config_target(cli, env);
    if (!shown) {
      fail(err, shown.error());
      tell_refused_globs(err, cli.format, cli.config, env);
      return 1;
    }
    target = std::move(*shown);
  } else {
    target = current_or_direct_target(cli, err, env);
  }
  if (!target) return 1;
  if (cli.dump) {
    dump_target(*target, out);
    return 0;
  }
  if (action == "edit")
    return run_editor(std::move(*target), push, out, err, interactive, std::move(runner),
                      system_effects(env));
  const std::optional<std::string> columns = env("COLUMNS");
  const std::size_t width = preview_width(interactive, columns ? columns->c_str() : nullptr);
  write_raw(out, static_preview(target->label, target->path, target->colours, width) + "\n");
  return 0;
}

}  // namespace

std::size_t preview_width(bool interactive, const char* columns) {
  constexpr std::size_t FALLBACK = 80;
  if (!interactive) return 96;
  if (columns == nullptr) return FALLBACK;
  std::string_view text = columns;
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, core::text::is_ascii_digit)) return FALLBACK;
  std::size_t width = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
  if (ec != std::errc() || end != text.data() + text.size()) return FALLBACK;
  return width;
}

namespace {

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool interactive, std::optional<app::shell::SessionRunner> runner,
                const library::EnvLookup& env) {
  ParseOutcome parsed = parse_args(args);
  if (const auto* printout = std::get_if<Printout>(&parsed)) {
    write_raw(out, printout->text);
    return 0;
  }
  if (const auto* usage = std::get_if<UsageError>(&parsed)) {
    std::string_view report = usage->report;
    if (report.starts_with("error: ")) report.remove_prefix(7);
    fail2(err, report);
    return 2;
  }
  const Cli& cli = std::get<Cli>(parsed);
  std::optional<std::string> action = cli.action;
  std::optional<std::string> name = cli.name;
  if (const auto status = check_flags(cli, action, name, out, err)) return *status;

  const auto push = push_spec(cli);
  if (!push) {
    fail(err, push.error());
    return 1;
  }
  const bool given = action.has_value();
  const std::string word = action.value_or(interactive ? "edit" : "show");
  if (word == "list") {
    if (name) {
      fail2(err, "list takes no theme name");
      return 2;
    }
    return cmd_list(out, err, cli.porcelain, env);
  }
  if (word == "use") return cmd_use(name, *push, out, err, interactive, env);
  if (word == "new")
    return cmd_new(cli, name, *push, out, err, interactive, std::move(runner), env);
  if (word == "import") return cmd_import(cli, name, out, err, env);
  return show_or_edit(cli, word, given, name, *push, out, err, interactive, std::move(runner), env);
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        bool interactive, std::optional<app::shell::SessionRunner> runner,
        const library::EnvLookup& env) {
  try {
    // A shipped Ghostty theme read in place is said once, however often the command reads it,
    // and after the command, when no full-screen view is up any more.
    library::detect::ShippedThemeReports shipped;
    const int status = run_command(args, out, err, interactive, std::move(runner), env);
    for (const std::string& line : shipped.take())
      fail(err, line);
    return status;
  } catch (const std::bad_alloc&) {
    // Every guard on the way out has run by now, so the terminal is itself again; what was being
    // built is gone, so there is memory enough to say so.
    fail(err, OUT_OF_MEMORY);
    return 1;
  }
}

}  // namespace tintra::cli
