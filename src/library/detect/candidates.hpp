#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "library/env.hpp"
#include "library/format.hpp"

// Finding the configuration file that holds a terminal's colours: candidate files per format,
// their include chains and Ghostty's theme line; the format of any file; new configurations.
// Following a Ghostty theme line may copy a shipped theme into the user's themes directory.
namespace tintra::library::detect {

// The outcome of a resolution. A success has a path and no error; its format is absent only for
// an explicit path whose format cannot be inferred. A failure has an error, and the format when
// the caller named a valid one.
struct Resolution {
  std::optional<std::string> format;
  std::optional<std::string> path;
  std::optional<std::string> error;
  bool operator==(const Resolution&) const = default;
};

// A resolution with the configuration file it started from: the explicit path, or the candidate
// whose include chain, theme file or own lines hold the colours. Every file of that
// configuration's chain is read by the terminal, so a push writes them all.
struct RootedResolution {
  Resolution resolution;
  std::optional<std::string> config;
};

class FileCache;

// The back end's read-only operations as values, so that the searches are compiled once.
struct StubOps {
  std::vector<std::string> (*default_paths)(std::string_view format);
  core::SlotMap (*read)(std::string_view format, std::string_view path);
  std::span<const tintra::format::EnvEntry> (*env_table)(std::string_view format);
  // When set, every file is read once through it, and the format's reader finds the colours in
  // the bytes it keeps, in place of `read`: a push then reads each file once.
  FileCache* files;
};

template <format::FormatStub B>
constexpr StubOps ops_of() {
  return {&B::default_paths, &B::read, &B::env_table, nullptr};
}

// Whether a push or a direct save may write `path`, a file of a configuration's chain: neither a
// system file nor a theme Ghostty ships that is read where it lies.
bool push_may_write(std::string_view path, const EnvLookup& env);

// The colours the back end finds in the file: through `ops.files` when set, else `ops.read`.
core::SlotMap read_colours(const StubOps& ops, std::string_view format, std::string_view path);

// Where a new configuration of the format goes: under the configuration home, never tested.
std::string default_config_path(std::string_view format, const EnvLookup& env);

// ---- Generic over the back end; each forwards to the function of the same name below.

// The existing regular files that may be the format's configuration, in the order they are tried:
// the environment's candidates, then the defaults under the configuration home and as written.
template <format::FormatStub B>
std::vector<std::string> candidate_paths(std::string_view format, const EnvLookup& env);

// The format of a file: by its name ("config", "kitty.conf", …, any letter case), else the
// format whose reader finds strictly the most keys in it (for Ghostty, no quoted value under a
// TOML table header: that is Alacritty's); none on a tie or when nothing is found.
template <format::FormatStub B>
std::optional<std::string> infer_format(std::string_view path);

// True when the file, a file it includes, or (Ghostty) the theme file that the last theme line of
// its chain leads to sets any colour.
template <format::FormatStub B>
bool config_holds_colours(std::string_view format, std::string_view path, const EnvLookup& env);

// The file that holds the colours: the explicit path ("~" expanded) when given, else the first
// candidate (of the format, or of every format in detection order) whose include chain, theme
// file (of the chain's last theme line) or own lines hold colours. With `skip_system`, as a push
// searches, candidates under "/etc" are passed over, and so are the files of a chain that a push
// never writes (`push_may_write`); a candidate whose chain holds colours only in such files is
// itself the file.
template <format::FormatStub B>
Resolution resolve_inner(std::optional<std::string_view> format,
                         std::optional<std::string_view> config, bool skip_system,
                         const EnvLookup& env);

// `resolve_inner` with system files passed over, after refusing an explicit path that lies under
// "/etc" as given or once "~" is expanded.
template <format::FormatStub B>
Resolution resolve_for_push(std::optional<std::string_view> format,
                            std::optional<std::string_view> config, const EnvLookup& env);

// Creates the configuration (parents and an empty file) unless it exists, and for Ghostty points
// a file without colours at `theme`; the path, or a message. Refuses files under "/etc", also
// through a linked directory.
template <format::FormatStub B>
std::expected<std::string, std::string> ensure_config_file(std::string_view format,
                                                           std::string_view path,
                                                           std::optional<std::string_view> theme,
                                                           const EnvLookup& env);

// Ghostty's main configuration: the `--config` text when it names an existing file ("~"
// expanded; no fallback), else the first Ghostty candidate.
template <format::FormatStub B>
std::optional<std::string> ghostty_main_config(std::optional<std::string_view> config,
                                               const EnvLookup& env);

// ---- The same, on a back end given as values.

std::vector<std::string> candidate_paths(const StubOps& ops, std::string_view format,
                                         const EnvLookup& env);
std::optional<std::string> infer_format(const StubOps& ops, std::string_view path);
bool config_holds_colours(const StubOps& ops, std::string_view format, std::string_view path,
                          const EnvLookup& env);
Resolution resolve_inner(const StubOps& ops, std::optional<std::string_view> format,
                         std::optional<std::string_view> config, bool skip_system,
                         const EnvLookup& env);
Resolution resolve_for_push(const StubOps& ops, std::optional<std::string_view> format,
                            std::optional<std::string_view> config, const EnvLookup& env);
// `resolve_inner` and `resolve_for_push` with the configuration the colours were found from.
RootedResolution resolve_rooted(const StubOps& ops, std::optional<std::string_view> format,
                                std::optional<std::string_view> config, bool skip_system,
                                const EnvLookup& env);
RootedResolution resolve_rooted_for_push(const StubOps& ops, std::optional<std::string_view> format,
                                         std::optional<std::string_view> config,
                                         const EnvLookup& env);
std::expected<std::string, std::string> ensure_config_file(const StubOps& ops,
                                                           std::string_view format,
                                                           std::string_view path,
                                                           std::optional<std::string_view> theme,
                                                           const EnvLookup& env);
std::optional<std::string> ghostty_main_config(const StubOps& ops,
                                               std::optional<std::string_view> config,
                                               const EnvLookup& env);

template <format::FormatStub B>
std::vector<std::string> candidate_paths(std::string_view format, const EnvLookup& env) {
  return candidate_paths(ops_of<B>(), format, env);
}
template <format::FormatStub B>
std::optional<std::string> infer_format(std::string_view path) {
  return infer_format(ops_of<B>(), path);
}
template <format::FormatStub B>
bool config_holds_colours(std::string_view format, std::string_view path, const EnvLookup& env) {
  return config_holds_colours(ops_of<B>(), format, path, env);
}
template <format::FormatStub B>
Resolution resolve_inner(std::optional<std::string_view> format,
                         std::optional<std::string_view> config, bool skip_system,
                         const EnvLookup& env) {
  return resolve_inner(ops_of<B>(), format, config, skip_system, env);
}
template <format::FormatStub B>
Resolution resolve_for_push(std::optional<std::string_view> format,
                            std::optional<std::string_view> config, const EnvLookup& env) {
  return resolve_for_push(ops_of<B>(), format, config, env);
}
template <format::FormatStub B>
std::expected<std::string, std::string> ensure_config_file(std::string_view format,
                                                           std::string_view path,
                                                           std::optional<std::string_view> theme,
                                                           const EnvLookup& env) {
  return ensure_config_file(ops_of<B>(), format, path, theme, env);
}
template <format::FormatStub B>
std::optional<std::string> ghostty_main_config(std::optional<std::string_view> config,
                                               const EnvLookup& env) {
  return ghostty_main_config(ops_of<B>(), config, env);
}

}  // namespace tintra::library::detect
