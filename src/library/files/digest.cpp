#include "library/files/digest.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tintra::library::backend::files {
namespace {

constexpr std::uint64_t PRIME1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t PRIME2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t PRIME3 = 0x165667B19E3779F9u;
constexpr std::uint64_t PRIME4 = 0x85EBCA77C2B2AE63u;
constexpr std::uint64_t PRIME5 = 0x27D4EB2F165667C5u;

// The hash is defined on little-endian words, whatever the machine's order.
template <class Word>
Word little(const unsigned char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
  return word;
}

std::uint64_t round(std::uint64_t lane, std::uint64_t input) {
  return std::rotl(lane + input * PRIME2, 31) * PRIME1;
}

std::uint64_t merge(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ round(0, lane)) * PRIME1 + PRIME4;
}

void stripe(std::array<std::uint64_t, 4>& lanes, const unsigned char* at) {
  for (std::size_t i = 0; i < lanes.size(); ++i)
    lanes[i] = round(lanes[i], little<std::uint64_t>(at + 8 * i));
}

}  // namespace

DigestBuilder::DigestBuilder() : lanes_{PRIME1 + PRIME2, PRIME2, 0, 0 - PRIME1} {}

void DigestBuilder::add(std::string_view bytes) {
  length_ += bytes.size();
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  if (pending_size_ > 0) {
    const std::size_t take = std::min(left, STRIPE - pending_size_);
    std::memcpy(pending_.data() + pending_size_, at, take);
    pending_size_ += take;
    at += take;
    left -= take;
    if (pending_size_ < STRIPE) return;
    stripe(lanes_, pending_.data());
    pending_size_ = 0;
  }
  for (; left >= STRIPE; at += STRIPE, left -= STRIPE)
    stripe(lanes_, at);
  std::memcpy(pending_.data(), at, left);
  pending_size_ = left;
}

Digest DigestBuilder::done() const {
  std::uint64_t hash;
  if (length_ >= STRIPE) {
    hash = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
           std::rotl(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_)
      hash = merge(hash, lane);
  } else {
    hash = PRIME5;
  }
  hash += length_;
  const unsigned char* at = pending_.data();
  std::size_t left = pending_size_;
  for (; left >= 8; at += 8, left -= 8)
    hash = std::rotl(hash ^ round(0, little<std::uint64_t>(at)), 27) * PRIME1 + PRIME4;
  if (left >= 4) {
    hash = std::rotl(hash ^ (little<std::uint32_t>(at) * PRIME1), 23) * PRIME2 + PRIME3;
    at += 4;
    left -= 4;
  }
  for (; left > 0; ++at, --left)
    hash = std::rotl(hash ^ (*at * PRIME5), 11) * PRIME1;
  hash ^= hash >> 33;
  hash *= PRIME2;
  hash ^= hash >> 29;
  hash *= PRIME3;
  hash ^= hash >> 32;
  return Digest{length_, hash};
}

Digest digest_of(std::string_view bytes) {
  DigestBuilder builder;
  builder.add(bytes);
  return builder.done();
}

}  // namespace tintra::library::backend::files
