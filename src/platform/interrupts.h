// SPDX-License-Identifier: MIT
// The stand-in for software interrupts (DOS 21h, multiplex 2Fh, DESQview 15h) and the flags
// probe that tells an 80286 from older processors.
#pragma once

#include <cstdint>

namespace platform {

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;

  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFFU); }
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
};

inline constexpr std::uint8_t kIntDos = 0x21;
inline constexpr std::uint8_t kIntMultiplex = 0x2F;
inline constexpr std::uint8_t kIntDesqview = 0x15;

class Interrupts {
 public:
  virtual ~Interrupts() = default;
  virtual Registers Call(std::uint8_t vector, Registers in) = 0;
  // Writes the flags register with bits 12 to 15 cleared and returns what reads back.
  virtual std::uint16_t FlagsAfterClearingHighNibble() = 0;
};

}  // namespace platform
