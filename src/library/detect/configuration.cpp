#include "library/detect/configuration.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
  // (slot index, colour), in slot order; keys that are no slot names are dropped.
  std::vector<std::pair<std::size_t, std::string>> colours;
  std::vector<std::string> includes;
  // The files of the chain the includes lead to, as indices into the chain (others dropped).
  std::vector<std::size_t> reads = {};
};

// The slot colours of a stretch of bytes.
std::vector<std::pair<std::size_t, std::string>> slot_colours(std::string_view format,
                                                              std::string_view bytes) {
  std::vector<std::pair<std::size_t, std::string>> out;
  for (auto& [key, value] : colours_in_bytes(format, bytes)) {
    if (const auto slot = core::find_slot(key)) out.emplace_back(*slot, std::move(value));
  }
  return out;
}

// A file's parts in reading order. Only kitty reads an include where it stands, so only kitty's
// files are cut at their include lines; in the other formats a file is one part whose includes
// are read before (Alacritty) or after (Ghostty) its own colours.
std::vector<Part> parts_of(std::string_view format, const ChainText& file, const EnvLookup& env) {
  const auto scanner = include_scanner(format);
  if (format != "kitty" || !scanner) {
    return {Part{slot_colours(format, file.bytes),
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
          {slot_colours(format, bytes.substr(stretch, at - stretch)), std::move(includes)});
      stretch = next;
    }
    at = next;
  }
  parts.push_back({slot_colours(format, bytes.substr(stretch)), {}});
  return parts;
}

// What a reading leaves in one slot: the colour and the file (its index in the chain) whose line
// set it last; no colour when nothing set it.
struct Held {
  const std::string* colour = nullptr;
  std::size_t file = 0;
};
using Overlay = std::array<Held, core::SLOT_COUNT>;

// `over` read after `under`: a slot `over` sets is its.
void lay(Overlay& under, const Overlay& over) {
  for (std::size_t slot = 0; slot < core::SLOT_COUNT; ++slot) {
    if (over[slot].colour != nullptr) under[slot] = over[slot];
  }
}

