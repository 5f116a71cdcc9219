#include "library/detect/file_cache.hpp"

#include <utility>

#include "core/text.hpp"
#include "format/format.hpp"

namespace tintra::library::detect {

std::expected<std::string, format::FsError> FileCache::read(std::string_view path) {
  if (read_ != nullptr) return read_(path);
  auto got = read_id_(path);
  if (!got) {
    ids_.erase(std::string(path));
    return std::unexpected(std::move(got.error()));
  }
  ids_.insert_or_assign(std::string(path), got->id);
  return std::move(got->bytes);
}

const std::expected<std::string, format::FsError>& FileCache::entry(std::string_view path) {
  auto found = files_.find(path);
  if (found == files_.end()) found = files_.emplace(std::string(path), read(path)).first;
  return found->second;
}

std::optional<backend::FileId> FileCache::identity(std::string_view path) const {
  const auto found = ids_.find(path);
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

const std::string* FileCache::bytes(std::string_view path) {
  const auto& kept = entry(path);
  return kept ? &*kept : nullptr;
}

std::expected<std::string, format::FsError> FileCache::take(std::string_view path) {
  const auto found = files_.find(path);
  if (found == files_.end()) return read(path);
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
