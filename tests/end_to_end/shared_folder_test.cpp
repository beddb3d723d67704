// SPDX-License-Identifier: MIT
// A BBS folder that other users share, the program running as a user of its own: bulletins of
// the host's user keep their group, and links another user planted are not followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"
#include "support/accounts.h"
#include "support/child_process.h"

namespace end_to_end {
namespace {

// Runs the program as an unprivileged user in a folder shared through a group, and checks its exit
// code, its whole output and the owner, group and mode of one resulting file. A table drives the
// test: each case prepares a fresh board through its `arrange` function, and one loop makes the
// run and compares. Real accounts must exist before the table is built, since the expected
// messages and ids are taken from them. The state expected of the file is either the old content,
// when the run had to stop, or a full new bulletin.
struct BulletinState {
  bool old = false;  // still kOldBulletin, else a new bulletin of its full size
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
};

// Uses lchown, so that given a symlink it changes the owner of the link itself and not of its
// target, which the link cases depend on. A failed assertion returns from this helper only; the
// caller goes on.
void Give(const fs::path& path, const support::Identity& owner, gid_t group) {
  ASSERT_EQ(lchown(path.c_str(), owner.uid, group), 0) << path << ": " << std::strerror(errno);
}

TEST(EndToEnd, BulletinsOfOtherUsersKeepTheirGroupAndTheirLinksAreNotFollowed) {
  if (const std::string why = support::TestAccounts::CannotMake(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  support::TestAccounts accounts;
  // Two real users and the host's group, as the systemd set-up has them: the program runs as its
  // own user, a member of the group in which the host keeps its files; the host's user is also a
  // user of the machine, who may write the shared folder.
  const std::optional<support::BoardUsers> made = accounts.AddBoardUsers();
  ASSERT_TRUE(made.has_value());
  const support::BoardUsers& users = *made;

  struct Case {
    const char* name;
    std::function<void(Board&)> arrange;
    // Compared with the run's output as a whole, so an extra or missing message fails the case.
    std::string out;
    int exit_code;
    BulletinState bulletin_e;  // of BULLET.E, or of the file its link leads to
    // The file whose content and state are checked; nullptr when the run must leave no bulletin,
    // and `bulletin_e` is then not read.
    const char* bulletin_e_file = "BULLET.E";
    std::vector<std::string> environment = {};
  };
  const std::string bulletins = kBanner + kScan + kEnglishBulletins;
  const Case cases[] = {
      {"the host's bulletins, in the host's group",
       [&](Board& b) {
         for (const char* name : {"BULLET.E", "BULLET.GRE"}) {
           b.Put(name, kOldBulletin);
           Give(b.run_dir() / name, users.host, users.group);
           // The run must replace the owner with its own user yet keep the host's group and mode
           // 0660, so that the host can still write the file.
           ASSERT_EQ(chmod((b.run_dir() / name).c_str(), 0660), 0);
         }
       },
       bulletins,
       0,
       {false, users.run.uid, users.group, 0660}},
      {"a bulletin in a group the program's user is not in",
       [&](Board& b) {
         b.Put("BULLET.E", kOldBulletin);
         Give(b.run_dir() / "BULLET.E", users.host, users.host.gid);
         // With 0666 anyone may write the file, so its mode is not what stops the run: the group
         // is, and the old file must stay as it was.
         ASSERT_EQ(chmod((b.run_dir() / "BULLET.E").c_str(), 0666), 0);
       },
       kBanner + kScan +
           Framed("Cannot create ASCII-bulletin: BULLET.E",
                  "group " + users.host_name + " could not be kept: BULLET.E"),
       1,
       {true, users.host.uid, users.host.gid, 0666}},
      {"a planted set-id bulletin",
       [&](Board& b) {
         b.Put("BULLET.E", kOldBulletin);
         Give(b.run_dir() / "BULLET.E", users.host, users.group);
         // Set after the change of owner, which can clear set-id bits. From 06777 the new bulletin
         // is expected to have 0775: the set-id bits (06000) and write for others (02) are gone.
         ASSERT_EQ(chmod((b.run_dir() / "BULLET.E").c_str(), 06777), 0);
       },
       bulletins,
       0,
       {false, users.run.uid, users.group, 0775}},
      {"a link the host's user planted at a bulletin's name",
       [&](Board& b) {
         b.Put("victim", kOldBulletin);
         // The target is the run's own file, which it could write; only the link's owner differs,
         // so that alone must stop the run.
         Give(b.run_dir() / "victim", users.run, users.run.gid);
         ASSERT_EQ(symlink("victim", (b.run_dir() / "BULLET.E").c_str()), 0);
         Give(b.run_dir() / "BULLET.E", users.host, users.host.gid);
       },
       kBanner + kScan +
           Framed("Cannot create ASCII-bulletin: BULLET.E",
                  "link owned by " + users.host_name + " not followed: BULLET.E"),
       1,
       {true, users.run.uid, users.run.gid, 0644},
       "victim"},
      {"the program user's own link",
       [&](Board& b) {
         b.Put("kept/bulletin.e", kOldBulletin);
         Give(b.run_dir() / "kept", users.run, users.run.gid);
         Give(b.run_dir() / "kept/bulletin.e", users.run, users.run.gid);
         ASSERT_EQ(symlink("kept/bulletin.e", (b.run_dir() / "BULLET.E").c_str()), 0);
         Give(b.run_dir() / "BULLET.E", users.run, users.run.gid);
       },
       bulletins,
       0,
       {false, users.run.uid, users.run.gid, 0644},
       "kept/bulletin.e"},
      {"the program user's own link to nothing",
       [&](Board& b) {
         // The folder `kept` is never made here, and the run must not make it either.
         ASSERT_EQ(symlink("kept/new.e", (b.run_dir() / "BULLET.E").c_str()), 0);
         Give(b.run_dir() / "BULLET.E", users.run, users.run.gid);
       },
       kBanner + kScan +
           Framed("Cannot create ASCII-bulletin: BULLET.E", "link points nowhere: BULLET.E"),
       1,
       {},
       nullptr},
      // The figures file is written as the bulletins are.
      {"a link the host's user planted at the figures file's name",
       [&](Board& b) {
         b.Put("victim", kOldBulletin);
         Give(b.run_dir() / "victim", users.run, users.run.gid);
         ASSERT_EQ(symlink("victim", (b.run_dir() / "figures.json").c_str()), 0);
         Give(b.run_dir() / "figures.json", users.host, users.host.gid);
       },
       bulletins + Framed("Cannot create JSON-figures: figures.json",
                          "link owned by " + users.host_name + " not followed: figures.json"),
       1,
       {true, users.run.uid, users.run.gid, 0644},
       "victim",
       {"VELMORAN_JSON=figures.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    board.ShareWith(users.group);
    // Comes after ShareWith, so that the owners and modes a case sets are the last ones before the
    // run.
    c.arrange(board);
    const RunResult run_result = board.Run({"KESTRA.CFG", "BULLET", "/S"},
                                           {.environment = c.environment, .run_as = users.run});
    EXPECT_EQ(run_result.exit_code, c.exit_code) << run_result;
    EXPECT_EQ(run_result.out, c.out);
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
    if (c.bulletin_e_file == nullptr) {
      // The one name left is the link itself; BULLET.GRE was not written either.
      EXPECT_EQ(board.NamesStartingWith("BULLET"), std::vector<std::string>{"BULLET.E"});
      EXPECT_FALSE(fs::exists(board.run_dir() / "kept"));
      continue;
    }
    const BulletinState& expected = c.bulletin_e;
    const std::string bytes = board.Get(c.bulletin_e_file);
    if (expected.old) {
      EXPECT_EQ(bytes, kOldBulletin);
    } else {
      EXPECT_EQ(bytes.size(), BulletinSize("BULLET.E"));
    }
    struct stat st {};
    ASSERT_EQ(stat((board.run_dir() / c.bulletin_e_file).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, expected.uid);
    EXPECT_EQ(st.st_gid, expected.gid);
    // The mask drops the file type but keeps the set-id and sticky bits, so a set-id bit that
    // survived would show.
    EXPECT_EQ(st.st_mode & 07777, expected.mode);
  }
}

}  // namespace
}  // namespace end_to_end
