#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/backend.hpp"
#include "library/detect/includes.hpp"
#include "library/env.hpp"
#include "library/format.hpp"

// Ghostty's `theme = <name>` line: the names it gives, the theme file it leads to, and pointing it
// at another theme. Lines are found with `match_assignment` and the key "theme"; the last wins.
namespace tintra::library::detect {

// What pointing the theme line at a theme did to the file.
enum class PointerStatus { Unchanged, Rewritten, Appended };

// "unchanged", "rewritten" or "appended", as push reports show it.
std::string_view pointer_word(PointerStatus status);

// The user's Ghostty themes directory: the configuration home's ghostty/themes (not tested).
std::string ghostty_themes_dir(const EnvLookup& env);

// `GHOSTTY_RESOURCES_DIR` when set, used as it is; else "/usr/share/ghostty".
std::string ghostty_resources_dir(const EnvLookup& env);

// The names the file's last theme line gives: one name, or each of a light/dark pair in order;
// none for an unreadable file, no theme line or an empty value.
std::vector<std::string> ghostty_theme_names(std::string_view config);

// The same names in a configuration's bytes already read.
std::vector<std::string> ghostty_theme_names_in(std::string_view bytes);

// The names of the last theme line in a configuration file's bytes: nothing when the file has no
// theme line, no names when that line leaves the theme unset (an empty value).
std::optional<std::vector<std::string>> ghostty_theme_line_in(std::string_view bytes);

// What a file of a configuration adds to the choice of Ghostty's theme: the files it names on
// config-file lines and its last theme line's names (`ghostty_theme_line_in`).
struct ThemeSource {
  std::vector<std::string> includes;
  std::optional<std::vector<std::string>> theme;
};

ThemeSource ghostty_theme_source(std::string_view path, std::string_view bytes,
                                 const EnvLookup& env);

// The theme line Ghostty follows for a whole configuration, and the file that holds it.
struct ChainTheme {
  std::string holder;
  // None when the line leaves the theme unset.
  std::vector<std::string> names;
};

// Ghostty reads its theme after every file of the configuration: the last theme line of the
// files in the order Ghostty loads them (`ghostty_load_order`) names it, wherever it stands, and
// that theme lies under all of the configuration's own colour lines. Nothing when no file holds a
// theme line. `source_of` gives each file's `ThemeSource` (nullptr: unreadable).
std::optional<ChainTheme> ghostty_chain_theme(
    std::string_view root,
    const std::function<const ThemeSource*(std::string_view path)>& source_of);

// The same on the files' bytes as `bytes` gives them (nullptr: unreadable).
std::optional<ChainTheme> ghostty_chain_theme(std::string_view root, const KeptBytes& bytes,
                                              const EnvLookup& env);

// The same on the files as they are on disk.
std::optional<ChainTheme> ghostty_chain_theme(std::string_view root, const EnvLookup& env);

// The names of a light/dark value: its comma-separated parts without "light:"/"dark:", empty ones
// dropped.
std::vector<std::string> split_theme_value(std::string_view value);

// The theme file the first resolvable name leads to: an absolute path, the user's copy, or a
// shipped theme, which is then copied into the user's themes directory with its permission bits.
// A shipped theme that cannot be copied there is read where it lies, and a `ShippedThemeReports`
// is told why. Names holding "/" (unless absolute) and ".." never resolve.
std::optional<std::string> ghostty_theme_file(std::string_view config, const EnvLookup& env);

// The same for names already read from a theme line.
std::optional<std::string> ghostty_theme_file_named(const std::vector<std::string>& names,
                                                    const EnvLookup& env);

// True for a theme file in the directory of the themes Ghostty ships: one read where it lies
// because it could not be copied, which is never written.
bool is_shipped_theme(std::string_view path, const EnvLookup& env);

// While one lives (the command line holds one for each command), every shipped theme that cannot
// be copied into the user's themes directory is reported to it as "cannot copy {shipped} to
// {copy}: {reason} - reading it in place", each line once; nothing here prints. Without one the
// reports are dropped.
class ShippedThemeReports {
 public:
  ShippedThemeReports();
  ~ShippedThemeReports();
  ShippedThemeReports(const ShippedThemeReports&) = delete;
  ShippedThemeReports& operator=(const ShippedThemeReports&) = delete;

  // The lines reported since the last call, in the order they came; one reported before is not
  // given again.
  std::vector<std::string> take();

  // Keeps the line for `take` unless it was reported before; called by the resolution of theme
  // names.
  void report(std::string line);

 private:
  ShippedThemeReports* outer_;
  std::vector<std::string> seen_;
  std::vector<std::string> fresh_;
};

// Makes the file's last theme line name the theme, rewriting its value in place (quotes, spacing,
// comment and line end kept) or appending a line (with CRLF in a CRLF file). Refuses a system path
// (permission denied) and a theme that cannot stand in the line (invalid argument); a missing file
// is an error, never created.
std::expected<PointerStatus, format::FsError> ensure_theme_pointer(std::string_view config,
                                                                   std::string_view theme);

// The same on the file's bytes already read from the file `read` (without both, they are read
// here). Either way they are written back only into the file they came from: a file the path no
// longer leads to, or one saved since, is not written (`backend::CHANGED`).
std::expected<PointerStatus, format::FsError> ensure_theme_pointer(
    std::string_view config, std::string_view theme, const std::string* bytes,
    const std::optional<backend::FileId>& read);

}  // namespace tintra::library::detect
