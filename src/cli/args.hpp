#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tintra::cli {

inline constexpr std::string_view VERSION = TINTRA_VERSION;
inline constexpr std::string_view ABOUT = "show and edit your terminal's colour theme";

// One parsed command line. Optional texts are absent when their word or option is absent; an
// empty word or value stays present and empty.
struct Cli {
  std::optional<std::string> action = {};
  std::optional<std::string> name = {};
  std::optional<std::string> format = {};
  std::optional<std::string> config = {};
  bool force = false;
  std::optional<std::string> from_fmt = {};
  std::optional<std::string> to = {};
  bool no_push = false;
  bool ghostty_native = false;
  bool ghostty_in_place = false;
  bool reload = true;
  bool dump = false;
  bool formats = false;
  bool porcelain = false;
};

// A help or version request: the parser's text for the output stream, ending in a newline.
struct Printout {
  std::string text;
};

// A usage error: the parser's report, one line without the newline.
struct UsageError {
  std::string report;
};

using ParseOutcome = std::variant<Cli, Printout, UsageError>;

// Parses an argument list whose first element is the program's path (skipped).
ParseOutcome parse_args(const std::vector<std::string>& args);

}  // namespace tintra::cli