// The strongly connected parts of a graph (Tarjan): each node's component number. Only a file in
// the same component as another can lead back to it. The walk keeps its own stack of nodes being
// visited, each with the next of its edges to follow: a chain of many thousand files would
// overflow the call stack.
std::vector<std::size_t> components(const std::vector<std::vector<std::size_t>>& edges) {
  constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  const std::size_t n = edges.size();
  std::vector<std::size_t> index(n, NONE), low(n, 0), component(n, NONE), stack;
  std::vector<bool> on_stack(n, false);
  std::size_t counter = 0;
  std::size_t found = 0;
  // (node, its next edge to follow)
  std::vector<std::pair<std::size_t, std::size_t>> visiting;
  const auto enter = [&](std::size_t v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    on_stack[v] = true;
    visiting.emplace_back(v, 0);
  };
  const auto leave = [&](std::size_t v) {
    if (low[v] != index[v]) return;
    for (std::size_t w = NONE; w != v;) {
      w = stack.back();
      stack.pop_back();
      on_stack[w] = false;
      component[w] = found;
    }
    ++found;
  };
  for (std::size_t root = 0; root < n; ++root) {
    if (index[root] != NONE) continue;
    enter(root);
    while (!visiting.empty()) {
      auto& [v, next] = visiting.back();
      if (next < edges[v].size()) {
        const std::size_t w = edges[v][next++];
        if (index[w] == NONE) {
          enter(w);
        } else if (on_stack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      const std::size_t done = v;
      visiting.pop_back();
      leave(done);
      if (!visiting.empty()) {
        const std::size_t caller = visiting.back().first;
        low[caller] = std::min(low[caller], low[done]);
      }
    }
  }
  return component;
}

// A set of files told by the sum of their tags, 128 bits of a fixed mix of each file's index: two
// sets of a chain's files that differ have the same sum by a chance far too small to matter, and
// a set that grows and shrinks by one file at a time keeps its sum up to date in constant time.
using Tag = std::pair<std::uint64_t, std::uint64_t>;

// splitmix64's finaliser: a fixed, well-spread mix of a number.
std::uint64_t mixed(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

Tag tag_of(std::size_t file) {
  return {mixed(2 * file), mixed(2 * file + 1)};
}

// A reading of a file among others being read: the file, and the tags of those it could lead
// back to.
using Key = std::pair<std::size_t, Tag>;

// The colour stretches of a configuration in the order its terminal reads them, settled into what
// each slot ends with. kitty and Alacritty read a file again wherever it is named, so a chain that
// names files over and over would be read a number of times that grows without end; but a reading
// of a file leaves the same colours each time, as long as the files it cannot enter (those being
// read, which it leads back to) are the same, so each such reading is worked out once and laid
// down again wherever it recurs.
class Order {
 public:
  Order(std::string_view format, const std::vector<ChainText>& files, const EnvLookup& env)
      : format_(format), reached_(files.size(), false), open_(files.size(), false) {
    for (std::size_t at = 0; at < files.size(); ++at) {
      ids_.emplace(chain_identity(files[at].path), at);
      parts_.push_back(parts_of(format, files[at], env));
    }
    std::vector<std::vector<std::size_t>> edges(files.size());
    std::map<std::string, std::optional<std::size_t>, std::less<>> named;
    for (std::size_t at = 0; at < files.size(); ++at) {
      for (Part& part : parts_[at]) {
        for (const std::string& include : part.includes) {
          // A name given over and over is looked up once.
          auto [known, fresh] = named.try_emplace(include);
          if (fresh) known->second = find(include);
          if (known->second) part.reads.push_back(*known->second);
        }
        edges[at].insert(edges[at].end(), part.reads.begin(), part.reads.end());
        budget_ += BUDGET_PER_STEP * (1 + part.reads.size());
      }
    }
    component_ = components(edges);
    cyclic_.assign(files.size(), false);
    std::vector<std::size_t> members(files.size(), 0);
    for (std::size_t at = 0; at < files.size(); ++at)
      ++members[component_[at]];
    for (std::size_t at = 0; at < files.size(); ++at)
      cyclic_[at] = members[component_[at]] > 1;
    open_tags_.assign(files.size(), Tag{});
  }

  // Lays what is read from `root` and what it names over `out`; nothing when the root was reached
  // already.
  void from(const std::string& root, Overlay& out) {
    const auto at = find(root);
    if (!at || reached_[*at]) return;
    if (format_ == "ghostty") return load_order(root, out);
    lay(out, read(*at));
  }

  bool reached(std::string_view path) const {
    const auto at = find(path);
    return at && reached_[*at];
  }

 private:
  // Past this much work in readings not worked out before (in parts and includes read, per part
  // and include of the chain, plus a floor), a file is read at its first place only: a chain whose
  // files lead back to each other in many ways could otherwise need a reading for every set of
  // files it can be entered from.
  static constexpr std::size_t BUDGET_PER_STEP = 16;
  static constexpr std::size_t BUDGET_FLOOR = 1 << 16;

  std::optional<std::size_t> find(std::string_view path) const {
    const auto found = ids_.find(chain_identity(path));
    if (found == ids_.end()) return std::nullopt;
    return found->second;
  }

  void lay_part(Overlay& out, const Part& part, std::size_t file) const {
    for (const auto& [slot, colour] : part.colours)
      out[slot] = {&colour, file};
  }

  // A reading of one file in progress: the colours laid so far, and where in the file it stands.
  struct Reading {
    std::size_t file;
    Overlay out = {};
    std::size_t part = 0;
    // The next of the part's reads to follow, once the part is begun.
    std::size_t next = 0;
    bool begun = false;
  };

  // The key of a reading of `file` now: the file, and the files being read that it could lead
  // back to, those of its own component, by the sum of their tags. A file that leads back to no
  // other (itself at most) cannot meet one being read.
  Key key_of(std::size_t file) const {
    return {file, cyclic_[file] ? open_tags_[component_[file]] : Tag{}};
  }

  // Adds or takes away a file's tag from the sum of its component's open files.
  void tally(std::size_t file, bool open) {
    Tag& sum = open_tags_[component_[file]];
    const Tag tag = tag_of(file);
    if (open) {
      sum = {sum.first + tag.first, sum.second + tag.second};
    } else {
      sum = {sum.first - tag.first, sum.second - tag.second};
    }
  }

  // kitty at each include line, Alacritty with every import before the file's own colours; a
  // file is read again wherever it is named, except inside itself (the open readings, the files a
  // cycle would lead back to). The readings nested in each other are kept on a stack of their own
  // rather than the call stack, which a chain of many thousand files would overflow.
  Overlay read(std::size_t root) {
    std::vector<Reading> readings;
    if (auto known = enter(root, readings)) return std::move(*known);
    for (;;) {
      if (const auto next = next_include(readings.back())) {
        if (open_[*next]) continue;
        // A reading known at once starts no new one, so `readings.back()` is still its reader.
        if (auto known = enter(*next, readings)) lay(readings.back().out, *known);
        continue;
      }
      const Overlay out = leave(readings);
      if (readings.empty()) return out;
      lay(readings.back().out, out);
    }
  }

  // Starts reading `file` inside the open readings: its colours when they are worked out already
  // (or when the budget is spent on a file read before, none), else a new reading on the stack.
  std::optional<Overlay> enter(std::size_t file, std::vector<Reading>& readings) {
    const bool again = reached_[file];
    reached_[file] = true;
    if (const auto known = worked_out_.find(key_of(file)); known != worked_out_.end()) {
      return known->second;
    }
    if (again && work_ > budget_ + BUDGET_FLOOR) return Overlay{};
    open_[file] = true;
    tally(file, true);
    readings.push_back({file});
    return std::nullopt;
  }

  // Reads on in `reading` up to its next include, laying the colours it passes: the file that
  // include leads to, or none once the file is read to its end.
  std::optional<std::size_t> next_include(Reading& reading) {
    const auto& parts = parts_[reading.file];
    for (; reading.part < parts.size(); ++reading.part, reading.next = 0, reading.begun = false) {
      const Part& part = parts[reading.part];
      if (!reading.begun) {
        reading.begun = true;
        work_ += 1 + part.reads.size();
        if (format_ == "kitty") lay_part(reading.out, part, reading.file);
      }
      if (reading.next < part.reads.size()) return part.reads[reading.next++];
      if (format_ != "kitty") lay_part(reading.out, part, reading.file);
    }
    return std::nullopt;
  }

  // Ends the innermost reading, which has read all its parts, and keeps what it left under the
  // key it was entered with: every reading it started has ended, so the open files are those
  // again once it is taken from them.
  Overlay leave(std::vector<Reading>& readings) {
    Reading& done = readings.back();
    open_[done.file] = false;
    tally(done.file, false);
    Overlay out = done.out;
    worked_out_.emplace(key_of(done.file), done.out);
    readings.pop_back();
    return out;
  }

  // Ghostty loads each file once, in its load order.
  void load_order(const std::string& root, Overlay& out) {
    const auto includes_of = [&](std::string_view path) {
      const auto at = find(path);
      return at ? parts_[*at].front().includes : std::vector<std::string>{};
    };
    for (const std::string& path : ghostty_load_order(root, includes_of)) {
      const auto at = find(path);
      if (!at || reached_[*at]) continue;
      reached_[*at] = true;
      for (const Part& part : parts_[*at])
        lay_part(out, part, *at);
    }
  }

  std::string_view format_;
  std::map<std::string, std::size_t, std::less<>> ids_;
  std::vector<std::vector<Part>> parts_;
  std::vector<std::size_t> component_;
  // The file shares its component with others.
  std::vector<bool> cyclic_;
  std::vector<bool> reached_;
  std::vector<bool> open_;
  // Per component, the sum of the tags of its files being read.
  std::vector<Tag> open_tags_;
  std::map<Key, Overlay> worked_out_;
  std::size_t work_ = 0;
  std::size_t budget_ = 0;
};

// What one slot ends with: its colour and the file (its index in the chain) that set it last.
struct Setting {
  std::string colour;
  std::size_t file;
};

// What the terminal ends with after reading `files` in its own order, slot by slot.
std::array<std::optional<Setting>, core::SLOT_COUNT> settle(
    std::string_view format, const std::string& file, const std::optional<std::string>& config,
    const std::vector<ChainText>& files, const EnvLookup& env) {
  Order order(format, files, env);
  // The configuration is read first to learn what it reaches; a file it does not reach (Ghostty's
  // theme file) is read before it by the terminal, so its colours go under.
  Overlay reached{};
  order.from(config.value_or(file), reached);
  Overlay settled{};
  for (const ChainText& one : files) {
    if (!order.reached(one.path)) order.from(one.path, settled);
  }
  lay(settled, reached);
  std::array<std::optional<Setting>, core::SLOT_COUNT> out;
  for (std::size_t slot = 0; slot < core::SLOT_COUNT; ++slot) {
    if (settled[slot].colour != nullptr) out[slot] = {*settled[slot].colour, settled[slot].file};
  }
  return out;
}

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
  core::SlotMap colours;
  auto settled = settle(format, file, config, files, env);
  for (std::size_t slot = 0; slot < core::SLOT_COUNT; ++slot) {
    if (settled[slot]) colours.emplace(core::SLOT_NAMES[slot], std::move(settled[slot]->colour));
  }
  return colours;
}

SlotFiles winning_files(std::string_view format, const std::string& file,
                        const std::optional<std::string>& config,
                        const std::vector<ChainText>& files, const EnvLookup& env) {
  SlotFiles winners;
  const auto settled = settle(format, file, config, files, env);
  for (std::size_t slot = 0; slot < core::SLOT_COUNT; ++slot) {
    if (settled[slot]) winners.emplace(core::SLOT_NAMES[slot], files[settled[slot]->file].path);
  }
  return winners;
}

core::SlotMap configuration_colours(std::string_view format, const std::string& file,
                                    const std::optional<std::string>& config,
                                    const EnvLookup& env) {
  const TakeBytes read = [](std::string_view path) { return backend::read_file(path); };
  return effective_colours(format, file, config,
                           read_configuration(format, file, config, read, env), env);
}

}  // namespace tintra::library::detect
