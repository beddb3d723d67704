// SPDX-License-Identifier: MIT
// The parts' checksum.
#include "history/internal/codec.h"

#include <bit>

namespace history::internal {
namespace {

// These multipliers, like the rotations below, decide every checksum: with one changed, a checksum
// stored earlier would no longer match its bytes.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9u;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63u;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5u;

// Bytes as the little-endian number they are, whatever the machine's order; the compilers
// make one load of it where the machine is little-endian.
std::uint64_t Load64(const char* at) {
  std::uint64_t value = 0;
  // The cast to an unsigned byte matters where char is signed: a byte of 0x80 or more would
  // otherwise set all the bits above it.
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(at[i]);
  return value;
}

std::uint32_t Load32(const char* at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(at[i]);
  return value;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
  return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

// For 45 bytes, one block of 32 goes through the lanes, then one word of 8, one of 4 and a single
// byte. Empty input reads nothing and mixes only the starting value.
std::uint64_t Checksum(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  std::uint64_t hash = 0;
  if (bytes.size() >= 32) {
    // The lanes start as XXH64's do with a seed of 0. The arithmetic is unsigned and meant to
    // wrap, as in 0 - kPrime1.
    std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    for (; end - at >= 32; at += 32) {
      lanes[0] = Round(lanes[0], Load64(at));
      lanes[1] = Round(lanes[1], Load64(at + 8));
      lanes[2] = Round(lanes[2], Load64(at + 16));
      lanes[3] = Round(lanes[3], Load64(at + 24));
    }
    hash = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) +
           std::rotl(lanes[3], 18);
    for (const std::uint64_t lane : lanes) hash = Merge(hash, lane);
  } else {
    hash = kPrime5;
  }
  hash += bytes.size();
  for (; end - at >= 8; at += 8)
    hash = std::rotl(hash ^ Round(0, Load64(at)), 27) * kPrime1 + kPrime4;
  if (end - at >= 4) {
    // The 32-bit word is widened by the 64-bit multiplier, so the product keeps its upper half.
    hash = std::rotl(hash ^ (Load32(at) * kPrime1), 23) * kPrime2 + kPrime3;
    at += 4;
  }
  for (; at < end; ++at) {
    hash = std::rotl(hash ^ (static_cast<std::uint8_t>(*at) * kPrime5), 11) * kPrime1;
  }
  // The shifts carry high bits down into the low ones, which multiplication alone never does.
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace history::internal
