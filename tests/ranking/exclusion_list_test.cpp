// Loading the exclusion file: which file, how its lines become entries, and exact lookup.
#include "ranking/exclusion_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dosenv/dos.h"
#include "support/fake_platform.h"

namespace ranking {
namespace {

using testing_support::FakePlatform;

constexpr const char* kDefault = "VELMORAN.EXC";

struct LoadFixture {
  FakePlatform fake;
  dosenv::Dos dos{fake.services};

  // A file that both opens and is found by a directory search.
  void AddFile(const std::string& name, const std::string& content) {
    fake.files.files[name] = content;
    fake.files.find_results[name] = {platform::DirEntry{name, platform::kAttrArchive}};
  }
  ExclusionList Load(std::optional<std::string_view> parameter4 = std::nullopt) {
    return LoadExclusionList(dos, parameter4);
  }
};

TEST(LoadExclusionListTest, ChoosesTheFileAndOpensItOnce) {
  struct Case {
    const char* what;
    std::optional<std::string_view> parameter4;
    bool parameter4_exists;
    bool default_exists;
    std::string opened;  // the one file an open is attempted on
    std::size_t count;
  };
  const Case cases[] = {
      {"parameter 4 names an existing file", "C:\\BBS\\HIDE.LST", true, true, "C:\\BBS\\HIDE.LST",
       2},
      {"parameter 4 missing: the default file", "C:\\BBS\\HIDE.LST", false, true, kDefault, 1},
      {"no parameter 4: the default file", std::nullopt, false, true, kDefault, 1},
      {"no file at all: an empty list", std::nullopt, false, false, kDefault, 0},
      {"parameter 4 missing, no default: an empty list", "C:\\BBS\\HIDE.LST", false, false,
       kDefault, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadFixture fixture;
    if (c.parameter4_exists) fixture.AddFile(std::string(*c.parameter4), "a\r\nb\r\n");
    if (c.default_exists) fixture.AddFile(kDefault, "c\r\n");
    const ExclusionList list = fixture.Load(c.parameter4);
    EXPECT_EQ(list.count(), c.count);
    ASSERT_EQ(fixture.fake.files.attempts.size(), 1U);
    EXPECT_EQ(fixture.fake.files.attempts[0].path, c.opened);
    EXPECT_EQ(fixture.fake.files.attempts[0].open_mode, platform::kOpenReadDenyNone);
    EXPECT_EQ(fixture.fake.console.output, "");
  }
}

TEST(LoadExclusionListTest, LinesBecomeUpperCasedEntries) {
  struct Case {
    const char* what;
    std::string content;
    std::size_t count;
    std::vector<std::string> excluded;
    std::vector<std::string> not_excluded;
  };
  const std::string forty = "AbcdefghijKlmnopqrstUvwxyzabcdEfghijklmn";
  const Case cases[] = {
      {"names in any case", "john smith\r\nAnn Lee\r\n", 2, {"John Smith", "ANN LEE", "ann lee"},
       {"John Smit", "John Smith ", "Ann", ""}},
      {"a trailing blank stays", "Ann Lee \r\n", 1, {"ANN LEE "}, {"Ann Lee"}},
      {"last line without a line end", "a\r\nlast", 2, {"A", "Last"}, {""}},
      {"CR LF at the end gives no extra entry", "a\r\nb\r\n", 2, {"a", "b"}, {""}},
      {"an empty file gives one empty entry", "", 1, {""}, {" "}},
      {"Ctrl-Z first gives one empty entry", "\x1A" "abc\r\n", 1, {""}, {"abc"}},
      {"an empty line inside gives an empty entry", "x\r\n\r\ny", 3, {"", "X", "Y"}, {}},
      {"a 40-character line keeps 30", forty + "\r\n", 1, {forty.substr(0, 30)},
       {forty, forty.substr(0, 29)}},
      {"national letters fold the same way", "\x91\x9b\x86 s\x9b\x91n\r\n", 1,
       {"\x92\x9d\x8f S\x9d\x92N", "\x91\x9b\x86 S\x9b\x91N"}, {"\x92\x9d\x8f S"}},
      {"the SysOp as the scan names it", "kari nordmann (sysop)\r\n", 1,
       {"Kari Nordmann (SysOp)"}, {"Kari Nordmann"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadFixture fixture;
    fixture.AddFile(kDefault, c.content);
    const ExclusionList list = fixture.Load();
    EXPECT_EQ(list.count(), c.count);
    for (const std::string& name : c.excluded) EXPECT_TRUE(list.Excludes(name)) << name;
    for (const std::string& name : c.not_excluded) EXPECT_FALSE(list.Excludes(name)) << name;
  }
}

TEST(LoadExclusionListTest, EveryLineOfALongFileCounts) {
  std::string content;
  for (int i = 1; i <= 200; ++i) content += "user " + std::to_string(i) + "\r\n";
  LoadFixture fixture;
  fixture.AddFile(kDefault, content);
  const ExclusionList list = fixture.Load();
  EXPECT_EQ(list.count(), 200U);
  for (const char* name : {"User 1", "User 50", "User 51", "User 200"}) {
    EXPECT_TRUE(list.Excludes(name)) << name;
  }
  EXPECT_FALSE(list.Excludes("User 201"));
}

}  // namespace
}  // namespace ranking
