#pragma once

#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/backend.hpp"

namespace tintra::testing {

// The temporary name that the process `pid` gives the file `target` with the random part `random`:
// "<target>.<pid>.<16 hex digits>.tmp".
inline std::string temp_name_with(std::string_view target, std::uint64_t random,
                                  pid_t pid = ::getpid()) {
  return fmt::format("{}.{}.{:016x}.tmp", target, pid, random);
}

// Whether `temp` is a temporary name that this process gives the file `target`, whatever its
// random part.
inline bool is_own_temp_name(std::string_view temp, std::string_view target) {
  const std::string head = fmt::format("{}.{}.", target, ::getpid());
  constexpr std::string_view TAIL = ".tmp";
  if (temp.size() != head.size() + 16 + TAIL.size() || !temp.starts_with(head) ||
      !temp.ends_with(TAIL)) {
    return false;
  }
  return std::ranges::all_of(temp.substr(head.size(), 16), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

// For the length of a test, this process draws the random parts of its temporary names from
// `draw`, so that the test knows them beforehand.
class TempRandom {
 public:
  explicit TempRandom(std::uint64_t (*draw)()) { library::backend::temp_random_for_tests(draw); }
  ~TempRandom() { library::backend::temp_random_for_tests(nullptr); }
  TempRandom(const TempRandom&) = delete;
  TempRandom& operator=(const TempRandom&) = delete;
};

}  // namespace tintra::testing
