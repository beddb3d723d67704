// SPDX-License-Identifier: MIT
// The exclusion list: how the exclusion file's lines become entries, and exact lookup.
#include "ranking/exclusion_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ranking {
namespace {

// Feeds lines to an ExclusionList through Add, then checks its count and what Excludes answers.
// The first test gives each case a fresh list, with names that must match and near misses that
// must not. The second adds 201 lines, one of them a repeat in another case, to show that the
// count follows lines and not distinct names.
TEST(ExclusionListTest, LinesBecomeUpperCasedEntries) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> excluded;
    std::vector<std::string> not_excluded;
  };
  // Only the stored line is cut to 30 characters: its first 30 match, while the full forty and the
  // first 29 both miss, so a lookup neither cuts its argument nor accepts a prefix.
  const std::string forty = "AbcdefghijKlmnopqrstUvwxyzabcdEfghijklmn";
  const Case cases[] = {
      {"names in any case",
       {"john smith", "Ann Lee"},
       {"John Smith", "ANN LEE", "ann lee"},
       {"John Smit", "John Smith ", "Ann", ""}},
      {"a trailing blank stays", {"Ann Lee "}, {"ANN LEE "}, {"Ann Lee"}},
      {"an empty line gives an empty entry", {"x", "", "y"}, {"", "X", "Y"}, {" "}},
      {"a 40-character line keeps 30",
       {forty},
       {forty.substr(0, 30)},
       {forty, forty.substr(0, 29)}},
      {"national letters fold the same way",
       {"\x91\x9b\x86 s\x9b\x91n"},
       {"\x92\x9d\x8f S\x9d\x92N", "\x91\x9b\x86 S\x9b\x91N"},
       {"\x92\x9d\x8f S"}},
      {"the SysOp as the ranking names him",
       {"kari nordmann (sysop)"},
       {"Kari Nordmann (SysOp)"},
       {"Kari Nordmann"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExclusionList list;
    for (const std::string& line : c.lines) list.Add(line);
    // An empty line counts too: "x", "", "y" gives 3.
    EXPECT_EQ(list.count(), c.lines.size());
    for (const std::string& name : c.excluded) EXPECT_TRUE(list.Excludes(name)) << name;
    for (const std::string& name : c.not_excluded) EXPECT_FALSE(list.Excludes(name)) << name;
  }
}

TEST(ExclusionListTest, DuplicatesCountAsLinesAndEveryEntryStays) {
  ExclusionList list;
  for (int i = 1; i <= 200; ++i) list.Add("user " + std::to_string(i));
  list.Add("USER 1");
  EXPECT_EQ(list.count(), 201U);
  for (const char* name : {"User 1", "User 50", "User 51", "User 200"}) {
    EXPECT_TRUE(list.Excludes(name)) << name;
  }
  EXPECT_FALSE(list.Excludes("User 201"));
}

}  // namespace
}  // namespace ranking
