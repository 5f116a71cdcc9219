#include "library/detect/includes.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "core/text.hpp"
#include "format/alacritty.hpp"
#include "format/kitty.hpp"
#include "library/backend.hpp"
#include "library/detect/paths.hpp"

namespace tintra::library::detect {
namespace {

namespace text = core::text;

// Directives are read this many levels below the root; deeper files are listed but not read.
constexpr int MAX_DEPTH = 64;

// Ghostty's blanks: tab, vertical tab, form feed, carriage return and space.
constexpr bool is_blank(char c) {
  return c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

constexpr bool is_quote(char c) {
  return c == '"' || c == '\'';
}

// A file's lines as every reader of configuration text takes them.
using Lines = tintra::format::base::Bodies;

// A kitty file's lines as kitty takes them: a leading byte order mark stays in the first line,
// which then is no directive.
struct KittyLines : Lines {
  explicit KittyLines(std::string_view bytes) : Lines(bytes, tintra::format::kitty::BOM_READING) {}
};

// A directive's path: "~" expanded, then taken under the including file's directory.
std::string resolve(std::string_view dir, std::string_view written, const EnvLookup& env) {
  return join(dir, expanduser(written, env));
}

void add_if_file(std::vector<std::string>& out, std::string path) {
  if (backend::is_regular_file(path)) out.push_back(std::move(path));
}

// A list that names a file adds a line to `out`; one that names none adds nothing.
void add_named(std::vector<Named>& out, const Named& named) {
  if (!named->empty()) out.push_back(named);
}

// The files a walk has met, by identity, and the include lists it has gone through to their end.
class Met {
 public:
  // True when the file is met for the first time. A path met before as written is known without
  // asking the file system again.
  bool first(const std::string& path) {
    if (!paths_.insert(path).second) return false;
    return identities_.insert(chain_identity(path)).second;
  }

  // Calls `enter` with each file of the lists not met before, in order. A list gone through to
  // its end has every file met, so it is passed over in one step; so it is, too, by the walks
  // further out that were going through it while `enter` went through it again.
  template <class Enter>
  void each_new(const std::vector<Named>& lists, const Enter& enter) {
    for (const Named& list : lists) {
      if (through_.contains(list)) continue;
      for (const std::string& path : *list) {
        if (!first(path)) continue;
        enter(path);
        if (through_.contains(list)) break;
      }
      through_.insert(list);
    }
  }

 private:
  std::unordered_set<std::string> paths_;
  std::unordered_set<std::string> identities_;
  // Held, not only pointed at: a list freed and another made in its place must not pass for it.
  std::unordered_set<Named> through_;
};

// `lists_of` gives the include lists of one file.
template <class ListsOf>
void walk(const std::string& file, const ListsOf& lists_of, int depth, Met& met,
          std::vector<std::string>& chain) {
  if (depth > MAX_DEPTH) return;
  met.each_new(lists_of(file), [&](const std::string& include) {
    chain.push_back(include);
    walk(include, lists_of, depth + 1, met, chain);
  });
}

// The files a walk of `lists_of` reaches from the root.
template <class ListsOf>
std::vector<std::string> chain_from(std::string_view root, const ListsOf& lists_of) {
  Met met;
  std::vector<std::string> chain;
  const std::string owned(root);
  met.first(owned);
  walk(owned, lists_of, 0, met, chain);
  return chain;
}

// The files that a file whose bytes are given includes directly, as `scanner` finds them.
std::vector<std::string> includes_in(std::string_view path, std::string_view bytes,
                                     IncludeScanner scanner, const EnvLookup& env) {
  IncludeLists lists;
  return files_of(scanner(path, bytes, env, lists));
}

// The same for a file on disk.
std::vector<std::string> direct_includes(std::string_view path, IncludeScanner scanner,
                                         const EnvLookup& env) {
  const auto bytes = backend::read_file(path);
  if (!bytes) return {};
  return includes_in(path, *bytes, scanner, env);
}

// The byte offset of the first Unicode white-space character, or npos.
std::size_t find_space(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const text::Decoded d = text::decode_at(s, i);
    if (d.valid && text::is_unicode_space(d.cp)) return i;
    i += d.len;
  }
  return std::string_view::npos;
}

// The path text of a kitty directive's value: outer quotes dropped, then an inline comment cut.
std::string_view kitty_value(std::string_view value) {
  value = text::trim(value);
  if (value.size() >= 2 && is_quote(value.front()) && value.back() == value.front()) {
    value = text::trim(value.substr(1, value.size() - 2));
  }
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '#' && text::is_scanner_space(value[i - 1])) {
      return text::trim(value.substr(0, i));
    }
  }
  return value;
}

