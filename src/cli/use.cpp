#include "cli/use.hpp"

#include "cli/write.hpp"

namespace tintra::cli {

int cmd_use(const std::optional<std::string>&, const PushSpec&, std::ostream&, std::ostream& err,
            bool) {
  fail(err, "use is not part of this build yet");
  return 1;
}

}  // namespace tintra::cli
