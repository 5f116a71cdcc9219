#include "library/themes/backup.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

#include "library/backend.hpp"
#include "library/detect/configuration.hpp"
#include "library/detect/paths.hpp"
#include "library/themes/names.hpp"

namespace tintra::library::themes {
namespace {

// Where one attempt ended: the copy made at the place, or nothing when the chain reads the place
// and nothing of the copy is left there; else why the copy failed.
using Placed = std::expected<std::optional<backend::Copy>, std::string>;

// The chain of one configuration, as the walk takes it.
struct Chain {
  std::string_view format;
  const std::string& file;
  const std::optional<std::string>& config;
  const EnvLookup& env;

  bool reads(std::string_view path) const { return chain_reads(format, file, config, path, env); }
};

// Copies `path` to `place` unless the chain reads what stands or comes to stand there.
Placed copy_to(const Chain& chain, const std::string& path, const std::string& place) {
  const bool existed = backend::is_regular_file(place);
  if (existed && chain.reads(place)) return std::nullopt;
  if (const auto dir = detect::parent(place); dir && !dir->empty()) {
    if (auto made = backend::create_dirs(*dir); !made)
      return std::unexpected(backend::write_failure(*dir, made.error()));
  }
  auto copied = backend::copy_file(path, place);
  if (!copied) return std::unexpected(backend::write_failure(place, copied.error()));
  // Only a copy in place shows whether a pattern of the chain matches its name.
  if (existed || !chain.reads(place)) return std::move(*copied);
  if (auto removed = backend::remove_file(place); !removed)
    return std::unexpected(backend::write_failure(place, removed.error()));
  return std::nullopt;
}

}  // namespace

bool is_backup(std::string_view path) {
  return path.ends_with(BACKUP_SUFFIX);
}

std::string backup_beside(std::string_view path) {
  return std::string(path) + std::string(BACKUP_SUFFIX);
}

std::string backup_in_library(std::string_view path, const EnvLookup& env) {
  // Named after the file the path leads to: two paths through a link to different files must
  // never share one backup.
  const std::string resolved = detect::canonical(path).value_or(detect::absolute_lexical(path));
  return detect::join(library_dir(env), "backups") + resolved + std::string(BACKUP_SUFFIX);
}

bool chain_reads(std::string_view format, const std::string& file,
                 const std::optional<std::string>& config, std::string_view path,
                 const EnvLookup& env) {
  const std::optional<std::string> wanted = detect::canonical(path);
  if (!wanted) return false;
  bool found = false;
  detect::walk_configuration(
      format, file, config, [](std::string_view one) { return backend::read_file(one); },
      [&](const std::string& one, const std::string&) {
        found = found || detect::canonical(one) == wanted;
      },
      env);
  return found;
}

std::expected<Backup, std::string> back_up(std::string_view format, const std::string& file,
                                           const std::optional<std::string>& config,
                                           const std::string& path, const EnvLookup& env) {
  if (is_backup(path)) return std::unexpected(fmt::format("{} is a backup itself", path));
  const Chain chain{format, file, config, env};
  // A place that fails is passed over for the next one; only when none takes the copy is there
  // no backup, for every reason found on the way.
  std::vector<std::string> failures;
  for (const std::string& place : {backup_beside(path), backup_in_library(path, env)}) {
    Placed placed = copy_to(chain, path, place);
    if (!placed) {
      failures.push_back(placed.error());
    } else if (*placed) {
      return Backup{place, std::move(**placed)};
    }
  }
  if (failures.empty()) {
    return std::unexpected(
        fmt::format("{}: the configuration reads every place for its backup", path));
  }
  return std::unexpected(fmt::format("{}", fmt::join(failures, "; ")));
}

}  // namespace tintra::library::themes
