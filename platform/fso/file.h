// One file, as the file objects give it: a path plus live queries. A member
// read after the file has gone raises "File not found".
#pragma once

#include <cstdint>
#include <string>

namespace platform::fso {

class File {
 public:
  explicit File(std::string path);

  std::string Name() const;
  const std::string& Path() const { return path_; }
  int64_t Size() const;
  double DateCreated() const;
  double DateLastModified() const;

  // A read-only file is deleted only with `force`.
  void Delete(bool force = false);
  void Copy(const std::string& destination, bool overwrite = true) const;
  // Never replaces an existing file; the object follows the file.
  void Move(const std::string& destination);

 private:
  std::string path_;
};

}  // namespace platform::fso
