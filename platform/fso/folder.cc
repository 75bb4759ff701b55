/*
 * Implements Folder and its file collection. Files lists the regular files directly inside the
 * folder, sorted by name, and Item finds one of them by exact name with a linear scan, raising
 * file-not-found when none matches.
 */
#include "platform/fso/folder.h"

#include "platform/fso/file_times.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/fso/fso_error.h"
#include "platform/office/automation_error.h"

namespace platform::fso {

namespace fs = std::filesystem;

std::shared_ptr<File> FolderFiles::Item(const std::string& name) const {
  for (const auto& file : files_) {
    if (file->Name() == name) return file;
  }
  Raise(office::kErrFileNotFound, "File not found", name);
}

std::string Folder::Name() const {
  auto p = fs::path(path_);
  // A path with a trailing separator has an empty filename, so "/tmp/x/" falls back to its parent
  // "/tmp/x" and gives "x".
  return (p.has_filename() ? p : p.parent_path()).filename().string();
}

double Folder::DateLastModified() const { return DateLastModifiedOf(path_); }

FolderFiles Folder::Files() const {
  std::error_code ec;
  fs::directory_iterator it(path_, ec);
  if (ec) RaiseFromErrno(ec.value(), "Listing a folder", path_);
  std::vector<std::shared_ptr<File>> files;
  // increment(ec) ends the loop at the end or on an error, and that error is raised after the
  // loop.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // Symbolic links are left out: a clean-up that deletes by age must not
    // act on what a link points to.
    if (it->symlink_status(ec).type() == fs::file_type::regular) {
      files.push_back(std::make_shared<File>(it->path().string()));
    }
  }
  if (ec) RaiseFromErrno(ec.value(), "Listing a folder", path_);
  // Sorting by name makes the order independent of the order in which the directory returns its
  // entries.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a->Name() < b->Name(); });
  return FolderFiles(std::move(files));
}

}  // namespace platform::fso
