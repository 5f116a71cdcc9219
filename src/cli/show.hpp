#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/slots.hpp"

namespace tintra::cli {

// The show preview of a theme at a width in columns, as one text painted with 24-bit colours and
// ending in a newline.
std::string static_preview(std::string_view label, const std::filesystem::path& path,
                           const core::SlotMap& colours, std::size_t width);

}  // namespace tintra::cli
