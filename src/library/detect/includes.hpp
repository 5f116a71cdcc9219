#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/env.hpp"
#include "library/format.hpp"

// The files a terminal configuration includes, found by small line scanners for kitty's include
// and globinclude, Ghostty's config-file and Alacritty's import. Nothing here fails, prints or
// writes: a file that cannot be read includes nothing, a directive naming no file adds nothing. A
// "~" in a directive is the home of the environment given, and so are the variables that kitty
// expands in its include paths.
namespace tintra::library::detect {

// The files one file includes directly, in directive order; each an existing regular file.
using IncludeReader = std::vector<std::string> (*)(std::string_view path, const EnvLookup& env);

// The files one include line names, in the order the terminal reads them: a plain include's (or
// import's) file, or a globinclude's sorted matches. The lines of one pass over a chain that name
// the same thing share one list, so that a list named again is known at once.
using Named = std::shared_ptr<const std::vector<std::string>>;

// The lists the include lines of one pass over a chain name, each worked out once: a pattern is
// matched once under each directory it is taken under, and a file looked at once, however many
// lines in however many files name them. Each is taken as the disk holds it when first asked.
class IncludeLists {
 public:
  // A plain include of `path`, already taken under its directory: the file when it is a regular
  // file, else no file.
  const Named& file(const std::string& path);

  // A globinclude of `pattern`, already taken under its directory: the file it names when that
  // is a regular file as written, else its matches (`expand_glob_path`).
  const Named& glob(const std::string& pattern);

