// SPDX-License-Identifier: MIT
// Writing files whole: each created through the retrying create and written while staged, and
// only then, together with the others staged, put in place of the old file, so a reader never
// sees half a file.
#include "output/whole_file.h"

#include <optional>
#include <utility>

#include "dosenv/dos.h"
#include "platform/console.h"

namespace output {

void Publication::Stage(dosenv::Dos& dos, const WholeFile& file, std::string_view bytes) {
  if (file.regular_file_only) {
    if (const platform::Result<void> checked = dos.files().CheckRegularTarget(file.path);
        !checked) {
      dosenv::EndRun(file.cannot_create, file.path, checked.error());
    }
  }
  // A second file of a name already staged (two language files of one letter, VELMORAN.E and
  // velmoran.e) replaces the first, as it always did: the first goes in place before the second
  // is created, which the first one's lock on the old file would keep out.
  for (const Staged& staged : staged_) {
    if (staged.file.path == file.path) {
      Publish(dos);
      break;
    }
  }
  platform::Result<dosenv::DosFile> created =
      dosenv::CreateRetrying(dos, file.path, platform::kReadWriteDenyWrite, dosenv::kBulletinRetry);
  if (!created) dosenv::EndRun(file.cannot_create, file.path, created.error());
  if (file.for_the_public) created->MarkForThePublic();
  // Everything the entry needs is allocated before the progress line: once a file is announced,
  // only its write may keep it from being published.
  staged_.reserve(staged_.size() + 1);
  Staged entry{file, std::move(*created), {}};
  entry.folder = entry.handle.Folder();
  dos.console().Write(file.progress);
  dos.console().EndLine();
  // After a failed write the file is let go unfinished, and the old one stays.
  if (platform::Result<void> written = entry.handle.Write(bytes); !written) {
    dosenv::EndRun(file.cannot_write, file.path, std::move(written).error());
  }
  staged_.push_back(std::move(entry));
}

void Publication::Publish(dosenv::Dos& dos) {
  std::size_t failed = staged_.size();  // the first file that cannot be put in place
  std::optional<platform::FileError> error;
  // Set on their way to the disk together, the contents need about one wait, not one each.
  for (std::size_t i = 0; i < failed; ++i) {
    if (platform::Result<void> completed = staged_[i].handle.Complete(); !completed) {
      failed = i;
      error = std::move(completed).error();
    }
  }
  for (std::size_t i = 0; i < failed; ++i) {
    if (platform::Result<void> synced = staged_[i].handle.Sync(); !synced) {
      failed = i;
      error = std::move(synced).error();
    }
  }
  for (std::size_t i = 0; i < failed; ++i) {
    if (platform::Result<void> replaced = staged_[i].handle.Replace(); !replaced) {
      failed = i;
      error = std::move(replaced).error();
    }
  }
  for (std::size_t i = 0; i < failed; ++i) {
    bool synced_before = false;
    for (std::size_t j = 0; j < i && !synced_before; ++j) {
      synced_before = staged_[j].folder == staged_[i].folder;
    }
    if (!synced_before) dos.files().SyncFolder(staged_[i].folder);
  }
  // Only now the replaced files go, and the space they held is given back, beside the run: a
  // file system that discards freed blocks at once takes its time over it.
  if (!error) {
    staged_.clear();
    return;
  }
  // The failed file and those after it go unpublished, their temporary files removed.
  const WholeFile file = std::move(staged_[failed].file);
  staged_.clear();
  dosenv::EndRun(file.cannot_write, file.path, std::move(error));
}

void WriteWholeFile(dosenv::Dos& dos, const WholeFile& file, std::string_view bytes) {
  Publication single;
  single.Stage(dos, file, bytes);
  single.Publish(dos);
}

}  // namespace output
