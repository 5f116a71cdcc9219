#include "cli/target.hpp"

#include "cli/write.hpp"
#include "core/error.hpp"

namespace tintra::cli {

std::optional<Target> theme_target(std::string_view, std::ostream& err) {
  fail(err, "theme targets are not part of this build yet");
  return std::nullopt;
}

std::expected<Target, std::string> shown_config_target(const Cli&) {
  return std::unexpected("show is not part of this build yet");
}

Target edit_direct_target(const Cli&) {
  core::broken_invariant("tintra: the direct configuration target is not part of this build yet");
}

}  // namespace tintra::cli
