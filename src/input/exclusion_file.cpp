// SPDX-License-Identifier: MIT
// Reading the exclusion file.
#include "input/exclusion_file.h"

#include <optional>
#include <string>
#include <utility>

#include "dosenv/dos.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "dosenv/text_reader.h"
#include "platform/console.h"
#include "platform/files.h"
#include "textutil/cp865.h"

namespace input {
namespace {

[[noreturn]] void StopReading(std::string_view name, const platform::FileError& error,
                              dosenv::StopKind kind = dosenv::StopKind::kExclusionFileUnreadable) {
  dosenv::EndRun(kind, std::string(name), error);
}

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A line as a name in code page 865, or nullopt for a UTF-8 line that no code-page name can
// equal.
std::optional<std::string> AsCp865Name(std::string_view line, ExclusionFileReading& reading,
                                       std::size_t number) {
  // A line cut at its capacity may have lost the end of its last character.
  const std::string_view whole =
      line.size() == kExclusionLineCapacity ? textutil::WithoutCutUtf8Sequence(line) : line;
  if (!textutil::IsUtf8BeyondAscii(whole)) return std::string(line);
  textutil::Cp865Text converted = *textutil::Utf8ToCp865(whole);
  if (converted.unshown == 0) return std::move(converted.bytes);
  reading.unusable_lines.push_back({number, std::move(converted.bytes)});
  return std::nullopt;
}

// Every line of an open file of names, to its end: the exclusion file's rules, which the
// web's file of private names shares.
void ReadNameLines(dosenv::DosFile& file, std::string_view name, dosenv::StopKind stop,
                   ExclusionFileReading& reading,
                   const std::function<void(std::string_view line)>& add_line) {
  dosenv::TextReader reader(file, dosenv::LineEnds::kDosOrLinux);
  // The mark goes before the first line is read, so that the line is cut as every other is.
  reader.SkipMark(kUtf8ByteOrderMark);
  std::size_t number = 0;
  // The end test follows the read, so an empty file still gives one (empty) line.
  do {
    const std::string line = reader.ReadLine(kExclusionLineCapacity);
    ++number;
    if (const std::optional<std::string> cp865 = AsCp865Name(line, reading, number)) {
      add_line(*cp865);
    }
  } while (!reader.Eof());
  file.Release();
  if (reader.Failed()) StopReading(name, reader.error(), stop);
}

void WriteUnusableLines(platform::Console& console, std::string_view file,
                        const ExclusionFileReading& reading) {
  for (const UnusableExclusionLine& line : reading.unusable_lines) {
    console.Write(std::string(file) + " line " + std::to_string(line.number) + ": " + line.shown +
                  " cannot be a user name");
    console.EndLine();
  }
}

}  // namespace

ExclusionFileReading ReadExclusionFile(dosenv::Dos& dos, std::optional<std::string_view> parameter4,
                                       const std::function<void(std::string_view line)>& add_line) {
  ExclusionFileReading reading;
  std::string_view chosen = kDefaultExclusionFile;
  bool named = false;  // parameter 4 was found and is the file to read
  if (parameter4) {
    const platform::Result<bool> found = dosenv::LookUpFile(dos.files(), *parameter4);
    // A search refused with "access denied" counts as finding the file, as DOS counts it; one
    // that failed otherwise cannot tell whether the file is there, unless nothing can be.
    const bool exists = found ? *found : found.error().code == platform::DosError::kAccessDenied;
    if (!found && !exists && !found.error().IsNotFound()) {
      StopReading(*parameter4, found.error());
    }
    if (exists) {
      chosen = *parameter4;
      named = true;
    } else {
      reading.parameter4_missing = true;
    }
  }

  platform::Result<dosenv::DosFile> file = dosenv::OpenRetrying(
      dos, std::string(chosen), platform::kReadDenyNone, dosenv::kExclusionFileRetry);
  if (!file) {
    // Only VELMORAN.EXC may be absent; a parameter 4 that was found and then cannot be opened
    // (a wildcard, or a file removed meanwhile) is a failure like any other.
    if (named || !file.error().IsNotFound()) StopReading(chosen, file.error());
    // A name that is there and still opens as "not found" is a link to nothing: the SysOp meant
    // a file, and it cannot be read. A search that failed cannot tell either way.
    const platform::Result<bool> there = dosenv::LookUpFile(dos.files(), chosen);
    if (there && *there) StopReading(chosen, file.error());
    if (!there && !there.error().IsNotFound()) StopReading(chosen, there.error());
    reading.default_missing = true;
    return reading;
  }
  ReadNameLines(*file, chosen, dosenv::StopKind::kExclusionFileUnreadable, reading, add_line);
  return reading;
}

ExclusionFileReading ReadPrivateNames(dosenv::Dos& dos, std::string_view path,
                                      const std::function<void(std::string_view line)>& add_line) {
  constexpr dosenv::StopKind kStop = dosenv::StopKind::kPrivateNamesUnreadable;
  ExclusionFileReading reading;
  platform::Result<dosenv::DosFile> file = dosenv::OpenRetrying(
      dos, std::string(path), platform::kReadDenyNone, dosenv::kExclusionFileRetry);
  // Missing is no exception: a caller who asked to be left off must never be shown by a slip.
  if (!file) StopReading(path, file.error(), kStop);
  ReadNameLines(*file, path, kStop, reading, add_line);
  return reading;
}

void WritePrivateNamesNotes(platform::Console& console, const ExclusionFileReading& reading) {
  WriteUnusableLines(console, "Private names file", reading);
  if (!reading.unusable_lines.empty()) console.EndLine();
}

void WriteExclusionFileNotes(platform::Console& console, std::optional<std::string_view> parameter4,
                             const ExclusionFileReading& reading) {
  const bool parameter4_note = parameter4 && reading.parameter4_missing;
  if (parameter4_note) {
    console.Write("Exclusion file " + std::string(*parameter4) +
                  (reading.default_missing ? " not found: nobody is excluded"
                                           : " not found: using VELMORAN.EXC"));
    console.EndLine();
  }
  WriteUnusableLines(console, "Exclusion file", reading);
  if (parameter4_note || !reading.unusable_lines.empty()) console.EndLine();
}

}  // namespace input
