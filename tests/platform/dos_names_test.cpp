// SPDX-License-Identifier: MIT
// DOS wildcard matching (the 8.3 rule, blank padding, case) and DOS-to-Linux path mapping.
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/files.h"
#include "support/platform_values.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

TEST(MatchesDosPatternTest, FollowsTheElevenCharacterRuleAndIgnoresCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      // The language-file search: an extension of one character or none.
      {"VELMORAN", "VELMORAN.?", true},
      {"VELMORAN.E", "VELMORAN.?", true},
      {"velmoran.n", "VELMORAN.?", true},
      {"VELMORAN.EN", "VELMORAN.?", false},
      {"VELMORANS.E", "VELMORAN.?", false},  // base of 9: not an 8.3 name
      {"VELMORA.E", "VELMORAN.?", false},
      // * fills the rest of its field; a pattern without a dot has a blank extension.
      {"README", "*.*", true},
      {"READ.ME", "*.*", true},
      {"README.TXT", "*", false},
      {"README", "*", true},
      {"X.E", "*.E", true},
      {"X.EN", "*.E", false},
      {"VELXY.E", "VEL*RAN.E", true},  // what follows a * in its field is ignored
      {"bullet.gre", "B?LLET.GR?", true},
      {"BULLET.GR", "BULLET.GR?", true},  // ? matches the blank padding
      // Only 8.3 names take part in a wildcard search.
      {"NOTES.TEXT", "*.*", false},
      {"A.B.C", "*.*", false},
      {".hidden", "*.*", false},
      {"exclusions.txt", "EXCL*.TXT", false},
      {"", "*", false},
      // Without wildcards any name matches itself, whatever its form.
      {"exclusions.txt", "EXCLUSIONS.TXT", true},
      {"exclusions.txt", "exclusions.tx", false},
      {"A.B.C", "a.b.c", true},
      {".hidden", ".HIDDEN", true},
      {"VELMORAN.\x9B", "VELMORAN.\x9D", false},  // ø and Ø: only ASCII letters fold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " against " + c.pattern);
    EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches);
  }
}

TEST(DosPathToLinuxTest, MapsDrivesAndBackslashesAndNeverCuts) {
  EnvLookup drives = support::DriveTable({{"VELMORAN_DRIVE_C", "/srv/bbs/c"},
                                          {"VELMORAN_DRIVE_D", "/srv/d/"},
                                          {"VELMORAN_DRIVE_F", ""}});
  const std::string long_name(120, 'x');
  struct Case {
    std::string path;
    std::optional<std::string> linux_path;
  };
  const Case cases[] = {
      {"C:\\BBS\\X", "/srv/bbs/c/BBS/X"},
      {"C:X", "/srv/bbs/c/X"},
      {"c:\\bbs\\users.dat", "/srv/bbs/c/bbs/users.dat"},
      {"C:", "/srv/bbs/c"},
      {"D:\\X", "/srv/d/X"},
      {"E:\\BBS\\X", std::nullopt},  // no VELMORAN_DRIVE_E
      {"F:\\X", std::nullopt},       // an empty folder is no mapping
      {"BBS\\BULLET.E", "BBS/BULLET.E"},
      {"/home/sysop/bulletin.e", "/home/sysop/bulletin.e"},
      {"VELMORAN.E", "VELMORAN.E"},
      {"1:\\X", "1:/X"},
      {"C:\\" + long_name, "/srv/bbs/c/" + long_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DosPathToLinux(c.path, drives), c.linux_path);
  }
}

}  // namespace
}  // namespace platform
