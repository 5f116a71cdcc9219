#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/slots.hpp"
#include "format/alacritty.hpp"
#include "support/tempdir.hpp"

// Checks Alacritty texts with a real TOML reader: Python's tomllib, run as a child process.
namespace tintra::testing {

// True when python3 with tomllib can be run here.
inline bool have_tomllib() {
  return std::system("python3 -c 'import tomllib' >/dev/null 2>&1") == 0;
}

// Compares two TOML texts entry by entry. Every entry of `before` must read back unchanged in
// `after`, except that an entry whose key path `colours` names and whose old value was a colour
// text must now hold that colour, in either of Alacritty's spellings ("#rrggbb" or "0xrrggbb");
// `after` may add only entries of `colours` with their colour. `colours` is a JSON object of
// dotted key paths ("colors.primary.background") to colours. A byte order mark opening a text is
// skipped, as Alacritty's TOML reader skips it. Gives the empty text when all holds, else what
// differs (or the parser's complaint).
inline std::string toml_difference(const std::string& before, const std::string& after,
                                   const std::string& colours) {
  static const std::string SCRIPT = R"PY(
import json, re, sys, tomllib
def load(path):
    with open(path, 'rb') as f:
        return tomllib.loads(f.read().removeprefix(b'\xef\xbb\xbf').decode())
def spelt(value):
    match = isinstance(value, str) and re.fullmatch(r'0x([0-9a-fA-F]{6})', value)
    return '#' + match.group(1) if match else value
def flat(value, path=()):
    if isinstance(value, dict):
        out = {}
        for key, inner in value.items():
            out.update(flat(inner, path + (key,)))
        return out
    if isinstance(value, list):
        out = {}
        for index, inner in enumerate(value):
            out.update(flat(inner, path + (str(index),)))
        return out
    return {'.'.join(path): value}
try:
    before = flat(load(sys.argv[1]))
except Exception as error:
    print('input is no TOML:', error); sys.exit(1)
try:
    after = flat(load(sys.argv[2]))
except Exception as error:
    print('output is no TOML:', error); sys.exit(1)
pushed = json.loads(sys.argv[3])
want = dict(before)
for key, value in before.items():
    if key in pushed and isinstance(value, str) and re.fullmatch(
            r'\s*#?[0-9a-fA-F]{6}\s*|0x[0-9a-fA-F]{6}', value):
        want[key] = pushed[key]
after = {key: spelt(value) if key in pushed else value for key, value in after.items()}
for key, value in after.items():
    if key not in want and key in pushed and value == pushed[key]:
        want[key] = value
if want != after:
    for key in sorted(set(want) | set(after)):
        if want.get(key) != after.get(key):
            print(key, 'wanted', repr(want.get(key)), 'got', repr(after.get(key)))
    sys.exit(1)
)PY";
  TempDir dir;
  dir.write("check.py", SCRIPT);
  dir.write("before.toml", before);
  dir.write("after.toml", after);
  dir.write("colours.json", colours);
  const std::string out = (dir / "out.txt").string();
  const std::string command = "python3 '" + (dir / "check.py").string() + "' '" +
                              (dir / "before.toml").string() + "' '" +
                              (dir / "after.toml").string() + "' \"$(cat '" +
                              (dir / "colours.json").string() + "')\" > '" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  if (status == 0) return "";
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.empty() ? "python3 failed" : text;
}

// The strings of the import arrays that tomllib reads in a text (after a byte order mark that
// opens it, as for `toml_difference`): the top-level `import`, then
// `general.import`, each only when it is an array, and of it only its string elements. Nothing
// when the text is no TOML; "python3 failed" as the one string when python could not be run.
inline std::optional<std::vector<std::string>> toml_import_strings(const std::string& text) {
  static const std::string SCRIPT = R"PY(
import sys, tomllib
try:
    with open(sys.argv[1], 'rb') as f:
        data = tomllib.loads(f.read().removeprefix(b'\xef\xbb\xbf').decode())
except tomllib.TOMLDecodeError:
    print('invalid'); sys.exit(0)
general = data.get('general')
arrays = [data.get('import'), general.get('import') if isinstance(general, dict) else None]
print('valid')
for array in arrays:
    for item in array if isinstance(array, list) else []:
        if isinstance(item, str):
            print(item.encode('utf-8', 'surrogateescape').hex())
)PY";
  TempDir dir;
  dir.write("imports.py", SCRIPT);
  dir.write("in.toml", text);
  const std::string out = (dir / "out.txt").string();
  const std::string command = "python3 '" + (dir / "imports.py").string() + "' '" +
                              (dir / "in.toml").string() + "' > '" + out + "' 2>&1";
  if (std::system(command.c_str()) != 0) return std::vector<std::string>{"python3 failed"};
  std::ifstream in(out);
  std::string line;
  if (!std::getline(in, line) || line != "valid") return std::nullopt;
  std::vector<std::string> strings;
  while (std::getline(in, line)) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2)
      bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
    strings.push_back(bytes);
  }
  return strings;
}

// Every key path Alacritty's reader takes, as JSON, each with the colour `slots` holds for its
// slot: the `colours` of `toml_difference` after a push of `slots`.
inline std::string colour_paths(const core::Slots& slots) {
  std::string json = "{";
  const auto add = [&](const std::string& path) {
    const auto slot = format::alacritty::lookup_path(path);
    if (!slot) return;
    json +=
        (json.size() > 1 ? ", \"" : "\"") + path + "\": \"" + slots[core::index_of(*slot)] + "\"";
  };
  for (const char* table : {"normal", "bright"}) {
    for (const char* name : {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"})
      add(std::string("colors.") + table + "." + name);
  }
  for (int n = 0; n < 16; ++n)
    add("colors.normal." + std::to_string(n));
  for (const char* path :
       {"colors.primary.background", "colors.primary.foreground", "colors.cursor.cursor",
        "colors.cursor.text", "colors.selection.background", "colors.selection.text",
        "colors.selection.foreground"})
    add(path);
  return json + "}";
}

}  // namespace tintra::testing
