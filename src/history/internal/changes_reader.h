// SPDX-License-Identifier: MIT
// The runs' changes to the users' state as one part reads them: each run's blob opened once
// for a connection, its directory read, and only the part's slice of it read after.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "history/internal/parts.h"

struct sqlite3_blob;

namespace history::internal {

class Store;

class ChangesReader {
 public:
  explicit ChangesReader(Store& store) : store_(store) {}
  ChangesReader(const ChangesReader&) = delete;
  ChangesReader& operator=(const ChangesReader&) = delete;
  ~ChangesReader();

  // Part `part`'s changes of each run after `after`, up to `upto`, in the order of the runs;
  // a run that did not change the part is passed by.
  void ForEachRun(std::int64_t part, std::uint32_t after, std::uint32_t upto,
                  const std::function<void(std::uint32_t run, std::string_view bytes)>& each);

 private:
  struct RunBlob {
    sqlite3_blob* blob = nullptr;
    std::size_t bytes = 0;
    std::vector<PartSlice> slices;  // by part
  };
  RunBlob& Open(std::uint32_t run);
  [[noreturn]] void Damaged(std::uint32_t run) const;

  Store& store_;
  std::map<std::uint32_t, RunBlob> runs_;
  std::string slice_;  // the last part read
};

}  // namespace history::internal
