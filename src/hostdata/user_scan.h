// The scan of USERS.DAT: every record read, decoded and handed to the caller, in file order.
#pragma once

#include <cstddef>
#include <string_view>

#include "model/user.h"

namespace dosenv {
struct Dos;
}

namespace hostdata {

inline constexpr std::size_t kRecordsPerChunk = 31;

// What the scan hands each decoded record to. A user's name is valid only during the call.
class UserVisitor {
 public:
  // Record 0, always, even when the file is shorter than a record (the rest reads as zeros).
  virtual void VisitSysOp(const model::User& sysop) = 0;
  // Every further whole record; a trailing piece shorter than a record is ignored.
  virtual void VisitUser(const model::User& user) = 0;

 protected:
  ~UserVisitor() = default;
};

// Reads DataDirectory + "USERS.DAT" in chunks of 31 records into one fixed buffer, writing
// ".." per chunk. Ends the run (exit code 1) when the file cannot be opened within its retries
// or a read fails with an I/O error.
void ScanUserFile(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor);

}  // namespace hostdata
