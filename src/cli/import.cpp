#include "cli/import.hpp"

#include "cli/write.hpp"

namespace tintra::cli {

int cmd_import(const Cli&, const std::optional<std::string>&, std::ostream&, std::ostream& err) {
  fail(err, "import is not part of this build yet");
  return 1;
}

}  // namespace tintra::cli
