#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/slots.hpp"
#include "library/backend.hpp"
#include "library/detect/includes.hpp"
#include "library/format.hpp"

// The configuration files one push looks at, each read from disk once: the search for the file
// that holds the colours, the theme line and the rewrite all ask here. The rewrite takes the bytes
// over, so that a file is never held twice.
namespace tintra::library::detect {

// The bytes of a file with the file they came from, or why they cannot be had.
using ReadFile = std::expected<backend::FileBytes, format::FsError> (*)(std::string_view path);

class FileCache {
 public:
  explicit FileCache(ReadBytes read) : read_(read) {}
  // A cache that also remembers which file each path led to when it was read, so that a writer
  // can replace that file and no other.
  explicit FileCache(ReadFile read) : read_id_(read) {}

  // The file's bytes, read on the first asking and kept; nullptr when it cannot be read.
  const std::string* bytes(std::string_view path);

  // The file's bytes, or why it cannot be read, handed over: the cache forgets the file, and a
  // later asking reads it again.
  std::expected<std::string, format::FsError> take(std::string_view path);

  // The file the path led to when it was last read here, as it stood then; nothing when it was
  // not read, could not be, or was read without asking.
  std::optional<backend::FileId> identity(std::string_view path) const;

 private:
  const std::expected<std::string, format::FsError>& entry(std::string_view path);
  std::expected<std::string, format::FsError> read(std::string_view path);

  ReadBytes read_ = nullptr;
  ReadFile read_id_ = nullptr;
  std::map<std::string, std::expected<std::string, format::FsError>, std::less<>> files_;
  // Kept after a file's bytes are taken: the writer asks after it has them.
  std::map<std::string, backend::FileId, std::less<>> ids_;
};

// The colours the format's reader finds in a file's bytes, as the back end finds them on disk
// (bytes that are not UTF-8 read as replaced); none for an unknown word.
core::SlotMap colours_in_bytes(std::string_view format, std::string_view bytes);

}  // namespace tintra::library::detect
