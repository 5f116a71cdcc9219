#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "library/files/descriptors.hpp"

// Used only by the file effects behind library/backend.hpp: the directories that writes go
// through, each opened once, one component at a time, and known to lie outside the fenced
// directory by the identity of every component.
namespace tintra::library::backend::files {

// The path with every link, "." and ".." resolved, asked once; or the errno of the resolution.
std::expected<std::string, int> real_path(const std::string& path);

// What a write that finds its file changed under it was doing: pushing a theme into a
// configuration, or writing one of tintra's own files (a theme, the state file, an exported theme)
// or a copy.
enum class Writing { Push, Own };

// "{path} changed while pushing - not written" (`CHANGED`); while writing an own file,
// "{path} changed while writing - not written".
format::FsError changed(std::string_view path, Writing writing = Writing::Push);

// The refusal of a write into the fenced directory: "refusing to write system path: {path}".
format::FsError refusal(std::string_view path);

// The directory of a resolved path, opened one component at a time without following a link: a
// component swapped for a link since the path was resolved fails the open (`CHANGED`, naming
// `shown`) rather than leading somewhere else, so the directory opened is the one the resolved
// path names. `fenced` tells whether it or an ancestor is the fenced directory. For root, a fence
// that cannot be told (the mount table unreadable) fails the open with the reason: "refusing to
// write: cannot read the mount table ({reason}) to tell where /etc is mounted".
std::expected<OpenDir, format::FsError> open_resolved_dir(std::string dir, std::string_view shown);

// The directory a file of `path` goes in, its links resolved once and opened by
// `open_resolved_dir`, and the file's name in it; the last name is never followed. A directory in
// the fenced one is refused (`refusal`) before anything is made there. The directory's path for
// messages is the one `path` gives.
std::expected<Target, format::FsError> fenced_target(std::string_view path);

}  // namespace tintra::library::backend::files
