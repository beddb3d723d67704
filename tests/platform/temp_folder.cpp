// Real files for the POSIX platform tests; every folder lives under /tmp and goes with its test.
#include "platform/temp_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace platform::testing {

// Gives each TempFolder object its own directory and deletes the whole tree in the destructor;
// paths built with operator/ go to the free helpers that write, read, list and inspect files. A
// failed setup step in the constructor, WriteFile or MakeFolder's mkdir throws, while NamesIn and
// PermissionsOf answer a failed lookup with an empty or zero result. ReadAll drains an open File,
// and DriveTable puts a map in the place of the environment.
TempFolder::TempFolder() {
  std::string name = "/tmp/velmoran-platform-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

TempFolder::~TempFolder() {
  // With an error_code, remove_all reports a file system error there instead of throwing it out of
  // the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void WriteFile(const std::string& path, std::string_view content, mode_t mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  // Comes after the stream has closed, so a read-only mode cannot block the write, and chmod sets
  // the bits without the umask taking any away.
  chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("mkdir failed: " + path);
}

mode_t PermissionsOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order, so sorting makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string ReadAll(File& file) {
  std::string content;
  std::uint8_t buffer[7];  // odd size: content spans several reads
  while (!file.AtEnd()) {
    std::optional<std::size_t> count = file.Read(buffer);
    if (!count || *count == 0) break;
    content.append(buffer, buffer + *count);
  }
  return content;
}

EnvLookup DriveTable(std::map<std::string, std::string> variables) {
  // The lambda owns the map, so the lookup outlives the caller's table.
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace platform::testing
