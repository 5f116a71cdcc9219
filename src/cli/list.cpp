#include "cli/list.hpp"

#include "cli/write.hpp"

namespace tintra::cli {

void cmd_list(std::ostream& out, bool) {
  fail(out, "list is not part of this build yet");
}

}  // namespace tintra::cli
