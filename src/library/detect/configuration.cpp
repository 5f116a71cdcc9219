#include "library/detect/configuration.hpp"

#include <deque>
#include <map>
#include <set>
#include <utility>

#include "library/backend.hpp"
#include "library/detect/file_cache.hpp"
#include "library/detect/paths.hpp"

namespace tintra::library::detect {
namespace {

// The identity under which a file occurs once in a chain, as the walk counts it.
std::string identity(std::string_view path) {
  if (auto real = canonical(path)) return std::move(*real);
  return absolute_lexical(path);
}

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

// The colour stretches of a configuration in the order its terminal reads them.
class Order {
 public:
  Order(std::string_view format, const std::vector<ChainText>& files, const EnvLookup& env)
      : format_(format) {
    for (const ChainText& file : files)
      parts_.emplace(identity(file.path), parts_of(format, file, env));
  }

  // The stretches read from `root` and what it includes, each file once; none when the root was
  // read already.
  std::vector<const core::SlotMap*> from(const std::string& root) {
    std::vector<const core::SlotMap*> out;
    std::string id = identity(root);
    if (!seen_.insert(id).second) return out;
    if (format_ == "ghostty") {
      breadth_first(std::move(id), out);
    } else {
      depth_first(id, out);
    }
    return out;
  }

 private:
  const std::vector<Part>* find(const std::string& id) const {
    const auto found = parts_.find(id);
    return found == parts_.end() ? nullptr : &found->second;
  }

  // kitty at each include line, Alacritty with every import before the file's own colours.
  void depth_first(const std::string& id, std::vector<const core::SlotMap*>& out) {
    const std::vector<Part>* parts = find(id);
    if (parts == nullptr) return;
    for (const Part& part : *parts) {
      if (format_ == "kitty") out.push_back(&part.colours);
      for (const std::string& include : part.includes) {
        std::string next = identity(include);
        if (seen_.insert(next).second) depth_first(next, out);
      }
      if (format_ != "kitty") out.push_back(&part.colours);
    }
  }

  // Ghostty: config-file names are queued and read after the file that names them, in the order
  // they were named.
  void breadth_first(std::string root, std::vector<const core::SlotMap*>& out) {
    std::deque<std::string> queue{std::move(root)};
    while (!queue.empty()) {
      const std::vector<Part>* parts = find(queue.front());
      queue.pop_front();
      if (parts == nullptr) continue;
      for (const Part& part : *parts) {
        out.push_back(&part.colours);
        for (const std::string& include : part.includes) {
          std::string next = identity(include);
          if (seen_.insert(next).second) queue.push_back(std::move(next));
        }
      }
    }
  }

  std::string_view format_;
  std::map<std::string, std::vector<Part>, std::less<>> parts_;
  std::set<std::string, std::less<>> seen_;
};

}  // namespace

void walk_configuration(std::string_view format, const std::string& file,
                        const std::optional<std::string>& config, const TakeBytes& read,
                        const VisitFile& visit, const EnvLookup& env) {
  std::vector<std::string> roots{file};
  if (config) roots.push_back(*config);
  walk_chain(format, roots, read, visit, env);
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
  // The configuration is read first to learn what it reaches; a file it does not reach (a
  // Ghostty theme file) is read before it by the terminal, so its colours go under.
  const std::vector<const core::SlotMap*> reached =
      config ? order.from(*config) : std::vector<const core::SlotMap*>{};
  std::vector<const core::SlotMap*> stretches = order.from(file);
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