 private:
  std::map<std::string, Named, std::less<>> files_;
  std::map<std::string, Named, std::less<>> globs_;
};

// The files of the lists, one after another.
std::vector<std::string> files_of(const std::vector<Named>& lists);

// The include lines of a file whose bytes are given, in order, each with the files it names
// through `lists`; a line that names no file is left out. `path` places relative names.
using IncludeScanner = std::vector<Named> (*)(std::string_view path, std::string_view bytes,
                                              const EnvLookup& env, IncludeLists& lists);

// kitty's include and globinclude lines, read as kitty reads them: "~" and then $NAME and ${NAME}
// expanded in the path, a relative path taken under the including file's directory, and a
// globinclude's pattern matched in every component (`expand_glob_path`). A globinclude whose
// pattern is absolute is passed over, as kitty refuses it.
std::vector<std::string> kitty_direct_includes(std::string_view path, const EnvLookup& env);

// Ghostty's config-file lines, with or without the "?" of an optional file.
std::vector<std::string> ghostty_direct_includes(std::string_view path, const EnvLookup& env);

// Alacritty's import arrays as a TOML reader sees them (`format::alacritty::import_strings`):
// general.import however written, and the older top-level import that Alacritty still reads.
std::vector<std::string> alacritty_direct_imports(std::string_view path, const EnvLookup& env);

// The same three readers on a file's bytes already read; `path` places relative names.
std::vector<std::string> kitty_includes_in(std::string_view path, std::string_view bytes,
                                           const EnvLookup& env);
std::vector<std::string> ghostty_includes_in(std::string_view path, std::string_view bytes,
                                             const EnvLookup& env);
std::vector<std::string> alacritty_imports_in(std::string_view path, std::string_view bytes,
                                              const EnvLookup& env);

// The same three as scanners, each line's files through the lists of a pass.
std::vector<Named> kitty_include_lists(std::string_view path, std::string_view bytes,
                                       const EnvLookup& env, IncludeLists& lists);
std::vector<Named> ghostty_include_lists(std::string_view path, std::string_view bytes,
                                         const EnvLookup& env, IncludeLists& lists);
std::vector<Named> alacritty_import_lists(std::string_view path, std::string_view bytes,
                                          const EnvLookup& env, IncludeLists& lists);

// The include scanner of a format word; none for any other word.
std::optional<IncludeScanner> include_scanner(std::string_view format);

// True when a kitty file's bytes hold an envinclude line: colours that come from the environment,
// which no push can write.
bool kitty_has_envinclude(std::string_view bytes);

// True when a kitty file's bytes hold a globinclude line whose pattern is absolute once "~" and
// variables are expanded: kitty refuses such a line, and so do the readers here.
bool kitty_has_refused_glob(std::string_view bytes, const EnvLookup& env);

// The bytes of a file, or why they cannot be had.
using ReadBytes = std::expected<std::string, format::FsError> (*)(std::string_view path);

// The same with state of its own, such as a cache that hands over the bytes it read.
using TakeBytes = std::function<std::expected<std::string, format::FsError>(std::string_view path)>;

// The bytes of a file that someone else keeps, or nullptr when it cannot be read.
using KeptBytes = std::function<const std::string*(std::string_view path)>;

// Every file reachable from the root, depth-first in directive order, the root excluded, each
// file once by its canonical path; directives are read down to 64 levels below the root. An
// include list gone through before (one pattern on many lines, or in many files) is passed over
// in one step. Each file's directives are found by the scanner in the bytes `bytes` gives, so
// that no file is read here.
std::vector<std::string> follow_chain(std::string_view root, IncludeScanner scanner,
                                      const KeptBytes& bytes, const EnvLookup& env);

// The same on the files as they are on disk, each read once.
std::vector<std::string> follow_chain(std::string_view root, IncludeScanner scanner,
                                      const EnvLookup& env);

// The identity under which a file occurs once in a chain: its canonical path, or its absolute
// path when it has none.
std::string chain_identity(std::string_view path);

// The files of a Ghostty configuration in the order Ghostty loads them: the root, then the
// files named on config-file lines, each after every file loaded before it and in the order they
// were named (as a queue: those a config-file file names come after the rest of its
// generation). A file loaded already is not loaded again. `includes_of` gives the files a file
// names.
std::vector<std::string> ghostty_load_order(
    std::string_view root,
    const std::function<std::vector<std::string>(std::string_view path)>& includes_of);

// Called once for each file of a walk, with its bytes to keep.
using VisitFile = std::function<void(std::string path, std::string bytes)>;

// Walks the roots in order and, after each, its include chain (depth-first in directive order,
// directives read down to 64 levels), reading every file once with `read` and handing it with its
// bytes to `visit` after its directives are taken: each file is held once, by the visitor. A file
// reached twice (by its canonical path) is visited once; a file that cannot be read is passed
// over. Without a scanner for the format only the roots are visited. An include list gone through
// before is passed over in one step, as in `follow_chain`.
void walk_chain(std::string_view format, const std::vector<std::string>& roots,
                const TakeBytes& read, const VisitFile& visit, const EnvLookup& env);

// Byte offsets [begin, end) into a line.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const Span&) const = default;
};

// A "key = value" line: the value as written (quotes included), the value text inside any quotes,
// and the quote character ('\0' for an unquoted value).
struct Assignment {
  Span written;
  Span value;
  char quote = '\0';
  bool operator==(const Assignment&) const = default;
};

// The assignment of exactly `key` on the line, or nothing (`themes = x` is no line of `theme`).
std::optional<Assignment> match_assignment(std::string_view line, std::string_view key);

// True for a Ghostty comment line: its first byte that is no blank (tab, vertical tab, form
// feed, carriage return, space) is "#".
bool is_ghostty_comment(std::string_view line);

// kitty's glob, byte by byte: "*", "?", classes with ranges and "^"/"!" negation.
bool glob_match(std::string_view pattern, std::string_view name);

// The regular files that a path with glob patterns in any of its components names, sorted
// component by component and each listed once; a leading "." is no exception. A component that is
// exactly "**" stands for the directory itself and every directory below it at any depth (as in
// kitty, which recurses there rather than taking it as one "*"); it does not go through symbolic
// links, so a link up the tree cannot loop. Elsewhere "**" is one "*". A path without patterns
// names itself when it is a regular file. A path ending in "/" names directories only: no file.
std::vector<std::string> expand_glob_path(std::string_view path);

}  // namespace tintra::library::detect
