// In-memory platform stand-ins for tests.
#include "support/fake_platform.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace testing_support {
namespace {

class FakeReadFile : public platform::File {
 public:
  FakeReadFile(std::string content, int reads_before_error)
      : content_(std::move(content)), reads_before_error_(reads_before_error) {}

  std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) override {
    if (reads_before_error_ == 0) return std::nullopt;
    if (reads_before_error_ > 0) --reads_before_error_;
    const std::size_t count = std::min(buffer.size(), content_.size() - position_);
    if (count > 0) std::memcpy(buffer.data(), content_.data() + position_, count);
    position_ += count;
    return count;
  }
  bool AtEnd() override { return position_ >= content_.size(); }
  bool Write(std::span<const std::uint8_t>) override { return false; }
  bool Close() override { return true; }

 private:
  std::string content_;
  std::size_t position_ = 0;
  int reads_before_error_;  // -1: never
};

class FakeWriteFile : public platform::File {
 public:
  FakeWriteFile(std::string& target, bool close_fails) : target_(target), close_fails_(close_fails) {}

  std::optional<std::size_t> Read(std::span<std::uint8_t>) override { return std::nullopt; }
  bool AtEnd() override { return true; }
  bool Write(std::span<const std::uint8_t> bytes) override {
    written_.append(bytes.begin(), bytes.end());
    return true;
  }
  bool Close() override {
    if (close_fails_) return false;
    target_ = written_;
    return true;
  }

 private:
  std::string& target_;
  bool close_fails_;
  std::string written_;
};

bool TakeBusy(std::map<std::string, int>& busy, const std::string& name) {
  auto it = busy.find(name);
  if (it == busy.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

}  // namespace

platform::OpenAttempt FakeFileSystem::Open(std::string_view path, std::uint8_t open_mode) {
  const std::string name(path);
  attempts.push_back({"open", name, open_mode});
  if (TakeBusy(busy_attempts, name)) return {nullptr, platform::kDosSharingViolation};
  auto it = files.find(name);
  if (it == files.end()) return {nullptr, platform::kDosFileNotFound};
  auto error_it = read_errors_after.find(name);
  const int reads_before_error = error_it == read_errors_after.end() ? -1 : error_it->second;
  return {std::make_unique<FakeReadFile>(it->second, reads_before_error), platform::kDosOk};
}

platform::OpenAttempt FakeFileSystem::Create(std::string_view path, std::uint8_t open_mode) {
  const std::string name(path);
  attempts.push_back({"create", name, open_mode});
  if (TakeBusy(busy_attempts, name)) return {nullptr, platform::kDosSharingViolation};
  const bool fails = close_fails.count(name) > 0 && close_fails.at(name);
  if (!fails) files[name];  // the entry must exist for the writer to fill it
  return {std::make_unique<FakeWriteFile>(fails ? discarded : files[name], fails), platform::kDosOk};
}

std::vector<platform::DirEntry> FakeFileSystem::Find(std::string_view pattern, std::uint8_t,
                                                     int& dos_error) {
  find_patterns.emplace_back(pattern);
  auto it = find_results.find(std::string(pattern));
  if (it == find_results.end() || it->second.empty()) {
    dos_error = platform::kDosNoMoreFiles;
    return {};
  }
  dos_error = platform::kDosOk;
  return it->second;
}

int FakeFileSystem::AttemptsOn(std::string_view path) const {
  return static_cast<int>(std::count_if(attempts.begin(), attempts.end(),
                                        [&](const Attempt& a) { return a.path == path; }));
}

std::uint32_t FakeClock::BiosTicks() {
  ++tick_readings;
  const std::uint32_t reading = ticks;
  ticks = (ticks + ticks_per_reading) % platform::kTicksPerDay;
  return reading;
}

platform::Registers FakeInterrupts::Call(std::uint8_t vector, platform::Registers in) {
  calls.push_back({vector, in});
  auto it = answers.find({vector, in.ax});
  return it == answers.end() ? in : it->second;
}

int FakeInterrupts::CountCalls(std::uint8_t vector, std::uint16_t ax) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const struct Call& c) {
    return c.vector == vector && c.in.ax == ax;
  }));
}

FakeInterrupts FakeInterrupts::PlainDos() {
  FakeInterrupts interrupts;
  interrupts.answers[{platform::kIntDos, 0x3000}] = {.ax = 0x0A07};  // DOS 7.10
  interrupts.answers[{platform::kIntDos, 0x2B01}] = {.ax = 0x2BFF};  // no DESQview
  interrupts.answers[{platform::kIntMultiplex, 0x1000}] = {.ax = 0x10FF};  // SHARE
  interrupts.answers[{platform::kIntMultiplex, 0x1600}] = {.ax = 0x1600};  // no Windows
  return interrupts;
}

}  // namespace testing_support
