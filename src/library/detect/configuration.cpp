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

// A stretch of a file as its terminal reads it: colour lines, then the include lines at that point.
struct Part {
  // (slot index, colour), in slot order; keys that are no slot names are dropped.
  std::vector<std::pair<std::size_t, std::string>> colours;
  std::vector<Named> includes;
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
std::vector<Part> parts_of(std::string_view format, const ChainText& file, const EnvLookup& env,
                           IncludeLists& lists) {
  const auto scanner = include_scanner(format);
  if (format != "kitty" || !scanner) {
    return {Part{slot_colours(format, file.bytes),
                 scanner ? (*scanner)(file.path, file.bytes, env, lists) : std::vector<Named>{}}};
  }
  // An include line is a line the scanner finds an include in when asked about it alone, so that
  // every form it knows cuts the file.
  const std::string_view bytes = file.bytes;
  std::vector<Part> parts;
  std::size_t stretch = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
    std::vector<Named> includes = (*scanner)(file.path, bytes.substr(at, next - at), env, lists);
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

// Slots as the bits of a number, a slot's index its bit.
using SlotSet = std::uint32_t;
static_assert(core::SLOT_COUNT <= 32);

constexpr SlotSet slot_bit(std::size_t slot) {
  return SlotSet{1} << slot;
}

// The strongly connected parts of a graph (Tarjan): each node's component number. Only a file in
// the same component as another can lead back to it. A component is numbered after every other
// that it leads to. The walk keeps its own stack of nodes being visited, each with the next of
// its edges to follow: a chain of many thousand files would overflow the call stack.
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

// A reading of a file among others being read: the file, the tags of those it could lead back
// to, and the slots asked of it.
struct Key {
  std::size_t file;
  Tag open;
  SlotSet asked;
  auto operator<=>(const Key&) const = default;
};

// One step of a file's reading: a stretch of its colour lines (a part, by index), or the files
// one of its include lines names (a list, by index).
struct Step {
  bool list;
  std::size_t at;
};

// The colour stretches of a configuration in the order its terminal reads them, settled into what
// each slot ends with. kitty and Alacritty read a file again wherever it is named, so a chain that
// names files over and over would be read a number of times that grows without end. Three things
// keep it to a small multiple of the chain's size. A slot ends with the line that sets it last,
// so a reading is worked out from its end: a slot found is not looked for further back, and a
// file that cannot lead to a slot still looked for is not entered (so a file that names the
// whole set of files before its own colours is done at its last line). A reading of a file
// leaves the same colours each time, as long as the files it cannot enter (those being read,
// which it leads back to) and the slots asked of it are the same, so each such reading is worked
// out once and taken again wherever it recurs. And the lines that name the same files (one
// pattern on many lines, or in many files) share one list, which a reading that needs none of its
// slots passes in one step.
class Order {
 public:
  Order(std::string_view format, const std::vector<ChainText>& files, const EnvLookup& env)
      : format_(format),
        file_count_(files.size()),
        steps_(files.size()),
        reached_(files.size(), false),
        entered_(files.size(), false),
        open_(files.size(), false) {
    IncludeLists lists;
    for (std::size_t at = 0; at < file_count_; ++at) {
      ids_.emplace(chain_identity(files[at].path), at);
      parts_.push_back(parts_of(format, files[at], env, lists));
    }
    std::vector<SlotSet> own(file_count_, 0);
    ListIndex index;
    for (std::size_t at = 0; at < file_count_; ++at) {
      for (std::size_t part = 0; part < parts_[at].size(); ++part) {
        for (const auto& [slot, colour] : parts_[at][part].colours)
          own[at] |= slot_bit(slot);
        add_steps(at, part, index);
      }
    }
    settle_graph(own);
    listed_.assign(lists_.size(), false);
  }

  // Lays what is read from `root` and what it names over `out`; nothing when the root was reached
  // already.
  void from(const std::string& root, Overlay& out) {
    const auto at = find(root);
    if (!at || reached_[*at]) return;
    if (format_ == "ghostty") return load_order(root, out);
    reach(*at);
    lay(out, read(*at));
  }

  bool reached(std::string_view path) const {
    const auto at = find(path);
    return at && reached_[*at];
  }

 private:
  // Past this much work in readings not worked out before (in steps and listed files passed, per
  // step and listed file of the chain, plus a floor), a file entered before sets nothing where it
  // is entered again: a chain whose files lead back to each other in many ways could otherwise
  // need a reading for every set of files it can be entered from.
  static constexpr std::size_t BUDGET_PER_STEP = 16;
  static constexpr std::size_t BUDGET_FLOOR = 1 << 16;

  // The lists made so far by the list they stand for, and the files of the chain by path as
  // named, so that a list or a name met again is looked up once.
  struct ListIndex {
    std::map<const std::vector<std::string>*, std::size_t> lists;
    std::map<std::string, std::optional<std::size_t>, std::less<>> files;
  };

  std::optional<std::size_t> find(std::string_view path) const {
    const auto found = ids_.find(chain_identity(path));
    if (found == ids_.end()) return std::nullopt;
    return found->second;
  }

  // The index of the list of a line's files: those of them in the chain.
  std::size_t list_of(const Named& named, ListIndex& index) {
    const auto [known, fresh] = index.lists.try_emplace(named.get(), lists_.size());
    if (!fresh) return known->second;
    std::vector<std::size_t> members;
    for (const std::string& path : *named) {
      auto [file, first] = index.files.try_emplace(path);
      if (first) file->second = find(path);
      if (file->second) members.push_back(*file->second);
    }
    lists_.push_back(std::move(members));
    return known->second;
  }

  // A part's steps: kitty reads its colours before the files its include line names, Alacritty
  // after the files it imports.
  void add_steps(std::size_t file, std::size_t part, ListIndex& index) {
    const Part& stretch = parts_[file][part];
    const bool colours_first = format_ == "kitty";
    std::vector<Step>& steps = steps_[file];
    if (colours_first && !stretch.colours.empty()) steps.push_back({false, part});
    for (const Named& named : stretch.includes) {
      const std::size_t list = list_of(named, index);
      if (!lists_[list].empty()) steps.push_back({true, list});
    }
    if (!colours_first && !stretch.colours.empty()) steps.push_back({false, part});
  }

  // The files and lists as one graph (a file leads to the lists it names, a list to its files):
  // its components, which files can lead back to others, what each component can set, and the
  // work budget.
  void settle_graph(const std::vector<SlotSet>& own) {
    std::vector<std::vector<std::size_t>> edges(file_count_ + lists_.size());
    for (std::size_t at = 0; at < file_count_; ++at) {
      for (const Step& step : steps_[at]) {
        if (step.list) edges[at].push_back(file_count_ + step.at);
      }
      std::ranges::sort(edges[at]);
      const auto [from, to] = std::ranges::unique(edges[at]);
      edges[at].erase(from, to);
      budget_ += BUDGET_PER_STEP * (1 + steps_[at].size());
    }
    for (std::size_t list = 0; list < lists_.size(); ++list) {
      edges[file_count_ + list] = lists_[list];
      budget_ += BUDGET_PER_STEP * lists_[list].size();
    }
    component_ = components(edges);
    const std::size_t count = component_.empty() ? 0 : *std::ranges::max_element(component_) + 1;
    std::vector<std::size_t> members(count, 0);
    for (std::size_t at = 0; at < file_count_; ++at)
      ++members[component_[at]];
    cyclic_.assign(file_count_, false);
    for (std::size_t at = 0; at < file_count_; ++at)
      cyclic_[at] = members[component_[at]] > 1;
    // A component leads only to components numbered before it, which are complete by then.
    std::vector<std::vector<std::size_t>> nodes(count);
    for (std::size_t node = 0; node < edges.size(); ++node)
      nodes[component_[node]].push_back(node);
    sets_.assign(count, 0);
    for (std::size_t c = 0; c < count; ++c) {
      for (const std::size_t node : nodes[c]) {
        if (node < file_count_) sets_[c] |= own[node];
        for (const std::size_t next : edges[node])
          sets_[c] |= sets_[component_[next]];
      }
    }
    open_tags_.assign(count, Tag{});
  }

  // The slots a reading of the file, or of the list, could set, whichever files are open.
  SlotSet file_sets(std::size_t file) const { return sets_[component_[file]]; }
  SlotSet list_sets(std::size_t list) const { return sets_[component_[file_count_ + list]]; }

  // Marks the files a reading of `root` reaches. A reading enters every file on a path of
  // includes from the root, as the files open on the way are those of the path, so these are the
  // files reachable in the graph, whether or not their colours are needed.
  void reach(std::size_t root) {
    std::vector<std::size_t> next{root};
    reached_[root] = true;
    while (!next.empty()) {
      const std::size_t file = next.back();
      next.pop_back();
      for (const Step& step : steps_[file]) {
        if (!step.list || listed_[step.at]) continue;
        listed_[step.at] = true;
        for (const std::size_t member : lists_[step.at]) {
          if (!reached_[member]) next.push_back(member);
          reached_[member] = true;
        }
      }
    }
  }

  // A reading of one file in progress, from its end back.
  struct Reading {
    std::size_t file;
    // The slots asked of it, and those of them not found yet.
    SlotSet asked;
    SlotSet wanted;
    Overlay out = {};
    // How many of the file's steps are not read yet: the last of them is read next.
    std::size_t steps = 0;
    // The list being read, and how many of its files are not read yet.
    std::size_t list = 0;
    std::size_t members = 0;
  };

  // The key of a reading of `file` now: the file, the files being read that it could lead back
  // to, those of its own component, by the sum of their tags, and the slots asked. A file that
  // leads back to no other (itself at most) cannot meet one being read.
  Key key_of(std::size_t file, SlotSet asked) const {
    return {file, cyclic_[file] ? open_tags_[component_[file]] : Tag{}, asked};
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
    if (auto known = enter(root, file_sets(root), readings)) return std::move(*known);
    for (;;) {
      if (const auto next = next_include(readings.back())) {
        const SlotSet asked = readings.back().wanted & file_sets(*next);
        // A reading known at once starts no new one, so `readings.back()` is still its reader.
        if (auto known = enter(*next, asked, readings)) take(readings.back(), *known);
        continue;
      }
      const Overlay out = leave(readings);
      if (readings.empty()) return out;
      take(readings.back(), out);
    }
  }

  // Starts reading `file` for the slots `asked` inside the open readings: what it sets when that
  // is worked out already (or when the budget is spent on a file entered before, nothing), else a
  // new reading on the stack.
  std::optional<Overlay> enter(std::size_t file, SlotSet asked, std::vector<Reading>& readings) {
    const bool again = entered_[file];
    entered_[file] = true;
    if (const auto known = worked_out_.find(key_of(file, asked)); known != worked_out_.end()) {
      return known->second;
    }
    if (again && work_ > budget_ + BUDGET_FLOOR) return Overlay{};
    open_[file] = true;
    tally(file, true);
    readings.push_back({file, asked, asked, {}, steps_[file].size()});
    return std::nullopt;
  }

  // Takes what a reading entered from `reading` found: it was asked only for slots `reading`
  // still looks for.
  static void take(Reading& reading, const Overlay& found) {
    for (std::size_t slot = 0; slot < core::SLOT_COUNT; ++slot) {
      if (found[slot].colour == nullptr) continue;
      reading.out[slot] = found[slot];
      reading.wanted &= ~slot_bit(slot);
    }
  }

  // Reads `reading` on back to the next file that could set a slot it still looks for, taking
  // the colours it passes: that file, or none once nothing is looked for or the file is read back
  // to its start.
  std::optional<std::size_t> next_include(Reading& reading) {
    const std::vector<Step>& steps = steps_[reading.file];
    while (reading.wanted != 0) {
      if (reading.members > 0) {
        const std::size_t file = lists_[reading.list][--reading.members];
        ++work_;
        if (!open_[file] && (file_sets(file) & reading.wanted) != 0) return file;
        continue;
      }
      if (reading.steps == 0) break;
      const Step& step = steps[--reading.steps];
      ++work_;
      if (!step.list) {
        for (const auto& [slot, colour] : parts_[reading.file][step.at].colours) {
          if ((reading.wanted & slot_bit(slot)) == 0) continue;
          reading.out[slot] = {&colour, reading.file};
          reading.wanted &= ~slot_bit(slot);
        }
      } else if ((list_sets(step.at) & reading.wanted) != 0) {
        reading.list = step.at;
        reading.members = lists_[step.at].size();
      }
    }
    return std::nullopt;
  }

  // Ends the innermost reading, which has found what it was asked or read all its steps, and
  // keeps what it found under the key it was entered with: every reading it started has ended,
  // so the open files are those again once it is taken from them.
  Overlay leave(std::vector<Reading>& readings) {
    Reading& done = readings.back();
    open_[done.file] = false;
    tally(done.file, false);
    Overlay out = done.out;
    worked_out_.emplace(key_of(done.file, done.asked), done.out);
    readings.pop_back();
    return out;
  }

  void lay_part(Overlay& out, const Part& part, std::size_t file) const {
    for (const auto& [slot, colour] : part.colours)
      out[slot] = {&colour, file};
  }

  // Ghostty loads each file once, in its load order.
  void load_order(const std::string& root, Overlay& out) {
    const auto includes_of = [&](std::string_view path) {
      const auto at = find(path);
      return at ? files_of(parts_[*at].front().includes) : std::vector<std::string>{};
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
  // The number of files in the chain.
  std::size_t file_count_;
  std::map<std::string, std::size_t, std::less<>> ids_;
  std::vector<std::vector<Part>> parts_;
  std::vector<std::vector<Step>> steps_;
  // Each list's files, by index in the chain.
  std::vector<std::vector<std::size_t>> lists_;
  // Per node of the graph (the files, then the lists), its component.
  std::vector<std::size_t> component_;
  // Per component, the slots its files and the files they lead to set.
  std::vector<SlotSet> sets_;
  // The file shares its component with other files.
  std::vector<bool> cyclic_;
  std::vector<bool> reached_;
  // The lists whose files are marked reached.
  std::vector<bool> listed_;
  std::vector<bool> entered_;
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
