// The scan of USERS.DAT: every record read, decoded and handed to the caller, in file order.
#pragma once

#include <cstddef>
#include <string_view>

#include "model/user.h"

namespace dosenv {
struct Dos;
}

namespace input {

// The screen shows ".." per chunk of 31 records, as the host's own tools read the file. A read
// takes eight chunks (248 KiB) at once: fewer calls into the kernel, and the buffer still sits
// in the processor's cache when the records are decoded.
inline constexpr std::size_t kRecordsPerChunk = 31;
inline constexpr std::size_t kChunksPerRead = 8;
// Readings after the first when the file changes while it is read.
inline constexpr int kMoreReadings = 3;

// What the scan hands each decoded record to. A user's name is valid only during the call.
class UserVisitor {
 public:
  // Record 0, always, even when the file is shorter than a record (the rest reads as zeros).
  virtual void VisitSysOp(const model::User& sysop) = 0;
  // Every further whole record; a trailing piece shorter than a record is ignored.
  virtual void VisitUser(const model::User& user) = 0;
  // The file changed while it was read: forget every user handed on so far, all of them come
  // again from the SysOp on.
  virtual void StartOver() = 0;

 protected:
  ~UserVisitor() = default;
};

// Reads DataDirectory + "USERS.DAT" into one fixed buffer, eight chunks of 31 records at a time,
// writing ".." per chunk of records as it arrives (one for a file with nothing after the
// SysOp); a read that fails shows one more ".." for the chunk it could not read.
//
// The host may write the file while it is read. After the open and after the last chunk the
// scan looks at the file without taking a lock (the host is refused nothing): while another
// process holds a write lock on it at the start, it waits as the retrying open does; when it is
// another file, its size or change time moved, or it is write-locked at the end, the scan opens
// it anew and reads it again from the start, after the line
// "USERS.DAT changed while it was read: reading it again", at most kMoreReadings times; then it
// goes on with the last reading, after the line
// "USERS.DAT kept changing: the figures are from its last reading".
//
// Ends the run (exit code 1) when the file cannot be opened or stays write-locked through its
// retries ("Maximum number of retries exceeded" and the cause), or a read or a look at it fails
// ("Error reading " and the file's name, and the cause).
void ScanUserFile(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor);

}  // namespace input
