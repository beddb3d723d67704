// SPDX-License-Identifier: MIT
// The exclusion file VELMORAN.EXC, one name a line, fuzzed: the whole run on the in-memory
// sample board with this file replaced.
#include "fuzz_board.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  support::FakePlatform fake;
  fuzzing::LayOutSampleBoard(fake);
  fake.files.files[fuzzing::kExclusionName] = fuzzing::AsBytes(data, size);
  fuzzing::RunAndCheck(fake, {fuzzing::kConfigName, fuzzing::kBulletinBase, "/S"});
  return 0;
}
