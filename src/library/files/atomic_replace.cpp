#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/backend.hpp"
#include "library/detect/paths.hpp"
#include "library/files/descriptors.hpp"
#include "library/files/live_temps.hpp"
#include "library/files/ownership.hpp"
#include "library/files/temp_files.hpp"

// The atomic replace: a temporary file written beside the target through its directory opened
// once, renamed over it, with the replaced file checked again right before the rename.
namespace tintra::library::backend {

using namespace files;
using format::FsError;
using format::system_error;

namespace {

FsError changed(std::string_view path) {
  return FsError{CHANGED, fmt::format("{} changed while pushing - not written", path)};
}

// The directory of a resolved path, opened one component at a time without following a link: a
// component swapped for a link since the path was resolved fails the open rather than leading
// somewhere else, so the directory opened is the one the resolved path names.
std::expected<OpenDir, FsError> open_resolved_dir(std::string dir, std::string_view shown) {
  std::vector<std::string> parts;
  for (std::string_view rest = dir; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    if (slash != 0) parts.emplace_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  const auto lost = [&](int err) {
    return err == ENOENT || err == ELOOP || err == ENOTDIR ? changed(shown) : system_error(err);
  };
  auto at = open_dir_at(AT_FDCWD, "/", parts.empty() ? 0 : O_PATH);
  if (!at) return std::unexpected(system_error(at.error()));
  Fd current(*at);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int path_only = i + 1 < parts.size() ? O_PATH : 0;
    const auto next = open_dir_at(current.get(), parts[i].c_str(), O_NOFOLLOW | path_only);
    if (!next) return std::unexpected(lost(next.error()));
    current = Fd(*next);
  }
  return OpenDir{std::move(current), std::move(dir)};
}

// Writes the bytes to a new temporary file in the directory and renames it onto `name`. With
// `still`, the file at the name must be that file right before the rename, or nothing is written.
// The new file, or the failure; the temporary file never outlives a failure, nor a signal that
// ends the process.
std::expected<Replaced, FsError> replace_in(const OpenDir& dir, const std::string& name,
                                            std::string_view bytes,
                                            const std::optional<Ownership>& like,
                                            const std::optional<FileId>& still,
                                            std::string_view shown) {
  remove_stale_in(dir, name);
  const std::string temp = temp_name(name);
  // A private file until its mode is set: a copy of a 0600 configuration is never readable by
  // others on its way.
  auto file = create_temp(dir, temp, like ? 0600 : 0666);
  if (!file) return std::unexpected(file.error());
  const LiveTemp live;
  const auto fail = [&](FsError error) {
    static_cast<void>(::unlinkat(dir.fd.get(), temp.c_str(), 0));
    return std::unexpected(std::move(error));
  };
  if (auto done = write_all(file->get(), bytes); !done) return fail(done.error());
  const std::optional<OwnerChange> change = like ? take_over(file->get(), *like) : std::nullopt;
  if (auto synced = sync_fd(file->get()); !synced) return fail(synced.error());
  const auto written = fd_stat(file->get());
  if (!written) return fail(written.error());
  if (auto closed = file->close(); !closed) return fail(closed.error());
  if (still) {
    struct stat now {};
    if (::fstatat(dir.fd.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(now.st_mode) || id_of(now) != *still) {
      return fail(changed(shown));
    }
  }
  if (::renameat(dir.fd.get(), temp.c_str(), dir.fd.get(), name.c_str()) != 0) {
    return fail(system_error(errno));
  }
  // Some file systems refuse to sync a directory; the rename is done by then, so nothing is
  // reported.
  static_cast<void>(::fsync(dir.fd.get()));
  return Replaced{id_of(*written), change};
}

// The path with every link, "." and ".." resolved, asked once. After a read, a path that leads
// nowhere now has changed since.
std::expected<std::string, FsError> resolve_once(const std::string& path, bool was_read) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    const int err = errno;
    const bool gone = err == ENOENT || err == ELOOP || err == ENOTDIR;
    return std::unexpected(was_read && gone ? changed(path) : system_error(err));
  }
  std::string real(resolved);
  std::free(resolved);
  return real;
}

// The status of the regular file at the resolved name, which after a read must be the file read.
// A link standing at a resolved name was put there since.
std::expected<struct stat, FsError> file_at(const OpenDir& dir, const std::string& name,
                                            std::string_view path,
                                            const std::optional<FileId>& read) {
  struct stat st {};
  if (::fstatat(dir.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(errno == ENOENT ? changed(path) : system_error(errno));
  }
  if (S_ISLNK(st.st_mode) || (read && id_of(st) != *read)) return std::unexpected(changed(path));
  if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
  return st;
}

// The file a link names is replaced, not the link: a configuration kept elsewhere and linked into
// place stays linked. Every step after the resolution works in the directory it names.
std::expected<Replaced, FsError> rewrite_resolved(std::string_view path, std::string_view bytes,
                                                  const std::optional<FileId>& read) {
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  const auto real = resolve_once(*owned, read.has_value());
  if (!real) return std::unexpected(real.error());
  const auto place = split_target(*real);
  if (!place) return std::unexpected(not_regular());
  const auto dir = open_resolved_dir(place->first, path);
  if (!dir) return std::unexpected(dir.error());
  const auto st = file_at(*dir, place->second, path, read);
  if (!st) return std::unexpected(st.error());
  if (detect::in_system_dir(*real)) {
    return std::unexpected(FsError{std::errc::permission_denied,
                                   fmt::format("refusing to write system path: {}", path)});
  }
  // A read-only file stays refused, as an in-place write would refuse it.
  if (::faccessat(dir->fd.get(), place->second.c_str(), W_OK, 0) != 0) {
    return std::unexpected(system_error(errno));
  }
  const Ownership like{st->st_mode, st->st_uid, st->st_gid,
                       carried_attributes(dir->fd.get(), place->second, *st)};
  return replace_in(*dir, place->second, bytes, like, id_of(*st), path);
}

}  // namespace

std::string write_failure(std::string_view path, const FsError& error) {
  if (error.kind == CHANGED) return error.message;
  return fmt::format("{}: {}", path, error.message);
}

std::expected<void, FsError> atomic_replace(std::string_view target, std::string_view bytes,
                                            const std::optional<Ownership>& like) {
  const auto place = open_target(target);
  if (!place) return std::unexpected(place.error());
  const auto replaced = replace_in(place->dir, place->name, bytes, like, std::nullopt, place->path);
  if (!replaced) return std::unexpected(replaced.error());
  return {};
}

std::expected<void, FsError> rewrite_file(std::string_view path, std::string_view bytes) {
  const auto replaced = rewrite_resolved(path, bytes, std::nullopt);
  if (!replaced) return std::unexpected(replaced.error());
  return {};
}

std::expected<Replaced, FsError> rewrite_same_file(std::string_view path, std::string_view bytes,
                                                   const FileId& read) {
  return rewrite_resolved(path, bytes, read);
}

}  // namespace tintra::library::backend
