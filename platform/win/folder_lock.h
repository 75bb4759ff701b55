// An exclusive hold on a folder, shared by every process of the machine: a
// second holder is refused at once, not made to wait, so a caller on a
// window's thread never blocks on another program. The hold ends with the
// object, or with its process however that ends.
#pragma once

#include <memory>
#include <string>

namespace platform::win {

class FolderLock {
 public:
  // The hold on `folder`; null when another holds it or the folder cannot
  // be opened (the last error tells which: ERROR_LOCK_VIOLATION, or the
  // error of the open).
  static std::unique_ptr<FolderLock> TryHold(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform::win
