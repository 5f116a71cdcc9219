#include "library/themes/no_colours.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "library/backend.hpp"
#include "library/detect/candidates.hpp"
#include "library/detect/includes.hpp"
#include "library/detect/paths.hpp"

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

std::string refused_glob_line(std::string_view path) {
  return fmt::format(
      "kitty: {} has a globinclude line with an absolute pattern, which kitty does not follow",
      path);
}

std::vector<std::string> refused_glob_lines(std::optional<std::string_view> config,
                                            bool skip_system, const EnvLookup& env) {
  const std::vector<std::string> roots =
      config ? std::vector<std::string>{detect::expanduser(*config, env)}
             : detect::candidate_paths<backend::RealBackend>("kitty", env);
  std::vector<std::string> lines;
  const auto look_at = [&](const std::string& file) {
    if (skip_system && detect::is_system_path(file)) return;
    const auto bytes = backend::read_file(file);
    if (!bytes || !detect::kitty_has_refused_glob(*bytes, env)) return;
    std::string line = refused_glob_line(file);
    if (std::ranges::find(lines, line) == lines.end()) lines.push_back(std::move(line));
  };
  for (const std::string& root : roots) {
    if (skip_system && detect::is_system_path(root)) continue;
    look_at(root);
    for (const std::string& file : detect::follow_chain(root, &detect::kitty_include_lists, env))
      look_at(file);
  }
  return lines;
}

}  // namespace tintra::library::themes
