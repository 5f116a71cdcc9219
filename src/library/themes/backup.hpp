#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "library/backend.hpp"
#include "library/env.hpp"

// The copies a direct session keeps of the configuration files it rewrites. A copy must never be
// read by the configuration it was taken from: kitty's globinclude reads every file a pattern
// matches, a backup beside the file included, and a backup read after its file would bring the
// old colours back.
namespace tintra::library::themes {

// The end of every backup's name.
inline constexpr std::string_view BACKUP_SUFFIX = ".tintra.bak";

// True when the file's name ends in `BACKUP_SUFFIX`: a copy that is never copied again.
bool is_backup(std::string_view path);

// The backup beside a file: "{path}.tintra.bak".
std::string backup_beside(std::string_view path);

// The backup under the library's own directory, at the whole path of the file `path` leads to
// (links, "." and ".." resolved; as written, ".." folded, where it leads nowhere):
// "{library_dir}/backups{resolved path}.tintra.bak".
std::string backup_in_library(std::string_view path, const EnvLookup& env);

// True when the terminal reads the existing file `path` as part of the configuration: the chain of
// `file` and `config` in `format`, walked as `detect::walk_configuration` walks it, holds the file
// `path` leads to.
bool chain_reads(std::string_view format, const std::string& file,
                 const std::optional<std::string>& config, std::string_view path,
                 const EnvLookup& env);

// A backup taken: where it went, and the copy made there.
struct Backup {
  std::string path;
  backend::Copy copy;
};

// Copies `path` (a file of the chain of `file` and `config`) with its permission bits to the first
// of `backup_beside` and `backup_in_library` that the chain does not read and that takes the copy,
// replacing an earlier backup there; an existing file the chain reads is never replaced. A place
// can be tested only with a file in it, so a new copy the chain turns out to read is removed again
// at once. A place where the copy fails (a directory at the name, a name too long, the fence) is
// passed over for the next. Gives the backup, or why none was taken: the failure of each
// place, joined by "; " (a file that is a backup itself is never copied).
std::expected<Backup, std::string> back_up(std::string_view format, const std::string& file,
                                           const std::optional<std::string>& config,
                                           const std::string& path, const EnvLookup& env);

}  // namespace tintra::library::themes
