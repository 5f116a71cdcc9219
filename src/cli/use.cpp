#include "cli/use.hpp"

#include <fmt/format.h>
#include <unistd.h>
#include <iostream>

#include "app/prompts.hpp"
#include "cli/session.hpp"
#include "cli/target.hpp"
#include "cli/write.hpp"
#include "core/safe_text.hpp"
#include "library/backend.hpp"
#include "library/themes/file.hpp"
#include "library/themes/names.hpp"
#include "library/themes/process.hpp"
#include "library/themes/push.hpp"
#include "library/themes/store.hpp"

namespace tintra::cli {
namespace {

// The y/N question about missing keys, asked on the error stream. Standard input is tested at
// the moment of asking: a redirected input answers no without a word.
library::themes::Confirm ask_on(std::ostream& err) {
  return [&err](std::string_view question) {
    if (::isatty(STDIN_FILENO) != 1) return false;
    // The question names a configuration path, which may hold any byte.
    return answers_yes(
        app::prompts::read_prompt_line(core::text::terminal_safe(question), std::cin, err));
  };
}

}  // namespace

int cmd_use(const std::optional<std::string>& given, const PushSpec& push, std::ostream& out,
            std::ostream& err, bool interactive, const library::EnvLookup& env) {
  const auto checked = checked_name(given, "use", err);
  if (!checked) return 1;
  const std::string& name = *checked;
  if (const auto path = library::themes::existing_theme(name, env); !path) {
    fail(err, path.error());
    return 1;
  }
  if (const auto state = library::themes::set_current(name, env); !state) {
    fail(err, fmt::format("cannot write state: {}", state.error()));
    return 1;
  }
  write_line(out, fmt::format("  current theme: {}", name));
  out.flush();
  out.clear();
  if (push.no_push) {
    fail(err, "no push requested (--no-push) - the terminal is unchanged");
    return 0;
  }
  const auto loaded = library::themes::load(name, env);
  if (!loaded) {
    fail(err, loaded.error());
    return 1;
  }
  for (const std::string& warning : loaded->warnings)
    fail(err, warning);
  // Grey in every slot is no theme: pushing it would wipe every colour of the configuration.
  if (loaded->valid == 0) {
    fail(err, fmt::format("theme {} holds no colours - nothing pushed", name));
    return 1;
  }
  const auto result = library::themes::push_confirm<library::backend::RealBackend>(
      loaded->colors, push_options(push, name), library::themes::SystemReloader{}, "/proc",
      interactive ? ask_on(err) : library::themes::Confirm{}, env);
  if (!result) {
    fail(err, result.error());
    return 1;
  }
  for (const std::string& line : push_lines(*result))
    fail(err, line);
  return result->failed ? 1 : 0;
}

}  // namespace tintra::cli
