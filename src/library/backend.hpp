#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"

#include "library/format.hpp"

// The file effects on terminal configurations. Configuration files are read and written as bytes:
// a file's bytes outside the colour values it changes survive every rewrite.
namespace tintra::library::backend {

// ---- Files as bytes

// The whole file, or the system's error text.
std::expected<std::string, format::FsError> read_file(std::string_view path);

// Replaces the contents of an existing file in place (truncate and write); never creates it.
std::expected<void, format::FsError> rewrite_file(std::string_view path, std::string_view bytes);

// Creates the file (mode 0666 before the umask) or empties it, then writes the bytes.
std::expected<void, format::FsError> create_file(std::string_view path, std::string_view bytes);

// As `create_file`, but a symbolic link standing at the name is refused rather than followed:
// for temporary files, whose predictable names another process could have planted.
std::expected<void, format::FsError> create_unlinked_file(std::string_view path,
                                                          std::string_view bytes);

// The contents of `from` in a file `to` that is created or replaced, then given the permission bits
// of `from` when they can be read (a failure to set them is ignored).
std::expected<void, format::FsError> copy_file(std::string_view from, std::string_view to);

// The directory and its missing parents, mode 0777 before the umask; an existing one is fine.
std::expected<void, format::FsError> create_dirs(std::string_view path);

// True for an existing regular file or directory, symbolic links followed.
bool is_regular_file(std::string_view path);
bool is_directory(std::string_view path);

// The bytes when they are UTF-8, else each invalid sequence replaced by U+FFFD; for showing and
// matching only, never for writing back.
std::string read_text_lossy(std::string_view bytes);

// The 22 slots of a map: each slot name's value, "#808080" for a slot the map lacks; keys that
// are no slot names (palette-16) are skipped.
core::Slots to_slots(const core::SlotMap& colours);

// ---- The configuration back end on the real file system

struct RealBackend {
  // The format table's default paths; none for an unknown word.
  static std::vector<std::string> default_paths(std::string_view format);

  // The colours the format's reader finds in the file; empty for an unknown word or a file that
  // cannot be read.
  static core::SlotMap read(std::string_view format, std::string_view path);

  // Rewrites the colour values of an existing file with `colours` (slots absent from the map
  // become "#808080"); unchanged bytes are not written. An unknown word is invalid input.
  static std::expected<void, format::FsError> write(std::string_view format, std::string_view path,
                                                    const core::SlotMap& colours);

  // The format table's environment candidates; none for an unknown word.
  static std::span<const tintra::format::EnvEntry> env_table(std::string_view format);

  // Adds a line for each slot the file lacks, valued from `colours` ("#808080" when absent);
  // the names, in slot order, of the slots the file gained. An unknown word adds nothing.
  static std::expected<std::vector<std::string>, format::FsError> insert_missing(
      std::string_view format, std::string_view path, const core::SlotMap& colours);
};

static_assert(format::FormatStub<RealBackend>);

}  // namespace tintra::library::backend
