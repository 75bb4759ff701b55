#include "addin-shared/tallyvane_debug_log.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "common/log_text.h"
#include "platform/fso/file_system_object.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/win/tell_once.h"

namespace {

constexpr int64_t kRotateAboveBytes = 300000;
constexpr char kCrLf[] = "\r\n";
// Names this log's source in each session's start line.
constexpr char kSourceIdentification[] = "tallyvane_debug_log.cc (add-in trace log)";

}  // namespace

TallyvaneDebugLog::TallyvaneDebugLog() = default;
TallyvaneDebugLog::~TallyvaneDebugLog() = default;

void TallyvaneDebugLog::Initialize(TallyvaneCommonUtils* utils, const std::string& ver,
                                   const std::string& nam1, const std::string& nam2,
                                   int32_t flushlength, const std::string& owner) {
  mTraceInfo = "TLDebugLog";
  utils_ = utils;
  version_ = ver;
  owner_ = owner;
  current_name_ = nam1;
  previous_name_ = nam2;
  mFlushLength = flushlength;
}

void TallyvaneDebugLog::Start() {
  AddTraceLine(mTraceInfo, std::string("TRACE SESSION START ") + kSourceIdentification);
}

void TallyvaneDebugLog::Terminate() {
  AddTraceLine(mTraceInfo, "TRACE SESSION STOP");
  FlushIt();
  current_.Close();
  file_system_.reset();
  utils_ = nullptr;
}

void TallyvaneDebugLog::Out(const std::string& context, const std::string& text) {
  AddTraceLine(context, text);
}

void TallyvaneDebugLog::SetBufferedTrace(bool buffer) {
  mFlushLength = buffer ? kBufferedFlushLength : 0;
}

void TallyvaneDebugLog::AddTraceLine(const std::string& context, const std::string& text) {
  if (!buffer_.empty()) buffer_ += kCrLf;
  buffer_ += std::to_string(CurrentThreadId());
  buffer_ += ' ';
  buffer_ += TimeText();
  buffer_ += ": ";
  log_text::AppendEscaped(buffer_, context);
  buffer_ += ' ';
  log_text::AppendEscaped(buffer_, text);
  // A buffer of exactly the flush length still waits for the next line.
  if (mFlushLength == 0 || static_cast<int64_t>(buffer_.size()) > mFlushLength) FlushIt();
}

const std::string& TallyvaneDebugLog::TimeText() {
  // The text changes once a second at most, and most lines of an event
  // fall within one: the clock is read for each line, the local time worked
  // out and written once a second.
  const int64_t second = platform::locale::NowSecond();
  if (second != second_of_text_ || time_text_.empty()) {
    const platform::locale::Date now = platform::locale::LocalTimeOf(second);
    if (now != time_of_text_ || time_text_.empty()) {
      time_text_ = platform::locale::FormatDate(now, platform::locale::DateForm::kGeneralDate);
      time_of_text_ = now;
    }
    second_of_text_ = second;
  }
  return time_text_;
}

void TallyvaneDebugLog::FlushIt() {
  buffer_ += kCrLf;
  try {
    if (ReadyCurrentFile()) {
      // The size is counted here; a write the system cut short is
      // measured instead, and told on standard error, since the log cannot
      // tell it of itself (a full disk, say).
      if (current_.WriteOnce(buffer_)) {
        current_size_ += static_cast<int64_t>(buffer_.size());
      } else {
        platform::win::TellOnce(owner_ + ": the debug log cannot be written: " + current_.Path() + ": " +
                                std::strerror(errno));
        current_size_ = current_.Size();
      }
    }
  } catch (...) {
    // The log reports nothing about itself; the block is dropped below.
  }
  buffer_.clear();
}

std::string TallyvaneDebugLog::GetTraceFilePath() {
  if (utils_ == nullptr) throw std::logic_error("the log has no data folder after Terminate");
  return utils_->GetDataFilePath(current_name_);
}

bool TallyvaneDebugLog::ReadyCurrentFile() {
  // A file removed meanwhile, with the data folder say, is made again, the
  // folder with it, instead of taking the rest of the session's lines.
  // Looked at once a second of the lines' time: most lines of an event
  // fall within one, and the look is a system call.
  if (current_.IsOpen() && time_of_text_ != removal_looked_at_) {
    removal_looked_at_ = time_of_text_;
    if (current_.Removed()) current_.Close();
  }
  if (current_.IsOpen() && current_size_ <= kRotateAboveBytes) return true;
  const std::string path = GetTraceFilePath();
  // Removed or replaced since it was opened: the path is what counts.
  if (current_.IsOpen() && !current_.StillAtPath()) current_.Close();
  if (!current_.IsOpen() && !OpenCurrentFile(path)) return false;
  if (current_size_ > kRotateAboveBytes) RotateCurrentFile(path);
  return current_.IsOpen();
}

bool TallyvaneDebugLog::OpenCurrentFile(const std::string& path) {
  namespace win = platform::win;
  std::string why;
  if (current_.Open(path, win::WriteStart::kCreateNew, win::NewFileMode::kOwnerOnly, &why)) {
    const std::string header = "Tallyvane Version: " + version_ + kCrLf + kCrLf;
    current_size_ = current_.WriteOnce(header) ? static_cast<int64_t>(header.size()) : current_.Size();
    return true;
  }
  // A file that is there is appended to, never replaced; a link or
  // anything but a regular file of the user's is refused.
  if (errno != EEXIST || !current_.Open(path, win::WriteStart::kAppend, win::NewFileMode::kOwnerOnly, &why)) {
    // Told on standard error, since the log cannot tell it of itself; a
    // refused data folder leaves no path and was told already.
    if (!path.empty()) win::TellOnce(owner_ + ": the debug log cannot be written: " + why);
    return false;
  }
  current_size_ = current_.Size();
  return true;
}

void TallyvaneDebugLog::RotateCurrentFile(const std::string& path) {
  if (!file_system_) file_system_ = std::make_unique<platform::fso::FileSystemObject>();
  // Each rotation step may fail on its own; the block then goes to the
  // file that is open.
  std::string previous = utils_->GetDataFilePath(previous_name_);
  try {
    if (file_system_->FileExists(previous)) file_system_->DeleteFile(previous);
  } catch (...) {
  }
  try {
    file_system_->MoveFile(path, previous);
  } catch (...) {
    // A current file that could not be moved aside is appended to, never
    // replaced, so no lines are lost.
    return;
  }
  current_.Close();
  OpenCurrentFile(path);
}
