#include "cli/edit.hpp"

#include <fmt/format.h>

#include "cli/write.hpp"

namespace tintra::cli {

int run_editor(Target target, const PushSpec&, std::ostream&, std::ostream& err, bool interactive,
               std::optional<app::shell::SessionRunner>) {
  if (!interactive) {
    const std::string command =
        target.name ? fmt::format("tintra edit {}", *target.name) : std::string("tintra edit");
    fail(err, fmt::format("not a terminal - run `{}` in a terminal", command));
    return 0;
  }
  fail(err, "the full-screen editor is not part of this build yet");
  return 1;
}

}  // namespace tintra::cli
