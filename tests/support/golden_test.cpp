// SPDX-License-Identifier: MIT
// The golden-file helpers: an update run rewrites a snapshot that differs and still fails,
// naming it; a worked example is never rewritten.
#include "support/golden.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/files.h"
#include "support/temp_folder.h"

namespace {

// UPDATE_GOLDEN as the case wants it for the test's length, then as it was.
class UpdateGolden {
 public:
  explicit UpdateGolden(const char* value) {
    if (const char* old = getenv("UPDATE_GOLDEN"); old != nullptr) old_ = old;
    if (value != nullptr) {
      setenv("UPDATE_GOLDEN", value, 1);
    } else {
      unsetenv("UPDATE_GOLDEN");
    }
  }
  UpdateGolden(const UpdateGolden&) = delete;
  UpdateGolden& operator=(const UpdateGolden&) = delete;
  ~UpdateGolden() {
    if (old_.has_value()) {
      setenv("UPDATE_GOLDEN", old_->c_str(), 1);
    } else {
      unsetenv("UPDATE_GOLDEN");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(Golden, ASnapshotRewrittenByAnUpdateRunStillFailsAndIsNamed) {
  struct Case {
    const char* name;
    const char* update;  // UPDATE_GOLDEN, nullptr: unset
    bool exists;         // the golden file is there before, holding "old bytes"
    const char* actual;  // what the test made
    bool rewritable;     // a snapshot, not a worked example
    bool passes;
    const char* file_after;  // nullptr: no file
    const char* says;        // in the failure message
  } const cases[] = {
      {"same bytes", nullptr, true, "old bytes", true, true, "old bytes", ""},
      {"same bytes, update run", "1", true, "old bytes", true, true, "old bytes", ""},
      {"a difference", nullptr, true, "new bytes", true, false, "old bytes", "first difference"},
      {"a difference, update run", "1", true, "new bytes", true, false, "new bytes",
       "UPDATE_GOLDEN=1 rewrote "},
      {"missing, update run", "1", false, "new bytes", true, false, "new bytes",
       "UPDATE_GOLDEN=1 rewrote "},
      {"missing", nullptr, false, "new bytes", true, false, nullptr, "missing golden file"},
      {"UPDATE_GOLDEN other than 1", "yes", true, "new bytes", true, false, "old bytes",
       "first difference"},
      {"a worked example, update run", "1", true, "new bytes", false, false, "old bytes",
       "never rewrites"},
      {"a worked example missing, update run", "1", false, "new bytes", false, false, nullptr,
       "written by hand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const support::TempFolder folder("velmoran-golden");
    const std::string path = folder / "file.txt";
    if (c.exists) support::WriteFile(path, "old bytes");
    const UpdateGolden update(c.update);
    const ::testing::AssertionResult result =
        support::MatchesGoldenFile(path, c.actual, c.rewritable);
    EXPECT_EQ(static_cast<bool>(result), c.passes) << result.message();
    if (!c.passes) {
      EXPECT_NE(std::string(result.message()).find(c.says), std::string::npos) << result.message();
      EXPECT_NE(std::string(result.message()).find(path), std::string::npos) << result.message();
    }
    if (c.file_after == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      EXPECT_EQ(support::ReadFile(path), c.file_after);
    }
  }
}

}  // namespace
