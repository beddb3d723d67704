// SPDX-License-Identifier: MIT
// The language file VELMORAN.E, ten lines of the bulletins' wording, fuzzed: the whole run on
// the in-memory sample board with this file replaced (VELMORAN.N stays as it is).
#include "fuzz_board.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  support::FakePlatform fake;
  fuzzing::LayOutSampleBoard(fake);
  fake.files.files[fuzzing::kEnglishName] = fuzzing::AsBytes(data, size);
  fuzzing::RunAndCheck(fake, {fuzzing::kConfigName, fuzzing::kBulletinBase, "/S"});
  return 0;
}
