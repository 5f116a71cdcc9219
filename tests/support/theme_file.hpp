#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/slots.hpp"
#include "library/themes/ramp.hpp"

namespace tintra::testing {

// The colours of the built-in seed, by slot.
inline const core::SlotMap RAMP_COLOURS = [] {
  core::SlotMap colours;
  for (const auto& [slot, colour] : library::themes::RAMP)
    colours.emplace(slot, colour);
  return colours;
}();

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
                              const core::SlotMap& colours) {
  std::string out = "# owned by tintra \u2014 values are yours, structure is ours\n[theme]\n";
  out +=
      "name = \"" + name + "\"\ncreated = \"" + created + "\"\nmodified = \"" + modified + "\"\n";
  if (source) out += "source = \"" + *source + "\"  # import origin, informational\n";
  out += "\n[colors]\n";
  for (const std::string_view slot : core::SLOT_NAMES) {
    const auto it = colours.find(slot);
    out += std::string(slot) + " = \"" + (it == colours.end() ? "#808080" : it->second) + "\"\n";
  }
  return out;
}

// The same, with the stamps taken from the file itself once they have the stamp's form.
inline std::string theme_file_like(const std::string& actual, const std::string& name,
                                   const std::optional<std::string>& source,
                                   const core::SlotMap& colours) {
  const std::string created = theme_key(actual, "created").value_or("?");
  const std::string modified = theme_key(actual, "modified").value_or("?");
  if (!is_stamp(created) || !is_stamp(modified)) return "bad stamps";
  return theme_file(name, created, modified, source, colours);
}

}  // namespace tintra::testing
