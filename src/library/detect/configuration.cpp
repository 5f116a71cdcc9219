#include "library/detect/configuration.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "library/backend.hpp"
#include "library/detect/file_cache.hpp"
#include "library/detect/ghostty_theme.hpp"
#include "library/detect/paths.hpp"

namespace tintra::library::detect {
namespace {

// A stretch of a file as its terminal reads it: colour lines, then the files included at that
// point.
struct Part {
  core::SlotMap colours;
  std::vector<std::string> includes;
};

// A file's parts in reading order. Only kitty reads an include where it stands, so only kitty's
// files are cut at their include lines; in the other formats a file is one part whose includes
// are read before (Alacritty) or after (Ghostty) its own colours.
std::vector<Part> parts_of(std::string_view format, const ChainText& file, const EnvLookup& env) {
  const auto scanner = include_scanner(format);
  if (format != "kitty" || !scanner) {
    return {Part{colours_in_bytes(format, file.bytes),
                 scanner ? (*scanner)(file.path, file.bytes, env) : std::vector<std::string>{}}};
  }
  // An include line is a line the scanner finds an include in when asked about it alone, so that
  // every form it knows cuts the file.
  const std::string_view bytes = file.bytes;
  std::vector<Part> parts;
  std::size_t stretch = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
    std::vector<std::string> includes = (*scanner)(file.path, bytes.substr(at, next - at), env);
    if (!includes.empty()) {
      parts.push_back(
          {colours_in_bytes(format, bytes.substr(stretch, at - stretch)), std::move(includes)});
      stretch = next;
    }
    at = next;
  }
  parts.push_back({colours_in_bytes(format, bytes.substr(stretch)), {}});
  return parts;
}

// How many times in all the files of one configuration are read where they are named again: kitty
// and Alacritty read a file at each place that names it, so a chain that names files twice over
// at every level would multiply without end. Past this, a file is read at its first place only.
constexpr std::size_t REPEATS = 4096;

// The colour stretches of a configuration in the order its terminal reads them.
class Order {
 public:
  Order(std::string_view format, const std::vector<ChainText>& files, const EnvLookup& env)
      : format_(format) {
    for (const ChainText& file : files)
      parts_.emplace(chain_identity(file.path), parts_of(format, file, env));
  }

  // The stretches read from `root` and what it names; none when the root was reached already.
  std::vector<const core::SlotMap*> from(const std::string& root) {
    std::vector<const core::SlotMap*> out;
    std::string id = chain_identity(root);
    if (reached_.contains(id)) return out;
    if (format_ == "ghostty") {
      load_order(root, out);
    } else {
      std::vector<std::string> open;
      depth_first(std::move(id), open, out);
    }
    return out;
  }

  bool reached(std::string_view path) const { return reached_.contains(chain_identity(path)); }

 private:
  const std::vector<Part>* find(const std::string& id) const {
    const auto found = parts_.find(id);
    return found == parts_.end() ? nullptr : &found->second;
  }

  // kitty at each include line, Alacritty with every import before the file's own colours; a
  // file is read again wherever it is named, except inside itself (`open` holds the files being
  // read, the one a cycle would lead back to).
  void depth_first(std::string id, std::vector<std::string>& open,
                   std::vector<const core::SlotMap*>& out) {
    const std::vector<Part>* parts = find(id);
    if (parts == nullptr) return;
    const bool again = !reached_.insert(id).second;
    if (again && ++repeats_ > REPEATS) return;
    open.push_back(std::move(id));
    for (const Part& part : *parts) {
      if (format_ == "kitty") out.push_back(&part.colours);
      for (const std::string& include : part.includes) {
        std::string next = chain_identity(include);
        if (std::ranges::find(open, next) == open.end()) depth_first(std::move(next), open, out);
      }
      if (format_ != "kitty") out.push_back(&part.colours);
    }
    open.pop_back();
  }

