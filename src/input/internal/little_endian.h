// SPDX-License-Identifier: MIT
// Little-endian field decoding from the host's byte buffers.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace input::internal {

inline std::uint16_t LoadU16Le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  assert(offset + 2 <= bytes.size());
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::int32_t LoadI32Le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  assert(offset + 4 <= bytes.size());
  const std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) |
                              static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
                              static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
                              static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
  return static_cast<std::int32_t>(value);  // two's complement, well defined since C++20
}

}  // namespace input::internal
