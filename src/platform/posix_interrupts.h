// SPDX-License-Identifier: MIT
// The software interrupts answered as plain DOS 7.10 with SHARE loaded and no multitasker,
// on an 80286 or later.
#pragma once

#include <cstdint>

#include "platform/interrupts.h"

namespace platform {

class PosixInterrupts : public Interrupts {
 public:
  Registers Call(std::uint8_t vector, Registers in) override;
  std::uint16_t FlagsAfterClearingHighNibble() override;
};

}  // namespace platform
