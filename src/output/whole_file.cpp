// Writing a file whole: created through the retrying create, written whole, and only then put in
// place of the old file, so a reader never sees half a file.
#include "output/whole_file.h"

#include "dosenv/dos.h"
#include "dosenv/shared_open.h"
#include "platform/console.h"

namespace output {

void WriteWholeFile(dosenv::Dos& dos, const WholeFile& file, std::string_view bytes) {
  if (file.regular_file_only) {
    const platform::FileError not_a_file = dos.files().CheckRegularTarget(file.path);
    if (not_a_file.failed()) dosenv::EndRun(file.cannot_create, file.path, not_a_file);
  }
  dosenv::DosFile created{file.path};
  if (!dosenv::CreateTextRetrying(dos, created, platform::kOpenReadWriteDenyWrite,
                                  dosenv::kBulletinRetry)) {
    dosenv::EndRun(file.cannot_create, file.path, created.error());
  }
  dos.console().Write(file.progress);
  dos.console().EndLine();
  const bool written = created.Write(bytes);
  // Close puts the new file in place; after a failed write it must not.
  if (!(written && created.Close())) {
    dosenv::EndRun(file.cannot_write, file.path, created.error());
  }
}

}  // namespace output
