#include "addin-shared/tallyvane_debug_log.h"

#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "platform/fso/file_system_object.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"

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
                                   int32_t flushlength) {
  mTraceInfo = "TLDebugLog";
  utils_ = utils;
  version_ = ver;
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
  std::string line = std::to_string(CurrentThreadId()) + " " +
                     platform::locale::FormatDate(platform::locale::Now(),
                                                  platform::locale::DateForm::kGeneralDate) +
                     ": " + context + " " + text;
  buffer_ = buffer_.empty() ? line : buffer_ + kCrLf + line;
  // A buffer of exactly the flush length still waits for the next line.
  if (mFlushLength == 0 || static_cast<int64_t>(buffer_.size()) > mFlushLength) FlushIt();
}

void TallyvaneDebugLog::FlushIt() {
  try {
    std::string path = GetTraceFilePath();
    auto stream = file_system_->OpenTextFile(path, platform::fso::ForAppending, true);
    stream->Write(buffer_ + kCrLf);
    stream->Close();
  } catch (...) {
    // The log reports nothing about itself; the block is dropped below.
  }
  buffer_.clear();
}

std::string TallyvaneDebugLog::GetTraceFilePath() {
  if (utils_ == nullptr) throw std::logic_error("the log has no data folder after Terminate");
  if (!file_system_) file_system_ = std::make_unique<platform::fso::FileSystemObject>();
  std::string path = utils_->GetDataFilePath(current_name_);
  if (!file_system_->FileExists(path)) {
    CreateWithHeader(path);
    return path;
  }
  if (file_system_->GetFile(path)->Size() > kRotateAboveBytes) {
    // Each rotation step may fail on its own; the block then goes to
    // whatever file the path names.
    std::string previous = utils_->GetDataFilePath(previous_name_);
    try {
      if (file_system_->FileExists(previous)) file_system_->DeleteFile(previous);
    } catch (...) {
    }
    try {
      file_system_->MoveFile(path, previous);
      CreateWithHeader(path);
    } catch (...) {
      // A current file that could not be moved aside is appended to, never
      // replaced, so no lines are lost.
    }
  }
  return path;
}

void TallyvaneDebugLog::CreateWithHeader(const std::string& path) {
  auto stream = file_system_->CreateTextFile(path, true);
  stream->Write("Tallyvane Version: " + version_ + kCrLf + kCrLf);
  stream->Close();
}
