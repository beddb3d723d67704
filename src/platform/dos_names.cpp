// SPDX-License-Identifier: MIT
// DOS wildcard matching over 11-character name fields and DOS-to-Linux path mapping.
// Pure string work: the file system itself is asked only by the POSIX file services.
#include "platform/dos_names.h"

#include <array>
#include <cstddef>

#include "platform/files.h"

namespace platform {
namespace {

constexpr std::size_t kBaseChars = 8;
constexpr std::size_t kExtensionChars = 3;
constexpr std::size_t kFieldChars = kBaseChars + kExtensionChars;
using NameField = std::array<char, kFieldChars>;

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

// Writes `part` into field[offset, offset + width): upper-cased, blank padded, cut to the
// width; a * fills the rest of the field with ?, as DOS builds its search template.
void FillField(NameField& field, std::size_t offset, std::size_t width, std::string_view part) {
  for (std::size_t i = 0; i < width; ++i) {
    char c = i < part.size() ? part[i] : ' ';
    if (c == '*') {
      for (std::size_t j = i; j < width; ++j) field[offset + j] = '?';
      return;
    }
    field[offset + i] = AsciiUpper(c);
  }
}

NameField ToField(std::string_view name) {
  NameField field{};
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  FillField(field, 0, kBaseChars, base);
  FillField(field, kBaseChars, kExtensionChars, extension);
  return field;
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool IsShortDosName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::size_t base_chars = dot == std::string_view::npos ? name.size() : dot;
  if (base_chars < 1 || base_chars > kBaseChars) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view extension = name.substr(dot + 1);
  return extension.find('.') == std::string_view::npos && extension.size() <= kExtensionChars;
}

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  if (!HasWildcard(pattern)) return EqualsIgnoringAsciiCase(name, pattern);
  if (!IsShortDosName(name)) return false;
  NameField name_field = ToField(name);
  NameField pattern_field = ToField(pattern);
  for (std::size_t i = 0; i < kFieldChars; ++i) {
    if (pattern_field[i] != '?' && pattern_field[i] != name_field[i]) return false;
  }
  return true;
}

bool MatchesAttributeMask(std::uint8_t attributes, std::uint8_t mask) {
  return (attributes & kAttrNeedsMask & ~mask) == 0;
}

std::optional<std::string> DosPathToLinux(std::string_view path, const EnvLookup& getenv) {
  std::string rest(path);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  if (rest.size() < 2 || rest[1] != ':' || !IsAsciiLetter(rest[0])) return rest;

  std::string variable = "VELMORAN_DRIVE_";
  variable += AsciiUpper(rest[0]);
  std::optional<std::string> folder = getenv(variable);
  if (!folder || folder->empty()) return std::nullopt;

  std::string linux_path = *folder;
  while (linux_path.size() > 1 && linux_path.back() == '/') linux_path.pop_back();
  std::string_view after_drive = std::string_view(rest).substr(2);
  if (after_drive.empty()) return linux_path;
  // "C:X" has no current directory per drive here: it names X at the drive's root.
  if (after_drive.front() != '/' && linux_path.back() != '/') linux_path += '/';
  if (after_drive.front() == '/' && linux_path.back() == '/') after_drive.remove_prefix(1);
  linux_path += after_drive;
  return linux_path;
}

}  // namespace platform
