#include "library/format.hpp"

#include <cstring>

namespace tintra::library::format {

FsError system_error(int errnum) {
  return FsError{static_cast<std::errc>(errnum), std::strerror(errnum)};
}

}  // namespace tintra::library::format
