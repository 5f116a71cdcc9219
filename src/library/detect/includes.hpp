#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The files a terminal configuration includes, found by small line scanners for kitty's include
// and globinclude, Ghostty's config-file and Alacritty's import. Nothing here fails, prints or
// writes: a file that cannot be read includes nothing, a directive naming no file adds nothing.
namespace tintra::library::detect {

// The files one file includes directly, in directive order; each an existing regular file.
using IncludeReader = std::vector<std::string> (*)(std::string_view path);

// Every file reachable from the root, depth-first in directive order, the root excluded, each
// file once by its canonical path; directives are read down to 64 levels below the root.
std::vector<std::string> follow_chain(std::string_view root, IncludeReader reader);

// The include reader of a format word; none for any other word.
std::optional<IncludeReader> include_reader(std::string_view format);

// kitty's include and globinclude lines.
std::vector<std::string> kitty_direct_includes(std::string_view path);

// Ghostty's config-file lines, with or without the "?" of an optional file.
std::vector<std::string> ghostty_direct_includes(std::string_view path);

// Alacritty's import arrays under [general] or as general.import, also over several lines.
std::vector<std::string> alacritty_direct_imports(std::string_view path);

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

// The existing regular files named by the quoted strings of a TOML array text; relative names
// are taken under `dir` after "~" expansion.
std::vector<std::string> toml_string_array(std::string_view text, std::string_view dir);

// kitty's glob, byte by byte: "*", "?", classes with ranges and "^"/"!" negation.
bool glob_match(std::string_view pattern, std::string_view name);

// The regular files whose names match the path's last component, sorted by bytes; a leading "."
// is no exception. Patterns in earlier components match nothing.
std::vector<std::string> expand_glob_path(std::string_view path);

}  // namespace tintra::library::detect