  // Ghostty loads each file once, in its load order.
  void load_order(const std::string& root, std::vector<const core::SlotMap*>& out) {
    const auto includes_of = [&](std::string_view path) {
      const std::vector<Part>* parts = find(chain_identity(path));
      return parts == nullptr ? std::vector<std::string>{} : parts->front().includes;
    };
    for (const std::string& path : ghostty_load_order(root, includes_of)) {
      std::string id = chain_identity(path);
      const std::vector<Part>* parts = find(id);
      if (!reached_.insert(std::move(id)).second || parts == nullptr) continue;
      for (const Part& part : *parts)
        out.push_back(&part.colours);
    }
  }

  std::string_view format_;
  std::map<std::string, std::vector<Part>, std::less<>> parts_;
  std::set<std::string, std::less<>> reached_;
  std::size_t repeats_ = 0;
};

}  // namespace

void walk_configuration(std::string_view format, const std::string& file,
                        const std::optional<std::string>& config, const TakeBytes& read,
                        const VisitFile& visit, const EnvLookup& env) {
  std::vector<std::string> roots{file};
  if (config) roots.push_back(*config);
  if (format != "ghostty") return walk_chain(format, roots, read, visit, env);
  // Ghostty reads the theme file that the chain's last theme line leads to with the
  // configuration, although no file of the chain names it: it is visited after the chain.
  std::map<std::string, ThemeSource, std::less<>> sources;
  const VisitFile noting = [&](std::string path, std::string bytes) {
    sources.insert_or_assign(chain_identity(path), ghostty_theme_source(path, bytes, env));
    visit(std::move(path), std::move(bytes));
  };
  walk_chain(format, roots, read, noting, env);
  const auto theme =
      ghostty_chain_theme(config.value_or(file), [&](std::string_view path) -> const ThemeSource* {
        const auto found = sources.find(chain_identity(path));
        return found == sources.end() ? nullptr : &found->second;
      });
  if (!theme) return;
  auto theme_file = ghostty_theme_file_named(theme->names, env);
  if (!theme_file || sources.contains(chain_identity(*theme_file))) return;
  if (auto bytes = read(*theme_file)) visit(std::move(*theme_file), std::move(*bytes));
}

std::vector<ChainText> read_configuration(std::string_view format, const std::string& file,
                                          const std::optional<std::string>& config,
                                          const TakeBytes& read, const EnvLookup& env) {
  std::vector<ChainText> files;
  walk_configuration(
      format, file, config, read,
      [&](std::string path, std::string bytes) {
        files.push_back({std::move(path), std::move(bytes)});
      },
      env);
  return files;
}

core::SlotMap effective_colours(std::string_view format, const std::string& file,
                                const std::optional<std::string>& config,
                                const std::vector<ChainText>& files, const EnvLookup& env) {
  Order order(format, files, env);
  // The configuration is read first to learn what it reaches; a file it does not reach (Ghostty's
  // theme file) is read before it by the terminal, so its colours go under.
  const std::vector<const core::SlotMap*> reached = order.from(config.value_or(file));
  std::vector<const core::SlotMap*> stretches;
  for (const ChainText& one : files) {
    if (order.reached(one.path)) continue;
    const std::vector<const core::SlotMap*> under = order.from(one.path);
    stretches.insert(stretches.end(), under.begin(), under.end());
  }
  stretches.insert(stretches.end(), reached.begin(), reached.end());
  core::SlotMap colours;
  for (const core::SlotMap* stretch : stretches) {
    for (const auto& [key, value] : *stretch) {
      if (core::find_slot(key)) colours.insert_or_assign(key, value);
    }
  }
  return colours;
}

core::SlotMap configuration_colours(std::string_view format, const std::string& file,
                                    const std::optional<std::string>& config,
                                    const EnvLookup& env) {
  const TakeBytes read = [](std::string_view path) { return backend::read_file(path); };
  return effective_colours(format, file, config,
                           read_configuration(format, file, config, read, env), env);
}

}  // namespace tintra::library::detect
