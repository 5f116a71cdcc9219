#include "library/backend.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/core.h>

#include <cerrno>
#include <string>
#include <utility>

#include "core/text.hpp"
#include "library/detect/paths.hpp"
#include "library/files/descriptors.hpp"

namespace tintra::library::backend {

using namespace files;
using format::FsError;
using format::system_error;

namespace {

// The table's record of a format word, none for any other word.
const tintra::format::Format* known(std::string_view format) {
  if (!tintra::format::is_format_word(format)) return nullptr;
  return &tintra::format::by_name(format);
}

}  // namespace

bool is_regular_file(std::string_view path) {
  mode_t mode = 0;
  return stat_mode(path, mode) && S_ISREG(mode);
}

bool is_directory(std::string_view path) {
  mode_t mode = 0;
  return stat_mode(path, mode) && S_ISDIR(mode);
}

std::string read_text_lossy(std::string_view bytes) {
  return core::text::lossy(bytes);
}

core::Slots to_slots(const core::SlotMap& colours) {
  core::Slots slots = core::Slots::grey();
  for (const auto& [key, value] : colours) {
    if (core::find_slot(key)) slots.set(key, value);
  }
  return slots;
}

std::vector<std::string> RealBackend::default_paths(std::string_view format) {
  const auto* record = known(format);
  if (record == nullptr) return {};
  return {record->default_paths.begin(), record->default_paths.end()};
}

core::SlotMap RealBackend::read(std::string_view format, std::string_view path) {
  const auto* record = known(format);
  if (record == nullptr) return {};
  const auto bytes = read_file(path);
  if (!bytes) return {};
  return record->read_text(read_text_lossy(*bytes));
}

std::expected<void, FsError> RealBackend::write(std::string_view format, std::string_view path,
                                                const core::SlotMap& colours) {
  const auto* record = known(format);
  if (record == nullptr) {
    return std::unexpected(
        FsError{std::errc::invalid_argument, fmt::format("unknown format '{}' (choose from {})",
                                                         format, tintra::format::format_list())});
  }
  const auto read = read_file_id(path);
  if (!read) return std::unexpected(read.error());
  // The writer splices values into the bytes as they are, so foreign bytes survive; an unchanged
  // file is not written at all, its modification time included.
  const std::string updated = record->write_text(read->bytes, to_slots(colours));
  if (updated == read->bytes) return {};
  if (auto written = rewrite_same_file(path, updated, read->id); !written) {
    return std::unexpected(written.error());
  }
  return {};
}

std::span<const tintra::format::EnvEntry> RealBackend::env_table(std::string_view format) {
  const auto* record = known(format);
  if (record == nullptr) return {};
  return record->env_table;
}

std::expected<std::vector<std::string>, FsError> RealBackend::insert_missing(
    std::string_view format, std::string_view path, const core::SlotMap& colours) {
  const auto* record = known(format);
  if (record == nullptr) return std::vector<std::string>{};
  const auto read = read_file_id(path);
  if (!read) return std::unexpected(read.error());
  const std::string& bytes = read->bytes;
  const std::string updated = tintra::format::insert_missing(format, bytes, to_slots(colours));
  if (updated == bytes) return std::vector<std::string>{};
  if (auto written = rewrite_same_file(path, updated, read->id); !written) {
    return std::unexpected(written.error());
  }
  const core::SlotMap before = record->read_text(read_text_lossy(bytes));
  const core::SlotMap after = record->read_text(read_text_lossy(updated));
  std::vector<std::string> gained;
  for (const std::string_view name : core::SLOT_NAMES) {
    if (!before.contains(name) && after.contains(name)) gained.emplace_back(name);
  }
  return gained;
}

}  // namespace tintra::library::backend
