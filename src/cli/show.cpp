#include "cli/show.hpp"

#include "core/error.hpp"

namespace tintra::cli {

std::string static_preview(std::string_view, const std::filesystem::path&, const core::SlotMap&,
                           std::size_t) {
  core::broken_invariant("tintra: show is not part of this build yet");
}

}  // namespace tintra::cli
