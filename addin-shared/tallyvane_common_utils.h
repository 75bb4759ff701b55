// What both add-ins share: the data folder ("Tallyvane" under the user's
// temporary folder, where the tracker's files, the import bookkeeping,
// report files and the debug logs live), paths and text streams of files
// in it, and the test whether Outlook's e-mail security guard is to be
// expected, with the mark that records that it was met.
//
// Failures are logged under mTraceInfo and go no further: the folder and
// path operations return empty results, OpenDataFile returns null.
// Outlook's thread only.
#pragma once

#include <memory>
#include <string>

#include "addin-shared/log_sink.h"

namespace platform::fso {
class FileSystemObject;
class Folder;
class TextStream;
}  // namespace platform::fso

class TallyvaneCommonUtils {
 public:
  TallyvaneCommonUtils();
  ~TallyvaneCommonUtils();

  // Keeps the log and Outlook's version text. The folder word names the
  // data folder, which the platform's one data-folder function gives.
  void Initialize(LogSink* applog, const std::string& fnam, const std::string& version);
  void Terminate();

  // Opens `filename` in the data folder as text in `mode` (the file
  // objects' ForReading, ForWriting or ForAppending), creating it when
  // `createIt`; null (logged) when it cannot be opened.
  std::shared_ptr<platform::fso::TextStream> OpenDataFile(const std::string& filename,
                                                          bool createIt, int mode);
  // The data folder's folder object; null when it cannot be had.
  std::shared_ptr<platform::fso::Folder> GetDataFolder();
  // The data folder's path, made when missing (also when it was removed
  // since the last call); "" when the folder is refused (a link, not a
  // folder, another user's).
  std::string GetDataFolderName();
  // `filename` in the data folder; "" when the folder cannot be had.
  std::string GetDataFilePath(const std::string& filename);

  // Whether Outlook refuses mail and recipient calls from code without a
  // prompt: by the installation value "Outlook Security Popups", else by
  // Outlook's version (2002 and earlier), else by the administrator
  // security policy.
  bool EmailObjectGuardInPlace();
  // Records in the installation value that the guard was met, so the next
  // start answers True at once. A refused write is logged.
  void MarkEmailObjectGuardInPlace();

  std::string mTraceInfo;

 private:
  LogSink* log_ = nullptr;
  std::string version_;
  std::unique_ptr<platform::fso::FileSystemObject> file_system_;
  std::string label_;
};
