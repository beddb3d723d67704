// The scan of USERS.DAT: the Totals over all users and the offers to both TOP-10 tables.
#pragma once

#include <string_view>

#include "hostdata/sysop_mode.h"
#include "hostdata/totals.h"
#include "ranking/exclusion_list.h"
#include "ranking/rank_table.h"

namespace dosenv { struct Dos; }

namespace hostdata {

inline constexpr std::size_t kRecordsPerChunk = 31;

// Reads DataDirectory + "USERS.DAT" in chunks of 31 records into one fixed buffer, writing
// ".." per chunk. Expects zero Totals and empty tables. Ends the run (exit code 1) when the
// file cannot be opened within its retries or a read fails with an I/O error.
void ScanUserFile(dosenv::Dos& dos, std::string_view data_directory, SysOpMode sysop_mode,
                  const ranking::ExclusionList& exclusions, Totals& totals,
                  ranking::RankTable& all_time_top, ranking::RankTable& period_top);

}  // namespace hostdata
