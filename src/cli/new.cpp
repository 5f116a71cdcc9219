#include "cli/new.hpp"

#include "cli/write.hpp"

namespace tintra::cli {

int cmd_new(const Cli&, const std::optional<std::string>&, const PushSpec&, std::ostream&,
            std::ostream& err, bool, std::optional<app::shell::SessionRunner>) {
  fail(err, "new is not part of this build yet");
  return 1;
}

}  // namespace tintra::cli
