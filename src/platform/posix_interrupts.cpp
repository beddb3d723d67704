// SPDX-License-Identifier: MIT
// Fixed answers: SHARE counts as installed because the OFD locks of the file services give
// the sharing it stands for; neither DESQview nor Windows is there to take a time slice.
#include "platform/posix_interrupts.h"

namespace platform {
namespace {

constexpr std::uint16_t kDosVersion710 = 0x0A07;  // AL = 7 major, AH = 10 minor

std::uint16_t WithAl(std::uint16_t ax, std::uint8_t al) {
  return static_cast<std::uint16_t>((ax & 0xFF00U) | al);
}

}  // namespace

Registers PosixInterrupts::Call(std::uint8_t vector, Registers in) {
  Registers out = in;
  if (vector == kIntDos) {
    if (in.ah() == 0x30) {
      out.ax = kDosVersion710;
    } else if (in.ax == 0x2B01) {
      out.ax = WithAl(in.ax, 0xFF);  // set date refused: no DESQview
    }
  } else if (vector == kIntMultiplex) {
    if (in.ax == 0x1000) {
      out.ax = WithAl(in.ax, 0xFF);  // SHARE installed
    } else if (in.ax == 0x1600) {
      out.ax = WithAl(in.ax, 0x00);  // no Windows in enhanced mode
    }
  }
  return out;
}

std::uint16_t PosixInterrupts::FlagsAfterClearingHighNibble() {
  // Bits 12 to 15 stay clear as on an 80286 or later; bit 1 always reads as 1.
  return 0x0002;
}

}  // namespace platform
