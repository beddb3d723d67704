// Wires the POSIX services together; the only place that reads the process environment.
#include "platform/posix_platform.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
namespace {

std::optional<std::string> RealGetenv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

PosixPlatform::PosixPlatform()
    : files_(RealGetenv), services_{files_, clock_, interrupts_, console_, memory_} {}

}  // namespace platform
