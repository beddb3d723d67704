// SPDX-License-Identifier: MIT
// Reading the runs' changes a part at a time.
#include "history/internal/changes_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "history/internal/store.h"

namespace history::internal {

ChangesReader::~ChangesReader() {
  // RunBlob does not close its own handle. The handles belong to the store's connection, so the
  // reader must go before the store does.
  for (auto& [run, blob] : runs_) sqlite3_blob_close(blob.blob);
}

void ChangesReader::Damaged(std::uint32_t run) const {
  store_.Fail(dosenv::StopKind::kHistoryDamaged,
              "the changes of run " + std::to_string(run) + " to the users' state");
}

ChangesReader::RunBlob& ChangesReader::Open(std::uint32_t run) {
  const auto known = runs_.find(run);
  if (known != runs_.end()) return known->second;
  RunBlob opened;
  const int result =
      sqlite3_blob_open(store_.db().handle(), "main", "changes", "data", run, 0, &opened.blob);
  if (result != SQLITE_OK) {
    sqlite3_blob_close(opened.blob);
    store_.ReadFailed(result);
  }
  opened.bytes = static_cast<std::size_t>(sqlite3_blob_bytes(opened.blob));
  // Entered in runs_ before its header is checked, so that the destructor owns the handle from
  // here on. Map elements stay in place, which keeps the returned reference good when more runs
  // are opened.
  RunBlob& blob = runs_.emplace(run, opened).first->second;
  std::string header(kRunChangesHeaderBytes, '\0');
  if (blob.bytes < header.size() ||
      sqlite3_blob_read(blob.blob, header.data(), static_cast<int>(header.size()), 0) !=
          SQLITE_OK) {
    Damaged(run);
  }
  const std::optional<std::size_t> directory_bytes = RunChangesDirectoryBytes(header);
  // The header is known to fit, so the subtraction cannot wrap, while adding a huge directory size
  // to the header's could.
  if (!directory_bytes || *directory_bytes > blob.bytes - header.size()) Damaged(run);
  std::string directory(*directory_bytes, '\0');
  if (sqlite3_blob_read(blob.blob, directory.data(), static_cast<int>(directory.size()),
                        static_cast<int>(header.size())) != SQLITE_OK) {
    Damaged(run);
  }
  std::optional<std::vector<PartSlice>> slices =
      DecodeRunChangesDirectory(header, directory, blob.bytes);
  if (!slices) Damaged(run);
  blob.slices = std::move(*slices);
  return blob;
}

void ChangesReader::ForEachRun(
    std::int64_t part, std::uint32_t after, std::uint32_t upto,
    const std::function<void(std::uint32_t run, std::string_view bytes)>& each) {
  // The numbers are collected first, so the query is over before blobs are read and `each` is
  // called.
  std::vector<std::uint32_t> runs;
  store_.ForEachRow(
      "SELECT run FROM changes WHERE run > ? AND run <= ? ORDER BY run",
      [&](Statement& s) { s.Bind(1, std::int64_t{after}).Bind(2, std::int64_t{upto}); },
      [&](const Statement& s) { runs.push_back(static_cast<std::uint32_t>(s.Int(0))); });
  for (const std::uint32_t run : runs) {
    RunBlob& blob = Open(run);
    const auto slice =
        std::lower_bound(blob.slices.begin(), blob.slices.end(), part,
                         [](const PartSlice& s, std::int64_t p) { return s.part < p; });
    if (slice == blob.slices.end() || slice->part != part) continue;
    slice_.resize(slice->length);
    if (sqlite3_blob_read(blob.blob, slice_.data(), static_cast<int>(slice_.size()),
                          static_cast<int>(slice->at)) != SQLITE_OK) {
      Damaged(run);
    }
    // The bytes are a view of slice_, which the next run overwrites: `each` must copy what it
    // wants to keep.
    each(run, slice_);
  }
}

}  // namespace history::internal
