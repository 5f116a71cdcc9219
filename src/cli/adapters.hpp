#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/session.hpp"
#include "editor/seams.hpp"
#include "library/env.hpp"

// The editor's two views of the theme library during an edit session. Every call reads the disk
// afresh; what is worth telling the user goes to the session's library log, printed after the
// full-screen view has ended.
namespace tintra::cli {

// The directories a terminal keeps its theme files in, a later one winning a theme name over an
// earlier one; none for a word that is no format. The directories need not exist.
std::vector<std::string> provider_dirs(std::string_view format, const library::EnvLookup& env);

// The library of themes under the configuration home of `env`: listing, loading (which makes
// the theme current) and creating.
class CliLibrary : public editor::seams::Library {
 public:
  CliLibrary(SharedRecords records, library::EnvLookup env)
      : records_(std::move(records)), env_(std::move(env)) {}

  std::vector<std::string> names() override;
  std::optional<editor::seams::LoadedTheme> load(std::string_view name) override;
  std::expected<std::string, std::string> create(std::string_view name, const core::Slots& slots,
                                                 bool overwrite) override;

 private:
  SharedRecords records_;
  library::EnvLookup env_;
};

// The built-in themes ("bundled", located by "bundled:{name}") and the theme files terminals
// ship (by source word, located by their paths), for the import browser.
class CliImportLibrary : public editor::seams::ImportLibrary {
 public:
  CliImportLibrary(SharedRecords records, library::EnvLookup env)
      : records_(std::move(records)), env_(std::move(env)) {}

  std::vector<editor::seams::ImportEntry> entries(std::string_view source) override;
  std::optional<core::Slots> read(std::string_view source, std::string_view locator) override;
  std::string format_of(std::string_view source) override;

 private:
  SharedRecords records_;
  library::EnvLookup env_;
};

}  // namespace tintra::cli
