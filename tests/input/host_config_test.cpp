// SPDX-License-Identifier: MIT
#include "input/host_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"
#include "support/host_files.h"
#include "support/run_step.h"

namespace input {
namespace {

using support::ExitCodeOf;
using support::FakePlatform;
using support::MakeHostConfig;

// Checks that the host's configuration file yields its version word and data directory, or ends
// the run with exit code 1 and a message. A test places file content or faults in the fake
// platform, calls Read, then compares the exit code, the console output and the parsed config.
// When the run ends inside Read, the assignment to config never happens, so its fields count only
// after a nullopt. The version check takes a bare number and needs no file.
struct ConfigFixture {
  // Must stay declared before dos, which is initialised from its services.
  FakePlatform fake;
  dosenv::Dos dos{fake.services};
  HostConfigBlock block;
  HostConfig config;

  std::optional<int> Read(const std::string& path) {
    return ExitCodeOf(fake.console, [&] { config = ReadHostConfig(dos, block, path); });
  }
};

TEST(HostConfigTest, ReadsVersionWordAndDataDirectory) {
  ConfigFixture f;
  // The two bytes of the word differ, so reading them in the wrong order would give 0x010A and
  // fail.
  f.fake.files.files["KESTRA.CFG"] = MakeHostConfig(0x0A01, "C:\\BBS\\DATA\\");
  EXPECT_EQ(f.Read("KESTRA.CFG"), std::nullopt);
  EXPECT_EQ(f.config.version_word, 0x0A01);
  EXPECT_EQ(f.config.data_directory.view(), "C:\\BBS\\DATA\\");
  EXPECT_EQ(f.fake.console.output, "");
  EXPECT_EQ(f.fake.files.attempts.at(0).open_mode, platform::kReadDenyNone);
}

// Unlike the exclusion file, a missing configuration file is tried as often as a held one before
// the run ends.
TEST(HostConfigTest, AMissingFileIsNotFoundAfterElevenAttempts) {
  ConfigFixture f;
  EXPECT_EQ(f.Read("c:\\bbs\\Kestra.cfg"), 1);
  EXPECT_EQ(f.fake.console.output,
            "\nKESTRA-Configuration file c:\\bbs\\Kestra.cfg not found!\n"
            "  (no such file: c:\\bbs\\Kestra.cfg)\n\n");
  EXPECT_EQ(f.fake.files.AttemptsOn("c:\\bbs\\Kestra.cfg"), 11);
}

TEST(HostConfigTest, AFileCutBeforeTheEndOfDataDirectoryIsCorrupt) {
  const std::string full = MakeHostConfig(10, "C:\\BBS\\");  // DataDirectory ends at byte 346
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 400; ++length) lengths.push_back(length);
  lengths.insert(lengths.end(), {1000, 19933, 19934});
  for (std::size_t length : lengths) {
    SCOPED_TRACE(length);
    ConfigFixture f;
    f.fake.files.files["K.CFG"] = full.substr(0, length);
    const bool holds_directory = length >= 340 + 7;
    EXPECT_EQ(f.Read("K.CFG"), holds_directory ? std::nullopt : std::optional<int>(1));
    if (!holds_directory) {
      // A short file is no system error, so no cause line in parentheses follows.
      EXPECT_EQ(f.fake.console.output, "\nKESTRA-Configuration file K.CFG is corrupt!\n\n");
    } else {
      EXPECT_EQ(f.config.data_directory.view(), "C:\\BBS\\");
    }
  }
}

TEST(HostConfigTest, ALengthByteOf255ReadsWhollyInsideTheRecord) {
  ConfigFixture f;
  // 255 is the largest length one byte can state.
  f.fake.files.files["K.CFG"] = MakeHostConfig(10, std::string(255, 'D'));
  EXPECT_EQ(f.Read("K.CFG"), std::nullopt);
  EXPECT_EQ(f.config.data_directory.size(), 255U);
}

TEST(HostConfigTest, AReadErrorIsCorrupt) {
  ConfigFixture f;
  f.fake.files.files["K.CFG"] = MakeHostConfig(10, "C:\\");
  // Zero good reads: the very first one fails. The content itself is valid, so only the read error
  // can make the file corrupt.
  f.fake.files.read_errors_after["K.CFG"] = 0;
  EXPECT_EQ(f.Read("K.CFG"), 1);
  EXPECT_EQ(f.fake.console.output,
            "\nKESTRA-Configuration file K.CFG is corrupt!\n  (input/output error: K.CFG)\n\n");
}

TEST(HostConfigTest, OnlyVersionWord8MarksAnOlderHost) {
  // 7 passes although it is lower than 8, so the check is for equality and not for a minimum.
  // 0x0800 passes too, which shows that the whole word is compared and not its high byte alone.
  for (int version : {7, 8, 9, 10, 0x0800}) {
    SCOPED_TRACE(version);
    support::RecordingConsole console;
    const std::optional<int> exit_code =
        ExitCodeOf(console, [&] { CheckHostVersion(static_cast<std::uint16_t>(version)); });
    EXPECT_EQ(exit_code, version == 8 ? std::optional<int>(1) : std::nullopt);
    EXPECT_EQ(console.output,
              version == 8 ? "\nDravento v2.01 needs KESTRA v10.0 or better!\n\n" : "");
  }
}

}  // namespace
}  // namespace input
