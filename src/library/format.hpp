#pragma once

#include <concepts>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/slots.hpp"
#include "format/format.hpp"

// The seam through which the theme library reaches terminal configuration files. Detection,
// resolution and the push take the back end as a template parameter; `backend::RealBackend` is
// the one that touches the disk.
namespace tintra::library::format {

// A failed file effect: the kind (`std::errc::permission_denied` for a refused system path,
// `std::errc::invalid_argument` for unusable input, else the system's errno) and the message.
struct FsError {
  std::errc kind;
  std::string message;
  const std::string& what() const { return message; }
};

// The error of a failed system call: its errno as the kind and the system's text as the message.
FsError system_error(int errnum);

// The five file effects, all static; each takes a format word and handles an unknown one itself.
template <class B>
concept FormatStub = requires(std::string_view format, std::string_view path,
                              const core::SlotMap& colours) {
  // The format's default configuration paths, "~" and "$XDG_CONFIG_DIRS" unexpanded.
  { B::default_paths(format) } -> std::same_as<std::vector<std::string>>;
  // The colours the file sets (also keys that are no slot names); empty when unreadable.
  { B::read(format, path) } -> std::same_as<core::SlotMap>;
  // Rewrites the colour values of an existing file; writes only when its bytes change.
  { B::write(format, path, colours) } -> std::same_as<std::expected<void, FsError>>;
  // Pairs of environment variable and configuration file name.
  { B::env_table(format) } -> std::same_as<std::span<const tintra::format::EnvEntry>>;
  // Adds lines for the slots the file lacks; the names of the slots it now holds.
  {
    B::insert_missing(format, path, colours)
    } -> std::same_as<std::expected<std::vector<std::string>, FsError>>;
};

}  // namespace tintra::library::format
