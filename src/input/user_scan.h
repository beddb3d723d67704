// SPDX-License-Identifier: MIT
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

// A program that takes no lock (a user-file pack or restore, a COPY over the file, under an
// emulator that locks nothing on the host) truncates USERS.DAT and writes it anew in pieces,
// and between two pieces the half-written file stands still. Before a reading the scan waits
// until the file has come to rest: its size unchanged for kRestMs, and not smaller than the
// run has seen this file (this inode) before. It looks every kRestStepMs at most, and waits at
// most kRestLimitMs in all, over every reading.
inline constexpr std::uint32_t kRestMs = 250;
inline constexpr std::uint32_t kRestStepMs = 100;
inline constexpr std::uint32_t kRestLimitMs = 60'000;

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

// Reads DataDirectory + "USERS.DAT" into one fixed buffer on the heap, eight chunks of 31 records
// at a time, writing ".." per chunk of records as it arrives (one for a file with nothing after the
// SysOp); a read that fails shows one more ".." for the chunk it could not read.
//
// The host may write the file while it is read. After the open and after the last chunk the
// scan looks at the file without taking a lock (the host is refused nothing): while another
// process holds a write lock on it at the start, it waits as the retrying open does. Before
// every reading it waits for the file to come to rest (see kRestMs): at once for a file that has
// not changed for that long, and for one whose records the host rewrites in place, as soon as
// its size has stood still that long; the first time it finds the file being written (its
// size moved, shrank, or is no whole number of records while it changes) it writes the line
// "Waiting for USERS.DAT to be written". When the file is another file, its size or change time
// moved, or it is write-locked at the end, the scan opens it anew and reads it again from the
// start, after the line "USERS.DAT changed while it was read: reading it again", at most
// kMoreReadings times. A reading that found records rewritten in place (the same file, of the
// same size, read to its end) is read again at once, with no wait for rest.
//
// Ends the run (exit code 1) when the file cannot be opened or stays write-locked through its
// retries ("Maximum number of retries exceeded" and the cause), when a read or a look at it
// fails ("Error reading " and the file's name, and the cause), and when it did not come to
// rest within kRestLimitMs or every reading found it rewritten ("USERS.DAT kept changing while
// it was read" and the cause); nothing of such a run is published.
void ScanUserFile(dosenv::Dos& dos, std::string_view data_directory, UserVisitor& visitor);

}  // namespace input
