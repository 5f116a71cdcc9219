#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/env.hpp"

// Paths are byte strings separated by "/", as the system gives them; nothing here fails, prints
// or writes. Every call reads the environment it is given and the working directory afresh.
namespace tintra::library::detect {

// ---- The environment

// `HOME` when set, else the user database's home directory (when non-empty UTF-8).
std::optional<std::string> home_dir(const EnvLookup& env);

// ---- Lexical path operations (no file-system access except the working directory)

// `part` appended with one "/" between; an absolute `part` replaces `base`, an empty `base`
// gives `part` alone.
std::string join(std::string_view base, std::string_view part);

// The path without its last component: "" for a bare name, nothing for "/" and "". Trailing
// "/" and "/." are ignored, so the parent of "a/b/" is "a".
std::optional<std::string> parent(std::string_view path);

// The last component, or nothing when the path ends in "/", "." or "..".
std::optional<std::string> file_name(std::string_view path);

// The file name before its last "."; a name whose only "." leads (".hidden") is its own stem.
std::optional<std::string> file_stem(std::string_view path);

// The file name after its last "." (possibly ""), or nothing when the stem is the whole name.
std::optional<std::string> extension(std::string_view path);

// True when `base`'s components open `path`'s ("/etc" opens "/etc/x", not "/etcx").
bool starts_with(std::string_view path, std::string_view base);

// The path made absolute against the working directory, with "." and doubled "/" dropped and
// ".." kept (a trailing "/" is kept too); nothing for the empty path or an unreadable working
// directory. Symbolic links are not resolved; the path need not exist.
std::optional<std::string> absolute(std::string_view path);

// The path with every link, "." and ".." resolved; nothing when it does not exist.
std::optional<std::string> canonical(std::string_view path);

// ---- Configuration paths

// "~" alone or a leading "~/" replaced by the home directory (plain concatenation); any other
// text, or any text when there is no home directory, unchanged.
std::string expanduser(std::string_view text, const EnvLookup& env);

// `XDG_CONFIG_HOME` when set, unchanged; else "~/.config" expanded.
std::string config_home(const EnvLookup& env);

// Each path under "~/.config/" preceded by the same path under `home`; others copied.
std::vector<std::string> prefer_xdg(std::span<const std::string> paths, std::string_view home);

// A text beginning with "$XDG_CONFIG_DIRS" once per absolute entry of that variable (or
// "/etc/xdg"); any other text alone.
std::vector<std::string> expand_config_dirs(std::string_view text, const EnvLookup& env);

// `absolute` (or the path itself when that fails) with ".." folded; "." when nothing remains.
std::string absolute_lexical(std::string_view path);

// The non-empty "/"-separated components of a path, "." dropped: "a//b/" and "a/./b" are "a/b".
std::vector<std::string_view> components(std::string_view path);

// The directory a file's relative includes are resolved against: its absolute parent; "" for a
// bare name so includes stay relative to the working directory; "." for "/" and "".
std::string holding_dir(std::string_view path);

// True when the path lies in "/etc" or below, known by identity (`backend::in_fenced_dir`): the
// directory it leads to, or the nearest existing one on its way.
bool is_system_path(std::string_view path);

// The lines with one line feed between neighbours and none after the last.
std::string join_lines(std::span<const std::string> lines);

}  // namespace tintra::library::detect
