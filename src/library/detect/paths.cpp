#include "library/detect/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "core/text.hpp"
#include "library/backend.hpp"
#include "library/env.hpp"

namespace tintra::library::detect {

namespace {

constexpr std::string_view CONFIG_PREFIX = "~/.config/";
constexpr std::string_view XDG_DIRS_MARKER = "$XDG_CONFIG_DIRS";

// The components of a path, an absolute path's first one "/".
std::vector<std::string_view> rooted_components(std::string_view path) {
  std::vector<std::string_view> out;
  if (path.starts_with('/')) out.push_back("/");
  std::ranges::copy(components(path), std::back_inserter(out));
  return out;
}

// The path without trailing "/" and "/." (a lone "/" stays).
std::string_view trim_tail(std::string_view path) {
  for (;;) {
    while (path.size() > 1 && path.back() == '/')
      path.remove_suffix(1);
    if (path.size() < 2 || !path.ends_with("/.")) return path;
    path.remove_suffix(1);
  }
}

struct LastSplit {
  std::string_view head;
  std::string_view last;
};

// The path before its last component and that component, or nothing for "/" and "".
std::optional<LastSplit> split_last(std::string_view path) {
  path = trim_tail(path);
  if (path.empty() || path == "/") return std::nullopt;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return LastSplit{"", path};
  std::string_view head = path.substr(0, slash + 1);
  while (head.size() > 1 && head.back() == '/')
    head.remove_suffix(1);
  return LastSplit{head, path.substr(slash + 1)};
}

std::optional<std::string> current_dir() {
  const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return std::nullopt;
  return std::string(cwd.get());
}

std::optional<std::string> user_database_home() {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : 1024;
  for (;;) {
    std::vector<char> buffer(size);
    passwd entry{};
    passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && size < (1u << 20)) {
      size *= 2;
      continue;
    }
    if (rc != 0 || found == nullptr || found->pw_dir == nullptr) return std::nullopt;
    std::string dir = found->pw_dir;
    if (dir.empty() || !core::text::is_valid_utf8(dir)) return std::nullopt;
    return dir;
  }
}

std::vector<std::string> xdg_config_dirs(const EnvLookup& env) {
  std::vector<std::string> dirs;
  if (const auto value = env_set(env, "XDG_CONFIG_DIRS")) {
    std::string_view rest = *value;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (entry.starts_with('/')) dirs.emplace_back(entry);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  if (dirs.empty()) dirs.emplace_back("/etc/xdg");
  return dirs;
}

}  // namespace

std::optional<std::string> home_dir(const EnvLookup& env) {
  if (auto home = env_set(env, "HOME")) return home;
  return user_database_home();
}

std::string join(std::string_view base, std::string_view part) {
  if (part.starts_with('/') || base.empty()) return std::string(part);
  std::string out(base);
  if (!out.ends_with('/')) out += '/';
  out += part;
  return out;
}

std::optional<std::string> parent(std::string_view path) {
  const auto split = split_last(path);
  if (!split) return std::nullopt;
  return std::string(split->head);
}

std::optional<std::string> file_name(std::string_view path) {
  const auto split = split_last(path);
  if (!split || split->last == "." || split->last == "..") return std::nullopt;
  return std::string(split->last);
}

std::optional<std::string> file_stem(std::string_view path) {
  auto name = file_name(path);
  if (!name) return std::nullopt;
  const std::size_t dot = name->rfind('.');
  if (dot != std::string::npos && dot > 0) name->resize(dot);
  return name;
}

std::optional<std::string> extension(std::string_view path) {
  const auto name = file_name(path);
  if (!name) return std::nullopt;
  const std::size_t dot = name->rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

bool starts_with(std::string_view path, std::string_view base) {
  const auto whole = rooted_components(path);
  const auto head = rooted_components(base);
  if (head.size() > whole.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (whole[i] != head[i]) return false;
  }
  return true;
}

std::optional<std::string> absolute(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::string out;
  if (path.starts_with('/')) {
    out = "/";
  } else {
    auto cwd = current_dir();
    if (!cwd) return std::nullopt;
    out = std::move(*cwd);
  }
  for (const std::string_view part : rooted_components(path)) {
    if (part != "/") out = join(out, part);
  }
  if (path.ends_with('/') && !out.ends_with('/')) out += '/';
  return out;
}

std::string expanduser(std::string_view text, const EnvLookup& env) {
  if (text != "~" && !text.starts_with("~/")) return std::string(text);
  const auto home = home_dir(env);
  if (!home) return std::string(text);
  return *home + std::string(text.substr(1));
}

std::string config_home(const EnvLookup& env) {
  if (auto home = env_set(env, "XDG_CONFIG_HOME")) return std::move(*home);
  return expanduser("~/.config", env);
}

std::vector<std::string> prefer_xdg(std::span<const std::string> paths, std::string_view home) {
  std::vector<std::string> out;
  for (const std::string& path : paths) {
    if (path.starts_with(CONFIG_PREFIX)) {
      out.push_back(join(home, std::string_view(path).substr(CONFIG_PREFIX.size())));
    }
    out.push_back(path);
  }
  return out;
}

std::vector<std::string> expand_config_dirs(std::string_view text, const EnvLookup& env) {
  if (!text.starts_with(XDG_DIRS_MARKER)) return {std::string(text)};
  const std::string_view rest = text.substr(XDG_DIRS_MARKER.size());
  std::vector<std::string> out;
  for (const std::string& dir : xdg_config_dirs(env))
    out.push_back(dir + std::string(rest));
  return out;
}

std::optional<std::string> canonical(std::string_view path) {
  const std::string owned(path);
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(owned.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") out.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

std::string absolute_lexical(std::string_view path) {
  const std::string made = absolute(path).value_or(std::string(path));
  std::vector<std::string_view> kept;
  for (const std::string_view part : rooted_components(made)) {
    if (part == "..") {
      if (!kept.empty() && kept.back() != "/") kept.pop_back();
    } else {
      kept.push_back(part);
    }
  }
  std::string out;
  for (const std::string_view part : kept)
    out = join(out, part);
  return out.empty() ? "." : out;
}

std::string holding_dir(std::string_view path) {
  const auto dir = parent(path);
  if (!dir) return ".";
  if (dir->empty()) return "";
  return absolute(*dir).value_or(*dir);
}

bool is_system_path(std::string_view path) {
  return backend::in_fenced_dir(path);
}

std::string join_lines(std::span<const std::string> lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace tintra::library::detect
