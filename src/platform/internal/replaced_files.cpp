// SPDX-License-Identifier: MIT
// One thread of the process closes the replaced files, in the order they come. Letting a file
// go allocates nothing, for it happens where nothing may fail: the thread is started when a
// file that will replace another is made, and the files wait in a fixed room.
#include "platform/internal/replaced_files.h"

#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::internal {
namespace {

class ReplacedFiles {
 public:
  ReplacedFiles() = default;
  ReplacedFiles(const ReplacedFiles&) = delete;
  ReplacedFiles& operator=(const ReplacedFiles&) = delete;
  ~ReplacedFiles() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable() && pid_ == getpid()) thread_.join();
    if (thread_.joinable()) thread_.detach();  // a child made by fork has none to join
  }

  void Ready() {
    const std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;
    try {
      thread_ = std::thread([this] { CloseAll(); });
      pid_ = getpid();
    } catch (const std::system_error&) {
      // No thread to be had: each file is closed where it is let go.
    }
  }

  void LetGo(UniqueFd fd) noexcept {
    {
      const std::lock_guard lock(mutex_);
      // A child made by fork has no such thread, whatever it inherited.
      if (!thread_.joinable() || pid_ != getpid() || waiting_ == room_.size()) {
        fd.Reset();
        return;
      }
      room_[waiting_++] = fd.Release();
    }
    changed_.notify_all();
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable() || pid_ != getpid()) return;
    changed_.wait(lock, [this] { return waiting_ == 0 && !closing_; });
  }

 private:
  void CloseAll() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || waiting_ != 0; });
      if (waiting_ == 0) return;  // stopping, and nothing left
      const std::array<int, kRoom> taken = room_;
      const std::size_t count = waiting_;
      waiting_ = 0;
      closing_ = true;
      lock.unlock();
      for (std::size_t i = 0; i < count; ++i) ::close(taken[i]);
      lock.lock();
      closing_ = false;
      changed_.notify_all();
    }
  }

  static constexpr std::size_t kRoom = 256;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<int, kRoom> room_{};
  std::size_t waiting_ = 0;  // in room_
  bool closing_ = false;     // taken from room_, not yet closed
  bool stopping_ = false;
  pid_t pid_ = 0;       // the process the thread runs in
  std::thread thread_;  // started by the first Ready
};

ReplacedFiles& Shared() {
  static ReplacedFiles files;
  return files;
}

}  // namespace

void ReadyToLetGo() { Shared().Ready(); }

void LetGo(UniqueFd fd) noexcept { Shared().LetGo(std::move(fd)); }

void WaitForLetGo() { Shared().Wait(); }

}  // namespace platform::internal
