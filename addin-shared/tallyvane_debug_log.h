// The add-ins' trace log: timestamped lines written into a current file in
// the data folder, which is moved aside as the previous file once it grows
// past 300000 bytes, so at most two files exist. The Tallyvane add-in
// writes "WorkLogTrace1.out" and "WorkLogTrace2.out", the e-mail capture
// add-in "MailsnapLog1.out" and "MailsnapLog2.out", each through its own
// instance.
//
// File form: a new file starts with "Tallyvane Version: <version>" and an
// empty line; then come written blocks, each the buffered lines joined by
// CR LF plus one CR LF. A line is: thread id, a space, the present date
// and time in the locale's general date form, ": ", the context tag, a
// space and the text.
//
// The current file stays open for appending for the session, and each
// block goes out in one write, so a line is in the file once Out returns
// (unbuffered mode). Its size is kept here, not asked of the system. A file
// removed meanwhile (with the data folder, say) is noticed at the first
// block of a later second and made again, the folder with it; the path is
// looked at again only when the size passes the limit, which is when a
// file replaced or moved meanwhile is noticed and reopened.
//
// The log never reports its own failures in itself: a block that cannot be
// written is dropped, and that is told once on standard error. Outlook's
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin-shared/log_sink.h"
#include "platform/win/writable_file.h"

class TallyvaneCommonUtils;
namespace platform::fso { class FileSystemObject; }

class TallyvaneDebugLog : public LogSink {
 public:
  // Buffer length in characters used by SetBufferedTrace(true).
  static constexpr int32_t kBufferedFlushLength = 2500;

  TallyvaneDebugLog();
  ~TallyvaneDebugLog() override;

  // Keeps `utils` (which resolves file names in the data folder), the
  // version text and the current and previous file names. `flushlength`
  // 0 writes every line at once; above 0, lines wait until the buffer is
  // longer than that. `owner` names the add-in in what the log tells on
  // standard error. Writes nothing.
  void Initialize(TallyvaneCommonUtils* utils, const std::string& ver, const std::string& nam1,
                  const std::string& nam2, int32_t flushlength = 0, const std::string& owner = "Tallyvane");
  // Adds the session's start line.
  void Start();
  // Adds the stop line, writes the buffer and lets go of the utilities;
  // later lines are dropped.
  void Terminate();
  void Out(const std::string& context, const std::string& text) override;
  void SetBufferedTrace(bool buffer);
  // Writes the buffer as one block (an empty buffer as one empty line) and
  // empties it, also when the write failed.
  void FlushIt();

  std::string mTraceInfo;
  int32_t mFlushLength = 0;

 private:
  void AddTraceLine(const std::string& context, const std::string& text);
  // The present date and time in the locale's general date form.
  const std::string& TimeText();
  // The current file's path; raises after Terminate or without a data
  // folder.
  std::string GetTraceFilePath();
  // Makes sure the current file is open for appending: opened on the first
  // block, reopened when it was removed or replaced, moved aside once past
  // the size limit. False when it cannot be had.
  bool ReadyCurrentFile();
  // Opens the current file for appending, giving a new one its header.
  bool OpenCurrentFile(const std::string& path);
  void RotateCurrentFile(const std::string& path);

  TallyvaneCommonUtils* utils_ = nullptr;
  std::string version_;
  std::string owner_ = "Tallyvane";
  std::string current_name_;
  std::string previous_name_;
  std::string buffer_;
  std::unique_ptr<platform::fso::FileSystemObject> file_system_;
  int64_t second_of_text_ = 0;  // the clock's second whose local time time_of_text_ is
  double time_of_text_ = 0;
  std::string time_text_;
  double removal_looked_at_ = -1;  // the time of the last look for a removed file
  platform::win::WritableFile current_;
  int64_t current_size_ = 0;
};
