#pragma once

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/slots.hpp"
#include "library/detect/includes.hpp"
#include "library/format.hpp"

// The configuration files one push looks at, each read from disk once: the search for the file
// that holds the colours, the theme line and the rewrite all ask here. The rewrite takes the bytes
// over, so that a file is never held twice.
namespace tintra::library::detect {

class FileCache {
 public:
  explicit FileCache(ReadBytes read) : read_(read) {}

  // The file's bytes, read on the first asking and kept; nullptr when it cannot be read.
  const std::string* bytes(std::string_view path);

  // The file's bytes, or why it cannot be read, handed over: the cache forgets the file, and a
  // later asking reads it again.
  std::expected<std::string, format::FsError> take(std::string_view path);

 private:
  const std::expected<std::string, format::FsError>& entry(std::string_view path);

  ReadBytes read_;
  std::map<std::string, std::expected<std::string, format::FsError>, std::less<>> files_;
};

// The colours the format's reader finds in a file's bytes, as the back end finds them on disk
// (bytes that are not UTF-8 read as replaced); none for an unknown word.
core::SlotMap colours_in_bytes(std::string_view format, std::string_view bytes);

}  // namespace tintra::library::detect
