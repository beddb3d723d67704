// SPDX-License-Identifier: MIT
// The golden boards' users.
#include "support/golden_boards.h"

namespace support {

// Builds the fixture data as plain values: text with DOS line ends, and two lists of users that
// both begin with the SysOp. Fields that an entry does not name keep the zero defaults of
// UserSpec, so each entry shows only what matters about it. Many counters come with a value at
// reset, and the two are chosen together so that totals and differences give distinct figures to
// check. The order of a list is the order in which MakeUsersFile writes its records.
std::string DosLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<UserSpec> FullBoardUsers() {
  std::vector<UserSpec> users = {
      {.name = "Siv Sysop",
       .counter_a = 40,
       .counter_a_at_reset = 10,
       .counter_b = 30,
       .counter_c = 20,
       .ranked_count = 900,
       .ranked_count_at_reset = 800,
       .online_minutes = 6000,
       .online_minutes_at_reset = 5000},
      {.name = "Ann Lee",
       .counter_a = 3,
       .counter_b = 5,
       .counter_b_at_reset = 1,
       .counter_c = 7,
       .ranked_count = 320,
       .ranked_count_at_reset = 100,
       .online_minutes = 95,
       .online_minutes_at_reset = 20},
      {.name = "Bj" + kOe + "rn " + kAaCapital + "s",
       .counter_a = 12,
       .ranked_count = 300,
       .online_minutes = 161},
      {.name = "Cato Berg",
       .counter_c = 9,
       .counter_c_at_reset = 2,
       .ranked_count = 250,
       .ranked_count_at_reset = 240,
       .online_minutes = 40},
      {.name = "Dina Holm", .counter_b = 4, .ranked_count = 200, .ranked_count_at_reset = 50},
      {.name = "Gjest", .ranked_count = 5000, .online_minutes = 700, .not_ranked = 1},
      {.name = "Mail@Net", .ranked_count = 4000, .online_minutes = 9},
      {.name = "Maria Elisabeth Kristiansen-" + kOeCapital + "verb" + kOe,
       .ranked_count = 150,
       .ranked_count_at_reset = 149},
  };
  // The condition watches the size, not i: after the eight named users it adds User 1 to User 30.
  // Another named user would push out the last filler and leave the total at 38.
  for (int i = 1; users.size() < 38; ++i) {
    // Totals all differ, but the differences from the reset value tie: Users 3, 4 and 5 have 13 -
    // 0, 14 - 1 and 15 - 2, each 13. The largest filler total is 40, below that of every named
    // user.
    users.push_back({.name = "User " + std::to_string(i),
                     .counter_a = i,
                     .ranked_count = 10 + i,
                     .ranked_count_at_reset = i % 3,
                     .online_minutes = 3 * i});
  }
  return users;
}

// The sizes are the point of these figures. The online minutes add up to 1,187,174, about 19,786
// hours, and the SysOp's ranked_count less its reset value is exactly 1,200,000. Ann Lee's
// counter_b is below its value at reset, 5 against 1000005, so that difference is negative.
std::vector<UserSpec> OldBoardUsers() {
  return {
      {.name = "Siv Sysop",
       .counter_a = 12345678,
       .counter_a_at_reset = 45678,
       .counter_c = 123456789,
       .ranked_count = 1234567,
       .ranked_count_at_reset = 34567,
       .online_minutes = 700000,
       .online_minutes_at_reset = 100000},
      {.name = "Maria Elisabeth Kristiansen-" + kOeCapital + "verb" + kOe,
       .ranked_count = 1050000,
       .online_minutes = 480000},
      {.name = "Ann Lee",
       .counter_b = 5,
       .counter_b_at_reset = 1000005,
       .ranked_count = 123456,
       .ranked_count_at_reset = 3456,
       .online_minutes = 7174},
      {.name = "Bj" + kOe + "rn " + kAaCapital + "s", .ranked_count = 99999},
      {.name = "Rolf\r\nRask\x1a\x1b[2J", .ranked_count = 12, .ranked_count_at_reset = 2},
  };
}

}  // namespace support
