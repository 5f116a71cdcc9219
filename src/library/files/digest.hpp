#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/backend.hpp"

// Used only by the file effects behind library/backend.hpp: the digest of a file's bytes, taken
// piece by piece as a read hands them over, so that a file can be compared with what was read
// without the bytes being kept.
namespace tintra::library::backend::files {

// XXH64 (seed 0) of the bytes added so far, and their number. A fast hash with no weak inputs:
// every byte counts, whatever its value or position, and a read of a large file spends little
// beside the read itself.
class DigestBuilder {
 public:
  DigestBuilder();
  void add(std::string_view bytes);
  Digest done() const;

 private:
  static constexpr std::size_t STRIPE = 32;
  std::array<std::uint64_t, 4> lanes_;
  std::array<unsigned char, STRIPE> pending_ = {};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;
};

// The digest of the bytes at once.
Digest digest_of(std::string_view bytes);

}  // namespace tintra::library::backend::files
