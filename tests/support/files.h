// SPDX-License-Identifier: MIT
// Reading and writing whole files and folders of the real file system, for tests that set up a
// board or look at what a run left behind.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes `content` as the whole file, making the folders above it, and gives it `mode`. A file
// that cannot be written is a test failure.
void WriteFile(const std::string& path, std::string_view content, mode_t mode = 0644);
void MakeFolder(const std::string& path);
// The permission bits; 0 when the file does not exist.
mode_t PermissionsOf(const std::string& path);
// The names in a folder, "." and ".." left out, in byte order.
std::vector<std::string> NamesIn(const std::string& folder);
// Every file below a folder, by its path relative to the folder, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder);

}  // namespace support
