// Reading the exclusion file.
#include "hostdata/exclusion_file.h"

#include <string>

#include "dosenv/cause_line.h"
#include "dosenv/dos.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "dosenv/text_reader.h"
#include "platform/console.h"
#include "platform/files.h"

namespace hostdata {
namespace {

[[noreturn]] void StopReading(dosenv::Dos& dos, std::string_view name,
                              const platform::FileError& error) {
  dosenv::WriteFramedWithCause(dos.console(), "Error reading exclusion file: " + std::string(name),
                               error);
  dosenv::EndRun(dosenv::kExitFailure);
}

}  // namespace

ExclusionFileChoice ReadExclusionFile(dosenv::Dos& dos, std::optional<std::string_view> parameter4,
                                      const std::function<void(std::string_view line)>& add_line) {
  ExclusionFileChoice choice;
  std::string_view chosen = kDefaultExclusionFile;
  bool named = false;  // parameter 4 was found and is the file to read
  if (parameter4) {
    const platform::Result<bool> found = dosenv::LookUpFile(dos.files(), *parameter4);
    // A search refused with "access denied" counts as finding the file, as DOS counts it; one
    // that failed otherwise cannot tell whether the file is there, unless nothing can be.
    const bool exists = found ? *found : found.error().code == platform::DosError::kAccessDenied;
    if (!found && !exists && !found.error().IsNotFound()) {
      StopReading(dos, *parameter4, found.error());
    }
    if (exists) {
      chosen = *parameter4;
      named = true;
    } else {
      choice.parameter4_missing = true;
    }
  }

  platform::Result<dosenv::DosFile> file = dosenv::OpenRetrying(
      dos, std::string(chosen), platform::kReadDenyNone, dosenv::kExclusionFileRetry);
  if (!file) {
    // Only VELMORAN.EXC may be absent; a parameter 4 that was found and then cannot be opened
    // (a wildcard, or a file removed meanwhile) is a failure like any other.
    if (named || !file.error().IsNotFound()) StopReading(dos, chosen, file.error());
    choice.default_missing = true;
    return choice;
  }
  dosenv::TextReader reader(*file);
  // The end test follows the read, so an empty file still gives one (empty) line.
  do {
    add_line(reader.ReadLine(kExclusionLineCapacity));
  } while (!reader.Eof());
  if (reader.Failed()) {
    const platform::FileError error = reader.error();
    file->Release();
    StopReading(dos, chosen, error);
  }
  file->Release();
  return choice;
}

void WriteExclusionFileNote(platform::Console& console, std::optional<std::string_view> parameter4,
                            const ExclusionFileChoice& choice) {
  if (!parameter4 || !choice.parameter4_missing) return;
  console.Write("Exclusion file " + std::string(*parameter4) +
                (choice.default_missing ? " not found: nobody is excluded"
                                        : " not found: using VELMORAN.EXC"));
  console.EndLine();
  console.EndLine();
}

}  // namespace hostdata
