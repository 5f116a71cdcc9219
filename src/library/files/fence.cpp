#include "library/files/fence.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "library/backend.hpp"
#include "library/detect/paths.hpp"

// The fence: "/etc" is known by its device and inode, never by its name, so that a link to it, a
// bind mount of it or any other path that leads there is known as well.
namespace tintra::library::backend::files {
namespace {

using format::FsError;
using format::system_error;

constexpr std::string_view FENCED_DIR = "/etc";
constexpr std::string_view REFUSAL = "refusing to write system path: ";

// The directory a test fences besides "/etc", by its identity when it was named.
std::optional<FileId> test_fence;

// The identities of the fenced directories now; "/etc" is asked afresh, as it may be mounted
// over while the program runs.
std::vector<FileId> fenced_ids() {
  std::vector<FileId> out;
  struct stat st {};
  if (::stat(std::string(FENCED_DIR).c_str(), &st) == 0) out.push_back(id_of(st));
  if (test_fence) out.push_back(*test_fence);
  return out;
}

// Whether the open directory is one of the fenced ones.
std::expected<bool, FsError> is_fenced(int fd, const std::vector<FileId>& fences) {
  const auto st = fd_stat(fd);
  if (!st) return std::unexpected(st.error());
  return std::ranges::find(fences, id_of(*st)) != fences.end();
}

// The longest leading part of the path that resolves, as resolved, and the names after it; a
// component that resolves to no directory ends the search with its errno (ENOTDIR, EEXIST for
// the whole path).
struct Existing {
  std::string real;
  std::vector<std::string> missing;
};

std::expected<Existing, int> existing_part(const std::string& path) {
  std::vector<std::string> missing;
  std::string at = path;
  for (;;) {
    const auto real = real_path(at);
    if (real) {
      struct stat st {};
      if (::stat(real->c_str(), &st) != 0) return std::unexpected(errno);
      if (!S_ISDIR(st.st_mode)) return std::unexpected(missing.empty() ? EEXIST : ENOTDIR);
      return Existing{*real, {missing.rbegin(), missing.rend()}};
    }
    if (real.error() != ENOENT) return std::unexpected(real.error());
    auto name = detect::file_name(at);
    auto up = detect::parent(at);
    // A missing ".." has no directory to make; the system's answer to it is ENOENT.
    if (!name || !up || up->empty()) return std::unexpected(ENOENT);
    missing.push_back(std::move(*name));
    at = std::move(*up);
  }
}

// Makes the directory `name` in `dir` unless it stands there, and opens it without following a
// link: a link or a file at the name is the system's "File exists", as a mkdir reports it.
std::expected<Fd, FsError> made_dir(int dir, const std::string& name) {
  if (::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) {
    return std::unexpected(system_error(errno));
  }
  const auto opened = open_dir_at(dir, name.c_str(), O_NOFOLLOW);
  if (!opened) {
    const int err = opened.error();
    return std::unexpected(system_error(err == ELOOP || err == ENOTDIR ? EEXIST : err));
  }
  return Fd(*opened);
}

}  // namespace

std::expected<std::string, int> real_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return std::unexpected(errno);
  return std::string(resolved.get());
}

FsError changed(std::string_view path) {
  return FsError{CHANGED, fmt::format("{} changed while pushing - not written", path)};
}

FsError refusal(std::string_view path) {
  return FsError{std::errc::permission_denied, fmt::format("{}{}", REFUSAL, path)};
}

std::expected<OpenDir, FsError> open_resolved_dir(std::string dir, std::string_view shown) {
  const std::vector<FileId> fences = fenced_ids();
  const std::vector<std::string_view> parts = detect::components(dir);
  bool fenced = false;
  const auto check = [&](int fd) -> std::expected<void, FsError> {
    const auto found = is_fenced(fd, fences);
    if (!found) return std::unexpected(found.error());
    fenced = fenced || *found;
    return {};
  };
  const auto lost = [&](int err) {
    return err == ENOENT || err == ELOOP || err == ENOTDIR ? changed(shown) : system_error(err);
  };
  auto at = open_dir_at(AT_FDCWD, "/", parts.empty() ? 0 : O_PATH);
  if (!at) return std::unexpected(system_error(at.error()));
  Fd current(*at);
  if (auto checked = check(current.get()); !checked) return std::unexpected(checked.error());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int path_only = i + 1 < parts.size() ? O_PATH : 0;
    const std::string part(parts[i]);
    const auto next = open_dir_at(current.get(), part.c_str(), O_NOFOLLOW | path_only);
    if (!next) return std::unexpected(lost(next.error()));
    current = Fd(*next);
    if (auto checked = check(current.get()); !checked) return std::unexpected(checked.error());
  }
  return OpenDir{std::move(current), std::move(dir), fenced};
}

std::expected<Target, FsError> fenced_target(std::string_view path) {
  auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  auto place = split_target(*owned);
  if (!place) return std::unexpected(system_error(EISDIR));
  const auto real = real_path(place->first);
  if (!real) return std::unexpected(system_error(real.error()));
  auto dir = open_resolved_dir(*real, path);
  if (!dir) return std::unexpected(dir.error());
  if (dir->fenced) return std::unexpected(refusal(path));
  dir->path = std::move(place->first);
  return Target{std::move(*owned), std::move(*dir), std::move(place->second)};
}

}  // namespace tintra::library::backend::files

namespace tintra::library::backend {

using namespace files;
using format::FsError;
using format::system_error;

bool is_refusal(const FsError& error) {
  return error.kind == std::errc::permission_denied && error.message.starts_with(REFUSAL);
}

void fence_also_for_tests(std::string_view dir) {
  test_fence.reset();
  struct stat st {};
  if (!dir.empty() && ::stat(std::string(dir).c_str(), &st) == 0) test_fence = id_of(st);
}

bool in_fenced_dir(std::string_view path) {
  const auto owned = c_path(path);
  if (!owned || owned->empty()) return false;
  const std::string at = detect::absolute(*owned).value_or(*owned);
  // The directory of the file where it exists, else the nearest directory on the way there.
  std::string real;
  if (const auto found = real_path(at)) {
    real = is_directory(*found) ? *found : dir_of(*found);
  } else if (const auto existing = existing_part(at)) {
    real = existing->real;
  } else {
    return false;
  }
  const auto dir = open_resolved_dir(real, path);
  return dir && dir->fenced;
}

std::expected<void, FsError> create_dirs(std::string_view path) {
  if (path.empty()) return {};
  const auto owned = c_path(path);
  if (!owned) return std::unexpected(owned.error());
  const std::string at = detect::absolute(*owned).value_or(*owned);
  // A file standing at the name is the system's own "File exists", as mkdir gives it.
  const auto existing = existing_part(at);
  if (!existing) return std::unexpected(system_error(existing.error()));
  auto dir = open_resolved_dir(existing->real, path);
  if (!dir) return std::unexpected(dir.error());
  // Even an existing directory is refused: nothing is ever to be written in it.
  if (dir->fenced) return std::unexpected(refusal(path));
  const std::vector<FileId> fences = fenced_ids();
  Fd current = std::move(dir->fd);
  for (const std::string& name : existing->missing) {
    auto made = made_dir(current.get(), name);
    if (!made) return std::unexpected(made.error());
    current = std::move(*made);
    // Only a mount could put the fenced directory at a name just made; none is made below it.
    const auto fenced = is_fenced(current.get(), fences);
    if (!fenced) return std::unexpected(fenced.error());
    if (*fenced) return std::unexpected(refusal(path));
  }
  return {};
}

}  // namespace tintra::library::backend
