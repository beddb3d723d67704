// SPDX-License-Identifier: MIT
// Writing a file whole: created through the retrying create, written whole, and only then put in
// place of the old file, so a reader never sees half a file.
#include "output/whole_file.h"

#include "dosenv/dos.h"
#include "dosenv/shared_open.h"
#include "platform/console.h"

namespace output {

void WriteWholeFile(dosenv::Dos& dos, const WholeFile& file, std::string_view bytes) {
  if (file.regular_file_only) {
    if (const platform::Result<void> checked = dos.files().CheckRegularTarget(file.path);
        !checked) {
      dosenv::EndRun(file.cannot_create, file.path, checked.error());
    }
  }
  platform::Result<dosenv::DosFile> created =
      dosenv::CreateRetrying(dos, file.path, platform::kReadWriteDenyWrite, dosenv::kBulletinRetry);
  if (!created) dosenv::EndRun(file.cannot_create, file.path, created.error());
  dos.console().Write(file.progress);
  dos.console().EndLine();
  // Close puts the new file in place; after a failed write it must not.
  platform::Result<void> completed = created->Write(bytes);
  if (completed) completed = created->Close();
  if (!completed) dosenv::EndRun(file.cannot_write, file.path, completed.error());
}

}  // namespace output