// One directive line of kitty's: its keyword and the path text of its value.
struct KittyDirective {
  std::string_view keyword;
  std::string_view value;
};

// The line's keyword and value when it is no comment and holds a value; the keyword is not
// checked here.
std::optional<KittyDirective> kitty_directive(std::string_view line) {
  line = text::trim(line);
  if (line.empty() || line.front() == '#') return std::nullopt;
  const std::size_t space = find_space(line);
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view value = kitty_value(line.substr(space + text::decode_at(line, space).len));
  if (value.empty()) return std::nullopt;
  return KittyDirective{line.substr(0, space), value};
}

constexpr bool is_name_char(char c) {
  return text::is_ascii_alnum(c) || c == '_';
}

// kitty expands environment variables in an include's path after "~": $NAME, where NAME is a
// run of ASCII letters, digits and "_", and ${NAME} with any text but "}" between the braces. A
// variable that is not set stays as written; an expanded value is not expanded again.
std::string expand_vars(std::string_view path, const EnvLookup& env) {
  std::string out;
  std::size_t done = 0;
  for (std::size_t dollar = path.find('$'); dollar != std::string_view::npos;
       dollar = path.find('$', dollar + 1)) {
    std::size_t end = dollar + 1;
    std::string_view name;
    if (end < path.size() && path[end] == '{') {
      const std::size_t close = path.find('}', end);
      if (close == std::string_view::npos) continue;
      name = path.substr(end + 1, close - end - 1);
      end = close + 1;
    } else {
      while (end < path.size() && is_name_char(path[end]))
        ++end;
      name = path.substr(dollar + 1, end - dollar - 1);
    }
    // A "$" followed by neither a name nor braces is no variable.
    if (end == dollar + 1) continue;
    if (const auto value = name.empty() ? std::nullopt : env(name)) {
      out.append(path.substr(done, dollar - done));
      out += *value;
      done = end;
    }
    dollar = end - 1;
  }
  out.append(path.substr(done));
  return out;
}

// A kitty include's path as kitty reads it, "~" and variables expanded; a relative one is then
// taken under the including file's directory.
std::string kitty_expanded(std::string_view written, const EnvLookup& env) {
  return expand_vars(expanduser(written, env), env);
}

// kitty matches a globinclude's pattern under the including file's directory and refuses one that
// is absolute once expanded, which would otherwise be matched from the root of the file system.
bool is_refused_glob(const KittyDirective& directive, const EnvLookup& env) {
  return directive.keyword == "globinclude" &&
         kitty_expanded(directive.value, env).starts_with('/');
}

struct CloseDir {
  void operator()(DIR* d) const { ::closedir(d); }
};

// One token of a glob at `p` tested against one byte; the position after it, or npos.
std::size_t match_token(std::string_view pattern, std::size_t p, unsigned char byte) {
  if (pattern[p] == '?') return p + 1;
  if (pattern[p] == '[') {
    std::size_t start = p + 1;
    const bool negated = start < pattern.size() && (pattern[start] == '^' || pattern[start] == '!');
    if (negated) ++start;
    const std::size_t close = pattern.find(']', start + 1);
    if (close != std::string_view::npos) {
      bool member = false;
      for (std::size_t j = start; j < close;) {
        const auto low = static_cast<unsigned char>(pattern[j]);
        if (j + 2 < close && pattern[j + 1] == '-') {
          member = member || (low <= byte && byte <= static_cast<unsigned char>(pattern[j + 2]));
          j += 3;
        } else {
          member = member || low == byte;
          ++j;
        }
      }
      return member != negated ? close + 1 : std::string_view::npos;
    }
    // Without a closing bracket the "[" stands for itself.
  }
  return static_cast<unsigned char>(pattern[p]) == byte ? p + 1 : std::string_view::npos;
}

