#include "addin-shared/tallyvane_common_utils.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "platform/fso/file_system_object.h"
#include "platform/win/system_root.h"

TallyvaneCommonUtils::TallyvaneCommonUtils() = default;
TallyvaneCommonUtils::~TallyvaneCommonUtils() = default;

// The folder word is not kept: the data folder's name is the platform's to
// decide, one rule for every deliverable, and both add-ins pass that same
// word, "Tallyvane".
void TallyvaneCommonUtils::Initialize(LogSink* applog, const std::string& /*fnam*/,
                                      const std::string& version) {
  file_system_ = std::make_unique<platform::fso::FileSystemObject>();
  mTraceInfo = "TallyvaneCommonUtils";
  log_ = applog;
  version_ = version;
}

void TallyvaneCommonUtils::Terminate() {
  GuardedSteps steps(log_, mTraceInfo, "Term error ");
  steps.Trace("terminate common utils");
  log_ = nullptr;
  file_system_.reset();
}

std::shared_ptr<platform::fso::TextStream> TallyvaneCommonUtils::OpenDataFile(
    const std::string& filename, bool createIt, int mode) {
  GuardedSteps steps(log_, mTraceInfo, "OpenDataFile error ", " ", label_);
  std::shared_ptr<platform::fso::TextStream> stream;
  std::string path = GetDataFilePath(filename);
  steps.Run("OpenTextFile", [&] {
    if (!file_system_) throw step_error::ObjectNotSet();
    stream = file_system_->OpenTextFile(path, mode, createIt, platform::fso::TristateFalse);
  });
  return stream;
}

std::shared_ptr<platform::fso::Folder> TallyvaneCommonUtils::GetDataFolder() {
  std::string path = GetDataFolderName();
  if (path.empty() || !file_system_) return nullptr;
  try {
    return file_system_->GetFolder(path);
  } catch (...) {
    return nullptr;  // the folder operations fail silently
  }
}

std::string TallyvaneCommonUtils::GetDataFolderName() {
  // The one platform function decides the folder for every deliverable and
  // refuses a planted link or another user's folder. It is asked at every
  // call, never kept: a folder removed while Outlook runs is made again,
  // owner-only, at the next write instead of failing every write after it.
  return platform::win::DataFolder();
}

std::string TallyvaneCommonUtils::GetDataFilePath(const std::string& filename) {
  std::string folder = GetDataFolderName();
  if (folder.empty()) return std::string();
  return platform::win::JoinPath(folder, filename);
}
