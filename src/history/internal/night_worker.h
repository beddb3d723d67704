// SPDX-License-Identifier: MIT
// Tonight's users handed from the scan to a thread of their own, a few thousand at a time: the
// scan copies each user and goes on reading USERS.DAT, while the thread matches and settles
// them (NightUsers::Take). The scan's reading is the kernel copying a big file, which leaves a
// processor free for the history.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "history/night.h"

namespace history::internal {

// Asks for the cache line `ahead` bytes past `at` to be made this processor's, for writing. A
// prefetch never faults, wherever it points; the address is made as a number so that it may
// point past the end of a buffer.
inline void PrefetchForWriting(const void* at, std::size_t ahead) {
  const auto* line = reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) + ahead);
#if defined(__x86_64__) || defined(__i386__)
  // GCC makes a write prefetch a read prefetch without -mprfchw; processors without the
  // instruction run it as a no-op.
  asm volatile("prefetchw %0" : : "m"(*line));
#else
  __builtin_prefetch(line, 1);
#endif
}

class NightWorker {
 public:
  // `night` is the worker's alone until Finish.
  explicit NightWorker(NightUsers& night) : night_(night), thread_([this] { Work(); }) {}
  NightWorker(const NightWorker&) = delete;
  NightWorker& operator=(const NightWorker&) = delete;
  ~NightWorker() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
      abandoned_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Take(const ScannedUser& user) {
    // The thread read these lines last: each store into them would wait for the line to come
    // back from its processor, and the scan's every load behind it.
    PrefetchForWriting(filling_.users.data() + filling_.users.size(), 8 * sizeof(Entry));
    PrefetchForWriting(filling_.names.data() + filling_.names.size(), 192);
    filling_.users.push_back({.record = user.record,
                              .name_at = static_cast<std::uint32_t>(filling_.names.size()),
                              .name_length = static_cast<std::uint16_t>(user.name.size()),
                              .rank = user.rank,
                              .counted = user.counted,
                              .counters = user.counters});
    filling_.names.append(user.name);
    if (filling_.users.size() == kBatch) Hand();
  }

  // The last users handed over and every one taken; a stop the thread ran into is the
  // caller's now.
  void Finish() {
    Hand();
    Join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  static constexpr std::size_t kBatch = 4096;
  static constexpr std::size_t kBatchesWaiting = 4;

  struct Entry {
    std::uint32_t record;
    std::uint32_t name_at;
    std::uint16_t name_length;
    RankAs rank;
    bool counted;
    Counters counters;
  };
  struct Batch {
    std::vector<Entry> users;
    std::string names;
  };

  void Hand() {
    if (filling_.users.empty()) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_.size() < kBatchesWaiting || failed_; });
    if (failed_) {
      lock.unlock();
      Join();
      std::rethrow_exception(failure_);  // the thread's stop, now
    }
    waiting_.push_back(std::move(filling_));
    // A batch the thread is done with, its memory kept: a new one's would be the system's
    // fresh pages each time, every one of them faulted in.
    if (!spare_.empty()) {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    } else {
      filling_ = Batch{};
    }
    lock.unlock();
    changed_.notify_all();
    filling_.users.reserve(kBatch);
    filling_.names.reserve(kBatch * 24);
  }

  void Join() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Work() {
    NightUsers& night = night_;
    for (;;) {
      Batch batch;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !waiting_.empty() || closing_; });
        if (abandoned_ || waiting_.empty()) return;
        batch = std::move(waiting_.front());
        waiting_.pop_front();
      }
      changed_.notify_all();
      try {
        for (const Entry& entry : batch.users) {
          night.Take(
              {.record = entry.record,
               .name = std::string_view(batch.names).substr(entry.name_at, entry.name_length),
               .counters = entry.counters,
               .rank = entry.rank,
               .counted = entry.counted});
        }
      } catch (...) {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        failed_ = true;
        changed_.notify_all();
        return;
      }
      batch.users.clear();
      batch.names.clear();
      const std::lock_guard lock(mutex_);
      spare_.push_back(std::move(batch));
    }
  }

  NightUsers& night_;
  // The scan writes its batch for every user; the thread's own members on the same cache line
  // would travel between the two processors each time.
  alignas(64) Batch filling_;
  alignas(64) std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> waiting_;
  std::vector<Batch> spare_;  // taken, for the scan to fill again
  bool closing_ = false;
  bool abandoned_ = false;
  bool failed_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace history::internal
