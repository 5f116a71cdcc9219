#pragma once

#include <string>
#include <system_error>

// The seam through which the theme library reaches terminal configuration files.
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

}  // namespace tintra::library::format
