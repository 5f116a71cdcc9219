#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"

// Everything the editor needs from outside: the theme library, the themes terminals ship, and
// the callbacks that write, push, back up, prompt and import. The editor never touches a file,
// a process, the clock or the terminal itself; the session hands it these, and tests hand it
// fakes. A callback that is empty stands for one the session left out.
namespace tintra::editor::seams {

// Colour lines of a terminal configuration that shadow the theme just pushed.
struct OverridesReport {
  std::string path;               // the configuration file holding them
  std::vector<std::string> keys;  // the shadowing colour keys
  bool operator==(const OverridesReport&) const = default;
};

// What a successful save or apply reports back.
struct WriteOutcome {
  std::string message;  // the status line; empty lets the editor say its own word
  std::optional<OverridesReport> overrides;  // present: the editor offers to delete them
  // Slots whose edits the save could not write (no line of a directly edited configuration sets
  // them): they keep their saved value, so the buffer stays unsaved there.
  std::vector<std::string> unwritten = {};
  // False when the save changed no file at all: it is no save to report.
  bool wrote = true;
  bool operator==(const WriteOutcome&) const = default;
};

// A library theme as loaded: its colours and the path of its file.
struct LoadedTheme {
  core::Slots slots;
  std::string path;
};

// The theme library of the session.
class Library {
 public:
  virtual ~Library() = default;
  // The themes' names, in the library's order.
  virtual std::vector<std::string> names() = 0;
  // The theme's colours and file, or nothing when it cannot be opened.
  virtual std::optional<LoadedTheme> load(std::string_view name) = 0;
  // The new theme file's path, or a message (a clash mentions "already exists").
  virtual std::expected<std::string, std::string> create(std::string_view name,
                                                         const core::Slots& slots,
                                                         bool overwrite) = 0;
};

// One theme a source offers: its name as the source gives it, and where to read it again.
struct ImportEntry {
  std::string name;
  std::string locator;
  bool operator==(const ImportEntry&) const = default;
};

// The themes terminals ship, and the built-in ones, grouped by source name.
class ImportLibrary {
 public:
  virtual ~ImportLibrary() = default;
  // Every theme of the source, in the source's order.
  virtual std::vector<ImportEntry> entries(std::string_view source) = 0;
  // The colours behind a locator, or nothing when they cannot be read.
  virtual std::optional<core::Slots> read(std::string_view source, std::string_view locator) = 0;
  // The format word recorded in an imported theme's origin.
  virtual std::string format_of(std::string_view source) = 0;
};

// The library theme (absent when the session edits a configuration directly), the target path
// and the colours; a failure is the message shown after "write failed: " or "apply failed: ".
using SaveWriter = std::move_only_function<std::expected<WriteOutcome, std::string>(
    const std::optional<std::string>& theme, const std::string& target, core::Slots slots)>;
using ApplyWriter = SaveWriter;

// The theme, the push label and the target; a message when the push target cannot be used.
using EnsureTarget = std::move_only_function<std::optional<std::string>(
    const std::optional<std::string>& theme, const std::string& push_label,
    const std::string& target)>;

// Copies the configuration before a save; whether the copy was made.
using BackupHook = std::move_only_function<bool(const std::string& path)>;

// Removes the shadowing lines from the configuration: a message (empty lets the editor word
// it), or an error message.
using DeleteOverrides =
    std::move_only_function<std::expected<std::string, std::string>(const std::string& path)>;

// Shows the label and reads one answer; nothing at the end of input.
using Prompter = std::move_only_function<std::optional<std::string>(std::string_view label)>;

// Creates a library theme from an import: nothing on success, else an error message.
using ImportWriter = std::move_only_function<std::optional<std::string>(
    const std::string& name, const core::Slots& slots, const std::string& origin)>;

}  // namespace tintra::editor::seams
