// SPDX-License-Identifier: MIT
// USERS.DAT, records of 1024 bytes read in chunks of 31, fuzzed: the whole run on the
// in-memory sample board with this file replaced (the seeds cut it at chunk boundaries).
#include "fuzz_board.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  support::FakePlatform fake;
  fuzzing::LayOutSampleBoard(fake);
  fake.files.files[fuzzing::kUsersName] = fuzzing::AsBytes(data, size);
  fuzzing::RunAndCheck(fake, {fuzzing::kConfigName, fuzzing::kBulletinBase, "/S"});
  return 0;
}