// The names in a directory ("" is the working directory) but "." and ".."; none when it cannot
// be listed.
std::vector<std::string> entries(const std::string& dir) {
  const std::unique_ptr<DIR, CloseDir> listing(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!listing) return {};
  std::vector<std::string> out;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") out.emplace_back(name);
  }
  return out;
}

// Every directory below `dir`, depth-first. A symbolic link is not followed, so that a link back
// up the tree cannot make the walk endless.
void add_subdirectories(const std::string& dir, std::vector<std::string>& out) {
  for (const std::string& name : entries(dir)) {
    std::string sub = join(dir, name);
    struct stat info {};
    if (::lstat(sub.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    out.push_back(sub);
    add_subdirectories(sub, out);
  }
}

}  // namespace

std::string chain_identity(std::string_view path) {
  if (auto real = canonical(path)) return std::move(*real);
  return absolute_lexical(path);
}

std::vector<std::string> ghostty_load_order(
    std::string_view root,
    const std::function<std::vector<std::string>(std::string_view path)>& includes_of) {
  std::vector<std::string> order{std::string(root)};
  std::unordered_set<std::string> loaded{chain_identity(root)};
  for (std::size_t next = 0; next < order.size(); ++next) {
    for (std::string& include : includes_of(order[next])) {
      if (loaded.insert(chain_identity(include)).second) order.push_back(std::move(include));
    }
  }
  return order;
}

std::vector<std::string> files_of(const std::vector<Named>& lists) {
  std::vector<std::string> out;
  for (const Named& list : lists)
    out.insert(out.end(), list->begin(), list->end());
  return out;
}

const Named& IncludeLists::file(const std::string& path) {
  auto [at, fresh] = files_.try_emplace(path);
  if (fresh) {
    at->second = std::make_shared<const std::vector<std::string>>(
        backend::is_regular_file(path) ? std::vector{path} : std::vector<std::string>{});
  }
  return at->second;
}

const Named& IncludeLists::glob(const std::string& pattern) {
  auto [at, fresh] = globs_.try_emplace(pattern);
  if (fresh) {
    at->second = std::make_shared<const std::vector<std::string>>(
        backend::is_regular_file(pattern) ? std::vector{pattern} : expand_glob_path(pattern));
  }
  return at->second;
}

std::vector<std::string> follow_chain(std::string_view root, IncludeScanner scanner,
                                      const KeptBytes& bytes, const EnvLookup& env) {
  IncludeLists lists;
  return chain_from(root, [&](const std::string& path) {
    const std::string* kept = bytes(path);
    return kept ? scanner(path, *kept, env, lists) : std::vector<Named>{};
  });
}

std::vector<std::string> follow_chain(std::string_view root, IncludeScanner scanner,
                                      const EnvLookup& env) {
  // Only the file being scanned is held: the lists it names do not point into its bytes.
  std::string held;
  return follow_chain(
      root, scanner,
      [&](std::string_view path) -> const std::string* {
        auto bytes = backend::read_file(path);
        if (!bytes) return nullptr;
        held = std::move(*bytes);
        return &held;
      },
      env);
}

// The readers keep a directive's path as the bytes the user wrote: a file name that is not UTF-8
// is then still found, where a decoded name (with U+FFFD) would name a file that does not exist.
std::vector<std::string> kitty_includes_in(std::string_view path, std::string_view bytes,
                                           const EnvLookup& env) {
  return includes_in(path, bytes, &kitty_include_lists, env);
}

std::vector<std::string> ghostty_includes_in(std::string_view path, std::string_view bytes,
                                             const EnvLookup& env) {
  return includes_in(path, bytes, &ghostty_include_lists, env);
}

std::vector<std::string> alacritty_imports_in(std::string_view path, std::string_view bytes,
                                              const EnvLookup& env) {
  return includes_in(path, bytes, &alacritty_import_lists, env);
}

std::vector<std::string> kitty_direct_includes(std::string_view path, const EnvLookup& env) {
  return direct_includes(path, &kitty_include_lists, env);
}

std::vector<std::string> ghostty_direct_includes(std::string_view path, const EnvLookup& env) {
  return direct_includes(path, &ghostty_include_lists, env);
}

std::vector<std::string> alacritty_direct_imports(std::string_view path, const EnvLookup& env) {
  return direct_includes(path, &alacritty_import_lists, env);
}

std::optional<IncludeScanner> include_scanner(std::string_view format) {
  if (format == "kitty") return &kitty_include_lists;
  if (format == "ghostty") return &ghostty_include_lists;
  if (format == "alacritty") return &alacritty_import_lists;
  return std::nullopt;
}

void walk_chain(std::string_view format, const std::vector<std::string>& roots,
                const TakeBytes& read, const VisitFile& visit, const EnvLookup& env) {
  const auto scanner = include_scanner(format);
  IncludeLists lists;
  Met met;
  const auto walk_file = [&](const auto& self, const std::string& path, int depth) -> void {
    auto bytes = read(path);
    if (!bytes) return;
    std::vector<Named> includes;
    if (scanner && depth <= MAX_DEPTH) includes = (*scanner)(path, *bytes, env, lists);
    visit(path, std::move(*bytes));
    met.each_new(includes, [&](const std::string& include) { self(self, include, depth + 1); });
  };
  for (const std::string& root : roots) {
    if (met.first(root)) walk_file(walk_file, root, 0);
  }
}

std::vector<Named> kitty_include_lists(std::string_view path, std::string_view bytes,
                                       const EnvLookup& env, IncludeLists& lists) {
  // Asked about one line at a time too, so the directory is found only for a directive.
  std::optional<std::string> dir;
  std::vector<Named> out;
  for (const std::string_view line : KittyLines(bytes)) {
    const auto directive = kitty_directive(line);
    if (!directive) continue;
    const bool glob = directive->keyword == "globinclude";
    if (!glob && directive->keyword != "include") continue;
    if (is_refused_glob(*directive, env)) continue;
    if (!dir) dir = holding_dir(path);
    const std::string target = join(*dir, kitty_expanded(directive->value, env));
    add_named(out, glob ? lists.glob(target) : lists.file(target));
  }
  return out;
}

bool kitty_has_envinclude(std::string_view bytes) {
  for (const std::string_view line : KittyLines(bytes)) {
    const auto directive = kitty_directive(line);
    if (directive && directive->keyword == "envinclude") return true;
  }
  return false;
}

bool kitty_has_refused_glob(std::string_view bytes, const EnvLookup& env) {
  for (const std::string_view line : KittyLines(bytes)) {
    const auto directive = kitty_directive(line);
    if (directive && is_refused_glob(*directive, env)) return true;
  }
  return false;
}

std::vector<Named> ghostty_include_lists(std::string_view path, std::string_view bytes,
                                         const EnvLookup& env, IncludeLists& lists) {
  const std::string dir = holding_dir(path);
  std::vector<Named> out;
  for (const std::string_view line : Lines(bytes)) {
    if (is_ghostty_comment(line)) continue;
    const auto found = match_assignment(line, "config-file");
    if (!found) continue;
    std::string_view value =
        text::trim(line.substr(found->value.begin, found->value.end - found->value.begin));
    // "?" marks a file Ghostty may miss; a missing file adds nothing either way. Ghostty takes
    // the mark off first and then the double quotes of the path behind it: ?"colors.conf".
    if (value.starts_with('?')) value.remove_prefix(1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.empty()) continue;
    add_named(out, lists.file(resolve(dir, value, env)));
  }
  return out;
}

std::vector<Named> alacritty_import_lists(std::string_view path, std::string_view bytes,
                                          const EnvLookup& env, IncludeLists& lists) {
  const std::string dir = holding_dir(path);
  std::vector<Named> out;
  for (const std::string& name : tintra::format::alacritty::import_strings(bytes)) {
    if (!name.empty()) add_named(out, lists.file(resolve(dir, name, env)));
  }
  return out;
}

std::optional<Assignment> match_assignment(std::string_view line, std::string_view key) {
  const auto skip_blanks = [&](std::size_t i) {
    while (i < line.size() && is_blank(line[i]))
      ++i;
    return i;
  };
  std::size_t i = skip_blanks(0);
  if (!line.substr(i).starts_with(key) || i + key.size() >= line.size()) return std::nullopt;
  i = skip_blanks(i + key.size());
  if (i >= line.size() || line[i] != '=') return std::nullopt;
  const std::size_t after_eq = i + 1;
  i = skip_blanks(after_eq);
  if (i == line.size()) {
    // An empty value sits before a final carriage return, so a rewrite keeps the line end.
    const std::size_t at = line.ends_with('\r') && line.size() > after_eq ? line.size() - 1 : i;
    return Assignment{{at, at}, {at, at}, '\0'};
  }
  Assignment found;
  if (is_quote(line[i])) {
    const std::size_t close = line.find(line[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    found = Assignment{{i, close + 1}, {i + 1, close}, line[i]};
  } else {
    std::size_t end = std::min(line.find_first_of("#\r", i), line.size());
    while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t'))
      --end;
    found = Assignment{{i, end}, {i, end}, '\0'};
  }
  std::size_t rest = found.written.end;
  while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t'))
    ++rest;
  const bool ends =
      rest == line.size() || line[rest] == '#' || (line[rest] == '\r' && rest + 1 == line.size());
  if (!ends) return std::nullopt;
  return found;
}

bool is_ghostty_comment(std::string_view line) {
  const std::size_t first = line.find_first_not_of("\t\v\f\r ");
  return first != std::string_view::npos && line[first] == '#';
}

bool glob_match(std::string_view pattern, std::string_view name) {
  // One star is remembered: a later mismatch lets it take one more byte. Every other token
  // matches exactly one byte, which makes this backtracking complete.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star_p = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*')
        ++p;
      star_p = p;
      star_n = n;
      continue;
    }
    const std::size_t next = p < pattern.size()
                                 ? match_token(pattern, p, static_cast<unsigned char>(name[n]))
                                 : std::string_view::npos;
    if (next != std::string_view::npos) {
      p = next;
      ++n;
    } else if (star_p != std::string_view::npos) {
      p = star_p;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

std::vector<std::string> expand_glob_path(std::string_view path) {
  // A pattern that ends in "/" matches directories only, and a directory is no file to include.
  if (path.find('\0') != std::string_view::npos || path.ends_with('/')) return {};
  const std::vector<std::string_view> parts = components(path);
  std::vector<std::string> reached{path.starts_with('/') ? "/" : ""};
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string_view part = parts[k];
    const bool last = k + 1 == parts.size();
    std::vector<std::string> next;
    for (const std::string& dir : reached) {
      if (part == "**") {
        next.push_back(dir);
        add_subdirectories(dir, next);
      } else if (part.find_first_of("*?[") == std::string_view::npos) {
        next.push_back(join(dir, part));
      } else {
        for (const std::string& name : entries(dir)) {
          if (!glob_match(part, name)) continue;
          std::string found = join(dir, name);
          if (last || backend::is_directory(found)) next.push_back(std::move(found));
        }
      }
    }
    // Several "**" reach one directory along many routes; without this each route would be walked
    // again by every later component, which grows as the depth to the power of their number.
    std::ranges::sort(next);
    const auto [dup_from, dup_to] = std::ranges::unique(next);
    next.erase(dup_from, dup_to);
    reached = std::move(next);
  }
  std::vector<std::string> out;
  for (std::string& found : reached)
    add_if_file(out, std::move(found));
  std::ranges::sort(out, [](std::string_view a, std::string_view b) {
    return std::ranges::lexicographical_compare(components(a), components(b));
  });
  const auto [from, to] = std::ranges::unique(out);
  out.erase(from, to);
  return out;
}

}  // namespace tintra::library::detect
