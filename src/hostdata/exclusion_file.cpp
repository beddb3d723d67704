// Reading the exclusion file.
#include "hostdata/exclusion_file.h"

#include <string>

#include "dosenv/dos.h"
#include "dosenv/shared_open.h"
#include "dosenv/text_reader.h"
#include "platform/files.h"

namespace hostdata {

void ReadExclusionFile(dosenv::Dos& dos, std::optional<std::string_view> parameter4,
                       const std::function<void(std::string_view line)>& add_line) {
  const std::string_view chosen = parameter4 && dosenv::FileExists(dos.files(), *parameter4)
                                      ? *parameter4
                                      : kDefaultExclusionFile;
  dosenv::DosFile file{std::string(chosen)};
  if (!dosenv::OpenTextRetrying(dos, file, platform::kOpenReadDenyNone,
                                dosenv::kExclusionFileRetry)) {
    return;
  }
  dosenv::TextReader reader(file);
  // The end test follows the read, so an empty file still gives one (empty) line.
  do {
    add_line(reader.ReadLine(kExclusionLineCapacity));
  } while (!reader.Eof());
  file.Close();
}

}  // namespace hostdata
