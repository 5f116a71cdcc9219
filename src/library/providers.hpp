#pragma once

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/slots.hpp"
#include "library/backend.hpp"
#include "library/format.hpp"

// The theme files that terminals ship, offered for import: which terminals, which file names,
// and the importable themes of a set of directories.
namespace tintra::library::providers {

// A terminal whose theme files can be read, with the format that reads them.
struct Provider {
  std::string_view name;
  std::string_view format;
  // The endings of its theme files, in the order they are tried; none for Ghostty.
  std::span<const std::string_view> extensions;
};

// ghostty, kitty, alacritty.
extern const std::array<Provider, 3> PROVIDERS;

// The provider of exactly this name, or "unknown provider '{}' (choose from {})".
std::expected<Provider, std::string> known(std::string_view name);

// The theme a file name stands for: Ghostty's files have no "." at all, the others lose their
// extension (any letter case); hidden files and other names are none.
std::optional<std::string> display_name(const Provider& provider, std::string_view file);

// The importable themes, sorted by their lower-cased names, and the warnings of skipped files.
struct Listing {
  std::vector<std::pair<std::string, std::string>> themes;  // (theme name, file path)
  std::vector<std::string> warnings;
};

// The back end's read operation.
using ReadColours = core::SlotMap (*)(std::string_view format, std::string_view path);

// Every theme file of the provider in the directories (rising precedence: a later directory, or a
// later file name of one directory, wins a name); files without colours are left out with the
// warning "{path}: no colours found, skipped". Unreadable directories are passed over.
std::expected<Listing, std::string> list_themes(ReadColours read, std::string_view provider,
                                                std::span<const std::string> dirs);

template <format::FormatStub B = backend::RealBackend>
std::expected<Listing, std::string> list_themes(std::string_view provider,
                                                std::span<const std::string> dirs) {
  return list_themes(&B::read, provider, dirs);
}

}  // namespace tintra::library::providers
