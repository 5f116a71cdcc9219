#include "library/themes/no_colours.hpp"

#include <fmt/format.h>

#include "library/backend.hpp"

namespace tintra::library::themes {

std::string no_colours_reason(std::string_view path) {
  if (const auto readable = backend::check_readable(path); !readable) {
    // A file that is gone keeps the usual report.
    if (readable.error().kind != std::errc::no_such_file_or_directory) {
      return backend::read_failure(path, readable.error());
    }
  }
  return fmt::format("no colours in {} - not a push target", path);
}

}  // namespace tintra::library::themes
