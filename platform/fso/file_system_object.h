// The scripting file-system object over std::filesystem: paths, folders,
// files with creation dates, text streams.
//
// Failures raise AutomationError with the runtime's usual numbers
// (53 file not found, 58 file already exists, 70 permission denied,
// 76 path not found, 62 input past end of file).
#pragma once

#include <memory>
#include <string>

#include "platform/fso/file.h"
#include "platform/fso/folder.h"
#include "platform/fso/text_stream.h"

namespace platform::fso {

// OpenTextFile modes.
inline constexpr int ForReading = 1;
inline constexpr int ForWriting = 2;
inline constexpr int ForAppending = 8;

// OpenTextFile formats: the system encoding (UTF-8 here); UTF-16 files are
// not offered.
inline constexpr int TristateUseDefault = -2;
inline constexpr int TristateFalse = 0;

// GetSpecialFolder: only the temporary folder exists on this platform.
inline constexpr int TemporaryFolder = 2;

class FileSystemObject {
 public:
  // `folder` and `name` joined by exactly one platform separator.
  std::string BuildPath(const std::string& folder, const std::string& name) const;

  // A file name for a temporary file that no one can guess ("rad...tmp");
  // CreateTextFile(path, false) then makes it, exclusively.
  std::string GetTempName() const;

  // TemporaryFolder: the user's private temporary folder.
  std::shared_ptr<Folder> GetSpecialFolder(int which) const;

  bool FolderExists(const std::string& path) const;
  std::shared_ptr<Folder> CreateFolder(const std::string& path) const;  // raises when it exists
  std::shared_ptr<Folder> GetFolder(const std::string& path) const;     // raises when missing

  bool FileExists(const std::string& path) const;
  std::shared_ptr<File> GetFile(const std::string& path) const;  // raises when missing
  void DeleteFile(const std::string& path, bool force = false) const;
  // Never replaces an existing destination.
  void MoveFile(const std::string& source, const std::string& destination) const;
  void CopyFile(const std::string& source, const std::string& destination,
                bool overwrite = true) const;

  // ForReading raises for a missing file; ForWriting replaces the content;
  // ForAppending writes at the end, one system write per Write. Writing
  // and appending go only to a regular file of the user's: a link at the
  // path (even a dangling one), a FIFO, a device, a folder or another
  // user's file raises permission denied naming the path (without
  // blocking, and without touching what is there). `create` makes a
  // missing file, readable by its owner only; else a missing file raises.
  std::shared_ptr<TextStream> OpenTextFile(const std::string& path, int mode = ForReading,
                                           bool create = false,
                                           int format = TristateFalse) const;
  // For reading a file another user must not steer: as ForReading, and
  // only a file of the user's; another user's file raises permission
  // denied naming the path and the reason.
  std::shared_ptr<TextStream> OpenOwnTextFile(const std::string& path) const;
  // A new file for writing, readable by its owner only, under the same
  // rules as OpenTextFile. With `overwrite` false the file must not exist
  // yet (an exclusive create), which is how a temporary file is made.
  std::shared_ptr<TextStream> CreateTextFile(const std::string& path, bool overwrite = true) const;
};

}  // namespace platform::fso
