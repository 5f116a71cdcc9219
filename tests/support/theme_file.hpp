#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

namespace tintra::testing {

// The 22 slot names in the order theme files list them.
inline constexpr std::array<const char*, 22> FILE_SLOTS = {
    "palette-0",           "palette-1",   "palette-2",
    "palette-3",           "palette-4",   "palette-5",
    "palette-6",           "palette-7",   "palette-8",
    "palette-9",           "palette-10",  "palette-11",
    "palette-12",          "palette-13",  "palette-14",
    "palette-15",          "background",  "foreground",
    "cursor-color",        "cursor-text", "selection-background",
    "selection-foreground"};

// The colours of the built-in seed, by slot.
inline const std::map<std::string, std::string> RAMP_COLOURS = {{"background", "#101014"},
                                                                {"foreground", "#e6e6ea"},
                                                                {"cursor-color", "#e6e6ea"},
                                                                {"cursor-text", "#101014"},
                                                                {"selection-background", "#2a2a34"},
                                                                {"selection-foreground", "#e6e6ea"},
                                                                {"palette-0", "#101014"},
                                                                {"palette-1", "#a83232"},
                                                                {"palette-2", "#3f7a3f"},
                                                                {"palette-3", "#a88a3f"},
                                                                {"palette-4", "#3f6a8a"},
                                                                {"palette-5", "#8a3f6a"},
                                                                {"palette-6", "#3f8a8a"},
                                                                {"palette-7", "#b0b0b8"},
                                                                {"palette-8", "#d0d0d8"},
                                                                {"palette-9", "#e06c6c"},
                                                                {"palette-10", "#6cc06c"},
                                                                {"palette-11", "#e0c06c"},
                                                                {"palette-12", "#6c9ce0"},
                                                                {"palette-13", "#e06c9c"},
                                                                {"palette-14", "#6cc0c0"},
                                                                {"palette-15", "#f0f0f8"}};

// The value of a `key = "value"` line of a theme file, or nothing.
inline std::optional<std::string> theme_key(const std::string& text, const std::string& key) {
  const std::string opening = key + " = \"";
  std::size_t at = text.starts_with(opening) ? 0 : text.find("\n" + opening);
  if (at == std::string::npos) return {};
  at = text.find('"', at) + 1;
  return text.substr(at, text.find('"', at) - at);
}

// True for "YYYY-MM-DDTHH:MM:SS".
inline bool is_stamp(const std::string& text) {
  const std::string shape = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i]) return false;
  return true;
}

// The bytes the library writes for a theme: slots missing from `colours` are grey.
inline std::string theme_file(const std::string& name, const std::string& created,
                              const std::string& modified, const std::optional<std::string>& source,
                              const std::map<std::string, std::string>& colours) {
  std::string out = "# owned by tintra \u2014 values are yours, structure is ours\n[theme]\n";
  out +=
      "name = \"" + name + "\"\ncreated = \"" + created + "\"\nmodified = \"" + modified + "\"\n";
  if (source) out += "source = \"" + *source + "\"  # import origin, informational\n";
  out += "\n[colors]\n";
  for (const char* slot : FILE_SLOTS) {
    const auto it = colours.find(slot);
    out += std::string(slot) + " = \"" + (it == colours.end() ? "#808080" : it->second) + "\"\n";
  }
  return out;
}

// The same, with the stamps taken from the file itself once they have the stamp's form.
inline std::string theme_file_like(const std::string& actual, const std::string& name,
                                   const std::optional<std::string>& source,
                                   const std::map<std::string, std::string>& colours) {
  const std::string created = theme_key(actual, "created").value_or("?");
  const std::string modified = theme_key(actual, "modified").value_or("?");
  if (!is_stamp(created) || !is_stamp(modified)) return "bad stamps";
  return theme_file(name, created, modified, source, colours);
}

}  // namespace tintra::testing
