#include "library/themes/listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "library/backend.hpp"
#include "library/detect/paths.hpp"
#include "library/themes/file.hpp"
#include "library/themes/names.hpp"
#include "library/themes/store.hpp"

namespace tintra::library::themes {

namespace {

constexpr std::string_view THEME_EXTENSION = ".toml";

// The entry names of a directory as text (invalid UTF-8 replaced), or the errno of opening it.
// An error part-way ends the list early.
std::expected<std::vector<std::string>, int> entry_names(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(err);
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.push_back(core::text::lossy(name));
  }
  ::closedir(stream);
  return names;
}

// The theme name of a file name "<name>.toml", when the extension is there in small letters.
std::optional<std::string_view> toml_stem(std::string_view file) {
  if (file.size() <= THEME_EXTENSION.size() || !file.ends_with(THEME_EXTENSION)) {
    return std::nullopt;
  }
  return file.substr(0, file.size() - THEME_EXTENSION.size());
}

std::optional<double> mtime_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0) return std::nullopt;
  return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
}

// The first theme file, in byte order, whose name equals the given one in letter case
// disregarded: the theme the name clashes with.
std::optional<std::string> clash_of(std::string_view name, const EnvLookup& env) {
  auto names = entry_names(themes_dir(env));
  if (!names) return std::nullopt;
  std::ranges::sort(*names);
  const std::string wanted = core::text::to_lower(name);
  for (const std::string& file : *names) {
    const auto stem = toml_stem(file);
    if (stem && core::text::to_lower(*stem) == wanted) return std::string(*stem);
  }
  return std::nullopt;
}

// A forced creation replaces the theme the name clashed with, also when that file's name is in
// another letter case: it is moved to the new name first, so the write that follows replaces it
// (keeping its creation stamp) instead of adding a second theme beside it. Gives the old name of
// a moved theme.
std::expected<std::optional<std::string>, std::string> take_over(std::string_view name,
                                                                 const EnvLookup& env) {
  const auto to = theme_path(name, env);
  if (!to || ::access(to->c_str(), F_OK) == 0) return std::nullopt;
  const auto old = clash_of(name, env);
  if (!old || !valid_name(*old)) return std::nullopt;
  const auto from = theme_path(*old, env);
  if (!from || !backend::is_regular_file(*from)) return std::nullopt;
  if (auto moved = backend::rename_file(*from, *to); !moved) {
    return std::unexpected(fmt::format("cannot replace {}: {}", *from, moved.error().message));
  }
  return old;
}

}  // namespace

std::vector<ThemeEntry> list_themes(const EnvLookup& env) {
  return list_themes_checked(env).value_or(std::vector<ThemeEntry>{});
}

std::expected<std::vector<ThemeEntry>, std::string> list_themes_checked(const EnvLookup& env) {
  const std::string dir = themes_dir(env);
  auto found = entry_names(dir);
  if (!found && found.error() != ENOENT) {
    return std::unexpected(fmt::format("{}: {}", dir, std::strerror(found.error())));
  }
  auto names = found.value_or(std::vector<std::string>{});
  std::ranges::sort(names);
  std::vector<ThemeEntry> out;
  for (const std::string& file : names) {
    const auto stem = toml_stem(file);
    if (!stem || !valid_name(*stem)) continue;
    std::string path = detect::join(dir, file);
    const auto mtime = mtime_of(path);
    if (!mtime) continue;
    out.push_back({std::string(*stem), std::move(path), *mtime});
  }
  return out;
}

std::expected<std::string, std::string> create_with(std::string_view name,
                                                    const core::SlotMap& colors,
                                                    const std::optional<std::string>& source,
                                                    bool force, std::string_view now,
                                                    const EnvLookup& env) {
  if (!valid_name(name)) return std::unexpected(std::string(INVALID_NAME));
  if (auto made = create_dirs(themes_dir(env)); !made) return std::unexpected(made.error());
  if (!force && clash_of(name, env)) {
    return std::unexpected(fmt::format("theme {} already exists (--force replaces it)", name));
  }
  std::optional<std::string> moved;
  if (force) {
    auto taken = take_over(name, env);
    if (!taken) return std::unexpected(taken.error());
    moved = std::move(*taken);
  }
  auto saved = save_with(name, colors, source, now, env);
  // The state file follows a current theme that was moved, so it never names a file that is gone.
  if (saved && moved && current(env) == *moved) {
    if (auto state = set_current(name, env); !state) {
      return std::unexpected(fmt::format("cannot write state: {}", state.error()));
    }
  }
  return saved;
}

std::string stamp_of(std::time_t when) {
  // localtime_r need not re-read TZ by itself.
  ::tzset();
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr) {
    core::broken_invariant("tintra-library: time out of range for a stamp");
  }
  char text[64];
  const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, size);
}

std::string system_now() {
  return stamp_of(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
}

}  // namespace tintra::library::themes
