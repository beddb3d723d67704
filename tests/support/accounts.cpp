// SPDX-License-Identifier: MIT
// The shadow tools run as child processes, as an administrator would run them.
#include "support/accounts.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace support {
namespace {

// Every account comes from a shadow tool run through RunTool. Once the tool succeeds, the name
// goes into users_ or groups_, and the destructor deletes what those two lists hold. A group must
// exist before a user can join it, so AddBoardUsers makes the group first, while removal takes the
// users first. A failed step turns into a test failure and a nullopt, and what was already made
// stays listed for removal.
const std::string kUserAdd = "/usr/sbin/useradd";
const std::string kUserDel = "/usr/sbin/userdel";
const std::string kGroupAdd = "/usr/sbin/groupadd";
const std::string kGroupDel = "/usr/sbin/groupdel";

// Runs one of the tools; its complaint, or "" when it succeeded.
std::string RunTool(const std::vector<std::string>& argv) {
  ChildCommand command;
  command.argv = argv;
  command.environment = std::vector<std::string>{"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  // The tools complain on standard error; joined to the output, the complaint lands in result.out,
  // which the returned message quotes.
  command.error_into_output = true;
  // A tool that hangs is killed by SIGALRM after a minute and comes back as exit code -14, so it
  // counts as a failure too.
  command.hang_seconds = 60;
  const ChildResult result = RunChild(command);
  if (result.exit_code == 0) return "";
  return argv[0] + " exited " + std::to_string(result.exit_code) + ": " + result.out;
}

}  // namespace

std::string TestAccounts::CannotMake() {
  if (geteuid() != 0) return "needs root to make a second user and a group";
  for (const std::string& tool : {kUserAdd, kUserDel, kGroupAdd, kGroupDel}) {
    if (access(tool.c_str(), X_OK) != 0) return "needs " + tool + " (Debian package passwd)";
  }
  return "";
}

TestAccounts::~TestAccounts() {
  for (const std::string& user : users_) {
    const std::string complaint = RunTool({kUserDel, user});
    if (!complaint.empty()) ADD_FAILURE() << "test user " << user << " left: " << complaint;
  }
  for (const std::string& group : groups_) {
    const std::string complaint = RunTool({kGroupDel, group});
    if (!complaint.empty()) ADD_FAILURE() << "test group " << group << " left: " << complaint;
  }
}

std::string TestAccounts::NameOf(const std::string& role) {
  return "velmoran-test-" + std::to_string(getpid()) + "-" + role;
}

std::optional<gid_t> TestAccounts::AddGroup(const std::string& role) {
  const std::string name = NameOf(role);
  const std::string complaint = RunTool({kGroupAdd, name});
  if (!complaint.empty()) {
    ADD_FAILURE() << complaint;
    return std::nullopt;
  }
  // Listed before the lookup, so that the destructor deletes the group even when getgrnam does not
  // find it.
  groups_.push_back(name);
  const struct group* entry = getgrnam(name.c_str());
  if (entry == nullptr) {
    ADD_FAILURE() << "group " << name << " made but not found";
    return std::nullopt;
  }
  return entry->gr_gid;
}

std::optional<Identity> TestAccounts::AddUser(const std::string& role,
                                              const std::vector<std::string>& groups) {
  const std::string name = NameOf(role);
  std::vector<std::string> argv = {kUserAdd,       "--no-create-home", "--no-log-init",
                                   "--user-group", "--shell",          "/usr/sbin/nologin"};
  std::string group_list;
  for (const std::string& group : groups) {
    // In process 4711 the roles "bbs" and "ops" become
    // "velmoran-test-4711-bbs,velmoran-test-4711-ops", the comma list that --groups takes.
    group_list += (group_list.empty() ? "" : ",") + NameOf(group);
  }
  if (!group_list.empty()) argv.insert(argv.end(), {"--groups", group_list});
  argv.push_back(name);
  const std::string complaint = RunTool(argv);
  if (!complaint.empty()) {
    ADD_FAILURE() << complaint;
    return std::nullopt;
  }
  users_.push_back(name);  // userdel removes its own group with it
  const struct passwd* entry = getpwnam(name.c_str());
  if (entry == nullptr) {
    ADD_FAILURE() << "user " << name << " made but not found";
    return std::nullopt;
  }
  // The user's own group is in the gid field; the list filled below holds only the groups asked
  // for.
  Identity identity{entry->pw_uid, entry->pw_gid, {}};
  for (const std::string& group : groups) {
    const struct group* member_of = getgrnam(NameOf(group).c_str());
    if (member_of != nullptr) identity.groups.push_back(member_of->gr_gid);
  }
  return identity;
}

std::optional<BoardUsers> TestAccounts::AddBoardUsers() {
  const std::optional<gid_t> group = AddGroup("bbs");
  if (!group) return std::nullopt;
  const std::optional<Identity> run = AddUser("run", {"bbs"});
  const std::optional<Identity> host = AddUser("host", {"bbs"});
  // When only one of the two was made, it is already in users_ and goes with this object.
  if (!run || !host) return std::nullopt;
  return BoardUsers{*run, *host, *group, NameOf("host")};
}

}  // namespace support
