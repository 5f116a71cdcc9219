#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/args.hpp"
#include "core/slots.hpp"

namespace tintra::cli {

// The one theme that show, edit and --dump act on: a library theme (name present), or the colours
// of a terminal configuration that an edit rewrites directly.
struct Target {
  std::optional<std::string> name = {};  // absent for a terminal configuration
  std::string label = {};                // "theme {name}", or the format word
  std::filesystem::path path = {};  // theme file, or configuration file (maybe missing if seeded)
  core::SlotMap colours = {};
  bool seeded = false;  // the colours are the built-in ramp: no configuration with colours read
};

// The library theme of that name; nothing after its "tintra: " message on the error stream. Load
// warnings are written there too.
std::optional<Target> theme_target(std::string_view name, std::ostream& err);

// The terminal configuration that an explicit `show` without a name previews, read without the
// library (`--format` and `--config` choose it), or the message why there is none.
std::expected<Target, std::string> shown_config_target(const Cli& cli);

// The terminal configuration that an edit without a library theme rewrites directly: the one in
// use, else the one `--format` and `--config` name, else a file seeded with the built-in ramp.
Target edit_direct_target(const Cli& cli);

}  // namespace tintra::cli
