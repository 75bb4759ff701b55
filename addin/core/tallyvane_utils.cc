// TallyvaneUtils: set-up, installation files, a problem report's
// attachments, the old-file clean-up and fields of slot elements.
#include "addin/core/tallyvane_utils.h"

#include <iterator>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "platform/fso/file_system_object.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/outlook/attachments.h"
#include "platform/outlook/mail_item.h"
#include "platform/win/system_root.h"
#include "platform/xml/dom_node.h"

namespace {

// The diagnostics a problem report carries, in attachment order: the
// tracker's trace files, the e-mail capture add-in's log, this add-in's
// log; the day's granule and slot files follow.
constexpr const char* kDiagnosticFiles[] = {
    "trace1", "trace2", "MailsnapLog1.out", "MailsnapLog2.out", "WorkLogTrace1.out",
    "WorkLogTrace2.out",
};

}  // namespace

TallyvaneUtils::TallyvaneUtils() = default;
TallyvaneUtils::~TallyvaneUtils() = default;

// Must run first: every operation reads the log, hub or file-system object set here, and "TLUtils"
// prefixes their log lines.
void TallyvaneUtils::Initialize(LogSink* applog, UtilsHub* main) {
  mTraceInfo = "TLUtils";
  file_system_ = std::make_unique<platform::fso::FileSystemObject>();
  log_ = applog;
  main_ = main;
}

// The log and hub are only dropped, not owned; the file-system object is destroyed here.
void TallyvaneUtils::Terminate() {
  main_ = nullptr;
  log_ = nullptr;
  file_system_.reset();
}

std::string TallyvaneUtils::GetTextValue(const platform::xml::DOMNode& objXMLIn,
                                         const std::string& attrib) {
  GuardedSteps steps(log_, mTraceInfo, "GetTextValue error ", " ", label_);
  std::string text;
  // A missing node gives the string table's unknown text, which callers cannot tell from a node
  // holding that text; a failed step returns an empty text.
  steps.Run("SelectSingleNode " + attrib, [&] {
    auto node = objXMLIn.selectSingleNode(attrib);
    text = node ? node->text() : Required(Required(main_).Strings()).mUnknownString;
  });
  return text;
}

std::string TallyvaneUtils::GetInstallFolderName() {
  GuardedSteps steps(log_, mTraceInfo, "GetInstallFolderName error ", " ", label_);
  std::string folder;
  // An empty key makes GetRegistryValue use the product key; a failed step leaves the folder
  // empty.
  steps.Run([&] {
    // Query access only: an ordinary user may not open the installation's
    // key for writing.
    folder = RegistryDataText(GetRegistryValue(Required(Required(main_).Strings()).mRegistryValueInstall,
                                               "", HKEY_LOCAL_MACHINE, kRegistryAccessQuery));
    steps.Trace("Install folder: " + folder);
  });
  return folder;
}

std::string TallyvaneUtils::GetPathToInstallFile(const std::string& filename) {
  GuardedSteps steps(log_, mTraceInfo, "GetPathToInstallFile error ", " ", label_);
  std::string path;
  steps.Run([&] { path = platform::win::JoinPath(GetInstallFolderName(), filename); });
  return path;
}

std::string TallyvaneUtils::GetPathToUserGuideFile(const std::string& filename) {
  GuardedSteps steps(log_, mTraceInfo, "GetPathToUserGuideFile error ", " ", label_);
  std::string path;
  steps.Run([&] {
    path = platform::win::JoinPath(platform::win::JoinPath(GetInstallFolderName(), "userguide"),
                                   filename);
  });
  return path;
}

void TallyvaneUtils::AttachDiagsFiles(platform::outlook::MailItem& item, Date day, bool /*All*/) {
  GuardedSteps steps(log_, mTraceInfo, "Attachdiagsfiles error ", " ", label_);
  std::string day_text;
  // Eight digits: year, month, day. If formatting fails, the day files are looked for with no date
  // in their names.
  steps.Run("attach files", [&] { day_text = platform::locale::FormatDate(day, "yyyymmdd"); });
  std::string folder;
  steps.Run("GDF", [&] {
    auto data_folder = Required(Required(main_).CommonUtils()).GetDataFolder();
    // Raised so the step logs it; the folder then stays empty and nothing is attached.
    if (!data_folder) throw step_error::PathNotFound();
    folder = data_folder->Path();
  });
  if (folder.empty()) return;
  // The fixed diagnostics come first, then the day's granule and slot files, which gives the
  // attachment order; each name is its own step, so one failure does not stop the rest.
  std::vector<std::string> names(std::begin(kDiagnosticFiles), std::end(kDiagnosticFiles));
  names.push_back("tracker_granules" + day_text + ".out");
  names.push_back("tracker_slots" + day_text + ".out");
  steps.SetLabel("get files");
  for (const std::string& name : names) {
    steps.Run([&] {
      std::string path = platform::win::JoinPath(folder, name);
      if (Required(file_system_.get()).FileExists(path)) item.Attachments()->Add(path);
    });
  }
}

void TallyvaneUtils::CleanUpOldFiles() {
  GuardedSteps steps(log_, mTraceInfo, "Attachdiagsfiles error ", " ", label_);
  platform::locale::Date cutoff = 0;
  // Without a cutoff nothing can be judged old, so nothing is deleted.
  bool have_cutoff = steps.Run([&] {
    cutoff = platform::locale::AddDays(platform::locale::Now(),
                                       -Required(Required(main_).Config()).mSavedDataDays);
  });
  if (!have_cutoff) return;
  steps.SetLabel("Iterate");
  std::shared_ptr<platform::fso::Folder> folder;
  steps.Run([&] { folder = Required(Required(main_).CommonUtils()).GetDataFolder(); });
  if (!folder) return;
  const platform::locale::Date today = platform::locale::DatePart(platform::locale::Now());
  double folder_time = 0;
  // Listing is skipped only when neither the day nor the folder's modification time has changed;
  // cleaned_day_ starts at -1, so the first call lists, as does a call whose time read fails.
  if (steps.Attempt([&] { folder_time = folder->DateLastModified(); }) && today == cleaned_day_ &&
      folder_time == cleaned_folder_time_) {
    return;
  }
  bool complete = true;
  std::vector<std::shared_ptr<platform::fso::File>> files;
  // Copied first, so no file is deleted while the folder's collection is being walked.
  complete &= steps.Run([&] {
    for (const auto& file : folder->Files()) files.push_back(file);
  });
  for (const auto& file : files) {
    complete &= steps.Run([&] {
      // Only the tracker's files, named with "tracker_" in that case; the
      // logs and bookkeeping stay. Age counts calendar days, not hours.
      if (file->Name().find("tracker_") == std::string::npos) return;
      // With mSavedDataDays 7, a file created eight calendar days ago gives 1 and is deleted; one
      // from the cutoff's own day gives 0 and stays.
      if (platform::locale::DiffDays(file->DateCreated(), cutoff) <= 0) return;
      steps.Trace("old enough to delete");
      file->Delete(false);
    });
  }
  // A file that could not be deleted is tried again at the next call.
  if (complete && steps.Attempt([&] { cleaned_folder_time_ = folder->DateLastModified(); })) cleaned_day_ = today;
}
