// SPDX-License-Identifier: MIT
// Links on the way to the files a run writes, made by another real user who may write the
// folders they are in: the web folder of a web server's user, a shared BBS folder. Run as root
// and as an unprivileged user, the run follows its own user's and root's links and another
// user's only to what is his own, never a link to nothing, and stops otherwise with the old
// files kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"
#include "support/accounts.h"
#include "support/child_process.h"
#include "support/files.h"

namespace end_to_end {
namespace {

constexpr char kVictim[] = "Private, the run's user's own\n";

void Give(const fs::path& path, uid_t uid, gid_t gid) {
  ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path << ": " << std::strerror(errno);
}

void Link(const Board& board, const char* name, const char* target, uid_t uid, gid_t gid) {
  ASSERT_EQ(symlink(target, (board.run_dir() / name).c_str()), 0) << std::strerror(errno);
  Give(board.run_dir() / name, uid, gid);
}

// Who the run runs as: root, or the unprivileged user; `self` owns what is the run's own.
struct Runner {
  const char* name;
  std::optional<support::Identity> run_as;
  uid_t uid;
  gid_t gid;
};

TEST(EndToEnd, OtherUsersLinksOnTheWayToTheRunsFilesAreFollowedOnlyToWhatIsTheirs) {
  if (const std::string why = support::TestAccounts::CannotMake(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  support::TestAccounts accounts;
  const std::optional<support::BoardUsers> made = accounts.AddBoardUsers();
  ASSERT_TRUE(made.has_value());
  const support::BoardUsers& users = *made;
  const Runner runners[] = {{"as root", std::nullopt, 0, 0},
                            {"as a user", users.run, users.run.uid, users.run.gid}};

  // A folder of the host's that the board's group may write, as a web server's user keeps one.
  const auto host_folder = [&](const Board& b, const char* name) {
    fs::create_directory(b.run_dir() / name);
    Give(b.run_dir() / name, users.host.uid, users.group);
    ASSERT_EQ(chmod((b.run_dir() / name).c_str(), 0775), 0);
  };
  const std::string page = "[history]\npath = 'history.db'\n[web]\nfolder = 'web'\n";
  struct Case {
    const char* name;
    std::string settings;
    std::function<void(Board&, const Runner&)> arrange;
    std::string stop;          // the failure the run ends with; "" for none
    const char* written = "";  // where the page's index.html is written, when it is
    std::string bulletin_base = "BULLET";
  };
  const Case cases[] = {
      {"the host's web folder, his link at index.html to the run's user's file", page,
       [&](Board& b, const Runner&) {
         host_folder(b, "web");
         Link(b, "web/index.html", "../private/victim", users.host.uid, users.host.gid);
       },
       Framed("Cannot create web page: web/index.html",
              "link owned by " + users.host_name + " not followed: web/index.html")},
      {"the host's link in place of the web folder, to the run's user's folder", page,
       [&](Board& b, const Runner&) { Link(b, "web", "private", users.host.uid, users.host.gid); },
       Framed("Cannot create web page: web",
              "link owned by " + users.host_name + " not followed: web")},
      {"the host's link in place of the history's folder", "[history]\npath = 'hist/history.db'\n",
       [&](Board& b, const Runner&) { Link(b, "hist", "private", users.host.uid, users.host.gid); },
       Framed("Cannot read history: hist/history.db",
              "link owned by " + users.host_name + " not followed: hist")},
      // The database itself: SQLite would follow either link, and create a file through it.
      {"the host's link as the history, to the run's user's file",
       "[history]\npath = 'history.db'\n",
       [&](Board& b, const Runner&) {
         Link(b, "history.db", "private/victim", users.host.uid, users.host.gid);
       },
       Framed("Cannot read history: history.db",
              "link owned by " + users.host_name + " not followed: history.db")},
      {"the run's user's own link to nothing as the history", "[history]\npath = 'history.db'\n",
       [&](Board& b, const Runner& r) { Link(b, "history.db", "private/new.db", r.uid, r.gid); },
       Framed("Cannot read history: history.db", "link points nowhere: history.db")},
      {"the host's bulletin folder, his link at a bulletin to the run's user's file", "",
       [&](Board& b, const Runner&) {
         host_folder(b, "board");
         Link(b, "board/BULLET.E", "../private/victim", users.host.uid, users.host.gid);
       },
       Framed("Cannot create ASCII-bulletin: board/BULLET.E",
              "link owned by " + users.host_name + " not followed: board/BULLET.E"),
       "", "board/BULLET"},
      {"the host's link at index.html to nothing", page,
       [&](Board& b, const Runner&) {
         host_folder(b, "web");
         Link(b, "web/index.html", "../private/new.html", users.host.uid, users.host.gid);
       },
       Framed("Cannot create web page: web/index.html",
              "link owned by " + users.host_name + " not followed: web/index.html")},
      {"the run's user's own link to nothing as the web folder", page,
       [&](Board& b, const Runner& r) { Link(b, "web", "private/gone", r.uid, r.gid); },
       Framed("Cannot create web page: web", "link points nowhere: web")},
      {"the run's user's own link as the web folder, to its own folder", page,
       [&](Board& b, const Runner& r) { Link(b, "web", "private", r.uid, r.gid); }, "",
       "private/index.html"},
      {"the host's link as the web folder, to a folder of his own", page,
       [&](Board& b, const Runner&) {
         host_folder(b, "www");
         Link(b, "web", "www", users.host.uid, users.host.gid);
       },
       "", "www/index.html"},
  };
  for (const Runner& runner : runners) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + runner.name);
      Board board;
      PutSmallBoard(board);
      board.ShareWith(users.group);
      // The run's user's own folder and file, which no other user may write.
      board.Put("private/victim", kVictim);
      Give(board.run_dir() / "private", runner.uid, runner.gid);
      Give(board.run_dir() / "private/victim", runner.uid, runner.gid);
      ASSERT_EQ(chmod((board.run_dir() / "private").c_str(), 0700), 0);
      ASSERT_EQ(chmod((board.run_dir() / "private/victim").c_str(), 0600), 0);
      if (!c.settings.empty()) board.Put("velmoran.toml", c.settings);
      c.arrange(board, runner);
      const RunResult result =
          board.Run({"KESTRA.CFG", c.bulletin_base, "/S"}, {.run_as = runner.run_as});
      EXPECT_EQ(result.exit_code, c.stop.empty() ? 0 : 1) << result.out << result.err;
      if (!c.stop.empty()) {
        EXPECT_TRUE(result.out.ends_with(c.stop)) << result.out;
      }
      EXPECT_EQ(board.Get("private/victim"), kVictim);
      const std::vector<std::string> private_names = support::NamesIn(board.run_dir() / "private");
      if (*c.written != '\0') {
        EXPECT_TRUE(fs::is_regular_file(board.run_dir() / c.written)) << c.written;
        EXPECT_EQ(support::PermissionsOf(board.run_dir() / c.written), 0644U);
      } else {
        EXPECT_EQ(private_names, std::vector<std::string>{"victim"});
      }
      for (const std::string& name : private_names) {
        EXPECT_FALSE(name.starts_with(".velmoran-")) << name;
      }
    }
  }
}

}  // namespace
}  // namespace end_to_end
