#include "library/detect/file_cache.hpp"

#include <utility>

#include "core/text.hpp"
#include "format/format.hpp"

namespace tintra::library::detect {

const std::expected<std::string, format::FsError>& FileCache::entry(std::string_view path) {
  auto found = files_.find(path);
  if (found == files_.end()) found = files_.emplace(std::string(path), read_(path)).first;
  return found->second;
}

const std::string* FileCache::bytes(std::string_view path) {
  const auto& kept = entry(path);
  return kept ? &*kept : nullptr;
}

std::expected<std::string, format::FsError> FileCache::take(std::string_view path) {
  const auto found = files_.find(path);
  if (found == files_.end()) return read_(path);
  auto bytes = std::move(found->second);
  files_.erase(found);
  return bytes;
}

core::SlotMap colours_in_bytes(std::string_view format, std::string_view bytes) {
  if (!tintra::format::is_format_word(format)) return {};
  const auto& record = tintra::format::by_name(format);
  // Valid text is read where it lies; only other bytes are copied to be mended.
  if (core::text::is_valid_utf8(bytes)) return record.read_text(bytes);
  return record.read_text(core::text::lossy(bytes));
}

}  // namespace tintra::library::detect
