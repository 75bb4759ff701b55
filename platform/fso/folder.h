// A folder and its files. Files() is a snapshot of the regular files in
// the folder (not sub-folders, not symbolic links), ordered by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/fso/file.h"

namespace platform::fso {

class FolderFiles {
 public:
  explicit FolderFiles(std::vector<std::shared_ptr<File>> files) : files_(std::move(files)) {}

  size_t Count() const { return files_.size(); }
  // The file of that name; raises when the folder held none.
  std::shared_ptr<File> Item(const std::string& name) const;

  auto begin() const { return files_.begin(); }
  auto end() const { return files_.end(); }

 private:
  std::vector<std::shared_ptr<File>> files_;
};

class Folder {
 public:
  explicit Folder(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  std::string Name() const;
  // Raises when the folder no longer exists.
  FolderFiles Files() const;
  // When a file last came into, left or was renamed in the folder.
  double DateLastModified() const;

 private:
  std::string path_;
};

}  // namespace platform::fso
