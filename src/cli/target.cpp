#include "cli/target.hpp"

#include "cli/write.hpp"

namespace tintra::cli {

std::optional<Target> theme_target(std::string_view, std::ostream& err) {
  fail(err, "theme targets are not part of this build yet");
  return std::nullopt;
}

std::expected<Target, std::string> shown_config_target(const Cli&) {
  return std::unexpected("show is not part of this build yet");
}

std::optional<Target> current_or_direct_target(const Cli&, std::ostream& err) {
  fail(err, "theme targets are not part of this build yet");
  return std::nullopt;
}

}  // namespace tintra::cli
