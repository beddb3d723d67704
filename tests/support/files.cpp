// SPDX-License-Identifier: MIT
// Whole-file helpers over std::filesystem and the system calls, for tests only.
#include "support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace support {

namespace fs = std::filesystem;

// Moves whole files between strings and disk through binary streams, so the bytes pass unchanged,
// and lists what folders hold. WriteFile and MakeFolder report trouble as non-fatal gtest failures
// and return, so the calling test goes on; ReadFile and PermissionsOf answer with an empty string
// or 0 instead. FilesUnder calls ReadFile for each regular file it meets.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view content, mode_t mode) {
  const fs::path parent = fs::path(path).parent_path();
  std::error_code error;
  // The error is not looked at: a folder that could not be made shows up as the failed write
  // below. A bare file name has no parent to make.
  if (!parent.empty()) fs::create_directories(parent, error);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
      ADD_FAILURE() << "cannot write " << path;
      return;
    }
  }
  // Runs after the block above has closed the stream. Unlike a mode given at creation, this one is
  // not cut by the umask, and it also reaches a file that was already there.
  if (chmod(path.c_str(), mode) != 0) {
    ADD_FAILURE() << "chmod " << path << ": " << std::strerror(errno);
  }
}

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0) {
    ADD_FAILURE() << "mkdir " << path << ": " << std::strerror(errno);
  }
}

mode_t PermissionsOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  // Drops the file type bits and keeps setuid, setgid and sticky with the rest: 0100644 becomes
  // 0644.
  return st.st_mode & 07777;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code, a folder that cannot be opened gives an end iterator, so the list comes
  // back empty.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no promised order, so tests can compare the list only once it is
  // sorted.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      // Works on the path text alone: /t/a/b.txt under /t gets the key a/b.txt.
      files[entry.path().lexically_relative(folder).string()] = ReadFile(entry.path().string());
    }
  }
  return files;
}

}  // namespace support
