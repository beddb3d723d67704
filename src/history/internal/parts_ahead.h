// SPDX-License-Identifier: MIT
// Parts read and decoded ahead of the scan, in the order the scan needs them, on a thread and
// a connection of their own: a big board's night reads and checks some tens of megabytes of
// parts, which then costs the scan nothing but taking them. The main connection's read
// transaction, begun before, keeps the file as it is meanwhile: no other program commits while
// it holds its lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "history/internal/store.h"

namespace history::internal {

template <typename Part>
class PartsAhead {
 public:
  using Reader = std::function<Part(Store& store, std::int64_t part)>;

  // Reads parts `first` to `end` (not included) with `read` on a connection of `path`'s; for
  // fewer than `kWorthAThread` parts (a board of 4,096 users or fewer, whose one part takes
  // less to read than a thread and a connection to start) none, and Take leaves every part to
  // the caller. From two parts on, reading them beside the scan shortens the night: at 10,000
  // users the scan would otherwise wait for the night's thread about 1.5 ms.
  PartsAhead(const std::string& path, std::int64_t first, std::int64_t end, Reader read)
      : path_(path),
        next_(first),
        end_(end - first < kWorthAThread ? first : end),
        read_(std::move(read)) {
    if (first >= end_) return;
    try {
      thread_ = std::thread([this] { ReadAll(); });
    } catch (const std::system_error&) {
      end_ = first;  // no thread to be had: every part is the caller's to read
    }
  }
  PartsAhead(const PartsAhead&) = delete;
  PartsAhead& operator=(const PartsAhead&) = delete;
  ~PartsAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Part `part` when the reading has not passed it yet, the parts before it let go; nullopt
  // for one behind, which the caller reads itself. A stop the reading ran into is the
  // caller's now.
  std::optional<Part> Take(std::int64_t part) {
    std::unique_lock lock(mutex_);
    if (part < taken_ || part >= end_) return std::nullopt;
    for (;;) {
      changed_.wait(lock, [&] { return !ready_.empty(); });
      Slot slot = std::move(ready_.front());
      ready_.pop_front();
      const std::int64_t read = taken_++;
      lock.unlock();
      changed_.notify_all();
      if (auto* failure = std::get_if<std::exception_ptr>(&slot)) std::rethrow_exception(*failure);
      if (read == part) return std::get<Part>(std::move(slot));
      lock.lock();
    }
  }

 private:
  using Slot = std::variant<Part, std::exception_ptr>;
  static constexpr std::size_t kAhead = 4;
  static constexpr std::int64_t kWorthAThread = 2;

  void ReadAll() {
    std::optional<Store> store;
    try {
      store.emplace(path_);
      store->OpenReader();
    } catch (...) {
      Put(std::current_exception());
      return;
    }
    for (std::int64_t part = next_; part < end_; ++part) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || ready_.size() < kAhead; });
        if (stopping_) return;
      }
      try {
        Put(read_(*store, part));
      } catch (...) {
        Put(std::current_exception());
        return;
      }
    }
  }

  void Put(Slot slot) {
    {
      const std::lock_guard lock(mutex_);
      ready_.push_back(std::move(slot));
    }
    changed_.notify_all();
  }

  std::string path_;
  std::int64_t next_;
  std::int64_t end_;
  Reader read_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slot> ready_;
  std::int64_t taken_ = next_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace history::internal
