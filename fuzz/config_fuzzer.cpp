// SPDX-License-Identifier: MIT
// The host's configuration record (19934 bytes: VersionWord, DataDirectory), fuzzed: the whole
// run on the in-memory sample board with this file replaced.
#include "fuzz_board.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  support::FakePlatform fake;
  fuzzing::LayOutSampleBoard(fake);
  fake.files.files[fuzzing::kConfigName] = fuzzing::AsBytes(data, size);
  fuzzing::RunAndCheck(fake, {fuzzing::kConfigName, fuzzing::kBulletinBase, "/S"});
  return 0;
}
