// The work log's frame: construction and release, the start-up that
// locates the folder, gives it its two views and publishes the activity
// form, and the calendar view's time scale.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/worklog/tallyvane_work_log.h"
#include "platform/fso/file_system_object.h"
#include "platform/outlook/outlook.h"
#include "platform/ui/message_box.h"
#include "platform/win/tell_once.h"
#include "platform/xml/dom_document.h"

using platform::outlook::kOlCalendarView;
using platform::outlook::kOlDiscard;
using platform::outlook::kOlPersonalRegistry;
using platform::outlook::kOlTableView;

namespace {

constexpr int kOlViewSaveOptionThisFolderEveryone = 0;
// This revision is written to the trace when Initialize runs.
const char kRevision[] = "worklog 2.1";

// The text of a well-formed view definition, serialised through the DOM;
// null when it does not parse.
std::optional<std::string> SerialisedView(const std::string& text) {
  // Loading and serialising through the DOM both checks that the text parses and yields the text
  // SetXML receives.
  platform::xml::DOMDocument document;
  if (!document.loadXML(text)) return std::nullopt;
  return document.xml();
}

}  // namespace

TallyvaneWorkLog::TallyvaneWorkLog() = default;
TallyvaneWorkLog::~TallyvaneWorkLog() = default;

// Clears the cached folders and flags, then probes for the contact-manager folders. Each probe
// runs through Attempt, so a missing folder leaves its pointer null and the next line still runs.
void TallyvaneWorkLog::Initialize(WorkLogHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                                  std::shared_ptr<platform::outlook::NameSpace> NSObject, LogSink* LogObj) {
  mTraceInfo = "TLWorklog";
  main_ = main;
  app_ = std::move(AppObject);
  ns_ = std::move(NSObject);
  log_ = LogObj;
  mWorkLogFolder = nullptr;
  mCalendarFolder = nullptr;
  mBCMFolder = nullptr;
  mWorkLogCreated = false;
  GuardedSteps steps(log_, mTraceInfo, "");
  steps.Attempt([&] {
    // mBCMFolder is assigned before the projects look-up, so it stays set, and isBCM stays true,
    // even when that subfolder is missing.
    mBCMFolder = Required(ns_.get()).Folders()->Item(std::string("Business Contact Manager"));
    steps.Trace("BCM installed");
    mBCMProjectsFolder = mBCMFolder->Folders()->Item(std::string("Business Projects"));
  });
  // The history folder is looked for only under a top folder that was found.
  if (mBCMFolder != nullptr) {
    steps.Attempt([&] { mBCMHistoryFolder = mBCMFolder->Folders()->Item(std::string("Communication History")); });
  }
  // The calendar view is the remembered view until another is chosen.
  steps.Attempt([&] { mCurrentView = Required(main_->Strings()).mCalendarViewName; });
  mLastItemEntryID = "";
  steps.Trace(std::string("Initialize ") + kRevision);
}

// Writes any name or path change to the registry one last time, then drops the ItemAdd
// subscription before marking the object terminated.
void TallyvaneWorkLog::Terminate() {
  if (terminated_) return;
  if (mWorkLogFolder != nullptr) HandleFolderChange(nullptr);
  // Later calls return at once; nothing is freed here, as an operation
  // that is still running below this call may use it.
  item_add_.Reset();
  terminated_ = true;
}

// Passes true for createIt, so this is the one operation here that adds a missing folder. The list
// view is refreshed from its file only on a new version, and only for a folder that already
// existed; CreateViews then adds any view still missing.
void TallyvaneWorkLog::TallyvaneWorkLog_CreateWorkLog(bool newVersion) {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "CreateWorkLog failed: ", "", mStepLabel);
  steps.SetLabel("Entry");
  std::shared_ptr<platform::outlook::MAPIFolder> folder = GetSyncedWorkLog(true);
  steps.SetLabel("got log");
  steps.Trace(std::string("create log? New version? ") + (newVersion ? "True" : "False"));
  if (folder != nullptr && newVersion && !mWorkLogCreated) {
    steps.SetLabel("refresh cat view");
    steps.Trace("refresh view");
    RefreshListView(steps, folder);
  }
  CreateViews(folder);
}

// Every read is a guarded step on the caller's steps, so a failure is logged under the caller's
// prefix. A failed ReadAll still reaches Close and yields "".
std::string TallyvaneWorkLog::ReadViewFile(GuardedSteps& steps, const std::string& filename) {
  std::string text;
  std::string path = Required(main_->Utils()).GetPathToInstallFile(filename);
  platform::fso::FileSystemObject fso;
  std::shared_ptr<platform::fso::TextStream> stream;
  steps.Run("OpenDataFile", [&] { stream = fso.OpenTextFile(path, platform::fso::ForReading, false); });
  if (stream == nullptr) {
    steps.Trace("Not got view");
    return "";
  }
  steps.Run("ReadAll", [&] { text = stream->ReadAll(); });
  steps.Run([&] { stream->Close(); });
  steps.Trace("Got view");
  return text;
}

void TallyvaneWorkLog::RefreshListView(GuardedSteps& steps, const std::shared_ptr<platform::outlook::MAPIFolder>& folder) {
  TallyvaneStrings& strings = Required(main_->Strings());
  std::shared_ptr<platform::outlook::Views> views;
  // A folder whose views cannot be read keeps the views it has.
  if (!steps.Run([&] { views = folder->Views(); }) || views == nullptr) return;
  std::string text = ReadViewFile(steps, strings.mTableView);
  // An unreadable, empty or broken file would leave the view without a
  // definition: the folder keeps the view it has.
  std::optional<std::string> xml = SerialisedView(text);
  if (text.empty() || !xml || xml->empty()) {
    steps.Trace("list view not refreshed: " + strings.mTableView + " is unreadable, empty or not XML");
    return;
  }
  std::shared_ptr<platform::outlook::View> view;
  // Only an existing view is refreshed; a missing one is left for CreateViews, which builds it
  // from the same file.
  steps.Run("Views.update", [&] { view = views->Item(strings.mTableViewName); });
  steps.SetLabel("Views.Add complete");
  if (view == nullptr) {
    steps.SetLabel("no objView");
    steps.Trace("No objView - that's odd?");
    return;
  }
  // SetXML and Save share one step, so a throw from SetXML means the view is not saved.
  steps.Run("Update XML", [&] {
    view->SetXML(*xml);
    view->Save();
    steps.Trace("Refreshed view");
  });
}

// Adds the table view from its file and the calendar view without a file, then sets the calendar
// view's time scale. Afterwards, scanning from the last view, it records as the hub's default
// calendar view the first calendar-type view whose name does not contain mLogName.
void TallyvaneWorkLog::CreateViews(const std::shared_ptr<platform::outlook::MAPIFolder>& worklogfolder) {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "create views error ", ":", mStepLabel);
  steps.Trace("Attempt to create the views");
  TallyvaneStrings& strings = Required(main_->Strings());
  std::shared_ptr<platform::outlook::Views> views;
  steps.Run("set views", [&] { views = Required(worklogfolder.get()).Views(); });
  if (views != nullptr) {
    steps.Run([&] {
      CreateMyView(*views, strings.mTableViewName, strings.mTableView, kOlTableView);
      CreateMyView(*views, strings.mCalendarViewName, "", kOlCalendarView);
      // UpdateCalView works on mWorkLogFolder, not on worklogfolder; a throw there ends this step
      // only after both views were added.
      UpdateCalView();
    });
  }
  // This step runs even when views is null; Required then throws and the step logs it.
  steps.Run([&] {
    auto& all = Required(views.get());
    for (int i = all.Count(); i >= 1; --i) {
      auto view = all.Item(i);
      if (view->Name().find(strings.mLogName) == std::string::npos && view->ViewType() == kOlCalendarView) {
        main_->mDefaultCalendarView = view->Name();
        steps.Trace("default name " + view->Name());
        break;
      }
    }
  });
}

// Adds `myName` only when it is absent: the view of its type, then the definition read from
// `filename` (none when empty), then a save. A file that is not well-formed is logged, and the
// view is still saved without it.
void TallyvaneWorkLog::CreateMyView(platform::outlook::Views& objviews, const std::string& myName,
                                    const std::string& filename, int myType) {
  GuardedSteps steps(log_, mTraceInfo, "create views error ", ":", mStepLabel);
  steps.Trace("Attempt to create the view");
  steps.SetLabel("set views");
  bool exists = false;
  // A failed look-up counts as absent, so the view is added.
  steps.Attempt([&] { exists = objviews.Item(myName) != nullptr; });
  if (exists) return;
  std::string text = filename.empty() ? "" : ReadViewFile(steps, filename);
  steps.Run("Views.count", [&] { steps.Trace(" view count: " + std::to_string(objviews.Count())); });
  std::shared_ptr<platform::outlook::View> view;
  steps.Run("Views.add", [&] { view = objviews.Add(myName, myType, kOlViewSaveOptionThisFolderEveryone); });
  steps.SetLabel("Views.Add complete");
  if (view == nullptr) {
    steps.SetLabel("no objView");
    steps.Trace("No added objView!");
    return;
  }
  if (!text.empty()) {
    steps.Run("Update XML", [&] {
      std::optional<std::string> xml = SerialisedView(text);
      // Thrown so that the logged failure names the file; the save step below still runs.
      if (!xml) throw step_error::InvalidArgument(filename + " is not well-formed XML");
      view->SetXML(*xml);
    });
  }
  steps.Run([&] { view->Save(); });
}

// Makes the calendar view's displaytimeunits equal the hub's mCalCalDisplaySize, saving only when
// it changes. A missing view or element is only traced.
void TallyvaneWorkLog::UpdateCalView() {
  if (terminated_) return;
  // No guard of its own: a failure goes to the caller's guarded step.
  TallyvaneStrings& strings = Required(main_->Strings());
  auto views = Required(mWorkLogFolder.get()).Views();
  std::string size = main_->mCalDisplaySize;
  GuardedSteps steps(log_, mTraceInfo, "");
  steps.Trace("update cal view to " + size);
  std::shared_ptr<platform::outlook::View> view;
  try {
    view = views->Item(strings.mCalendarViewName);
  } catch (const platform::outlook::Error&) {
  }
  if (view == nullptr) {
    steps.Trace("cal view failed to find!");
    return;
  }
  platform::xml::DOMDocument document;
  document.loadXML(view->XML());
  auto node = document.selectSingleNode("view/displaytimeunits");
  if (node == nullptr) {
    // The message is kept in mStepLabel, the label every guarded operation shares, so the next
    // logged failure carries it.
    mStepLabel = "no view/displaytimeunits!";
    steps.Trace(mStepLabel);
    return;
  }
  // Equal text means there is nothing to change, and the view is not saved.
  if (node->text() == size) return;
  steps.Trace("change it from " + node->text());
  node->set_text(size);
  view->SetXML(document.xml());
  view->Save();
}

// Each step is guarded, so a failed template open still reaches the later steps; those throw
// through Required on null and are logged. `stored` comes only from the publishing step, and
// `refusal` is that step's failure description. message_class stays "" unless the description's
// class is read.
TallyvaneWorkLog::FormPublication TallyvaneWorkLog::PublishForm(GuardedSteps& steps, const FolderPtr& folder,
                                                                const std::string& path) {
  FormPublication form;
  std::shared_ptr<platform::outlook::Item> item;
  steps.Run("CreateItemfromTemplate", [&] {
    item = app_->CreateItemFromTemplate(path, folder);
    steps.Trace("form item: " + item->MessageClass());
  });
  std::shared_ptr<platform::outlook::FormDescription> description;
  steps.Run("assign FD", [&] { description = Required(item.get()).FormDescription(); });
  form.stored = steps.Run("init FD", [&] {
    Required(description.get()).SetDisplayName("Activity");
    description->PublishForm(kOlPersonalRegistry);
  });
  if (!form.stored) form.refusal = steps.failure().description;
  steps.Run([&] {
    std::string message_class = Required(description.get()).MessageClass();
    steps.Trace("form description: " + message_class);
    steps.Trace("LoadForms Loaded Form: " + std::to_string(description->Class()));
    form.message_class = std::move(message_class);
  });
  steps.Run([&] {
    // The item made from the template is closed without saving; it served only to reach its form
    // description.
    if (item != nullptr) item->Close(kOlDiscard);
  });
  return form;
}

// Needs the folder already found, since it passes false and never creates it. Publishes the form,
// and again if storing failed or its class was not read. It warns the user when the class does not
// match, then subscribes to ItemAdd so appointments added to the log become activity items.
void TallyvaneWorkLog::LoadForms() {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "LoadForms error ", " ", mStepLabel);
  std::shared_ptr<platform::outlook::MAPIFolder> folder = GetSyncedWorkLog(false);
  if (folder == nullptr) return;
  TallyvaneStrings& strings = Required(main_->Strings());
  std::string path;
  steps.Run("buildpath", [&] {
    steps.Trace("Load form");
    path = Required(main_->Utils()).GetPathToInstallFile(strings.mFormName);
  });
  FormPublication form = PublishForm(steps, folder, path);
  // One failed call is no form out of sync: it is published once more.
  if (!form.stored || form.message_class.empty()) {
    steps.Trace("form not published: once more");
    form = PublishForm(steps, folder, path);
  }
  // Example: a missing template gives no item and no description, so message_class is "", which
  // differs from mFormClass, and the box is shown.
  if (form.message_class != strings.mFormClass) {
    // A template that is missing or of another class publishes nothing the
    // import can use; the user is told, and the import stops at its first
    // line without losing anything.
    steps.Run([&] { platform::ui::MsgBox("Form not in sync. cannot run"); });
  } else if (!form.stored) {
    // The template is the right one and only storing it failed (a full
    // disk, say): the form as an earlier start stored it stays in use.
    // Told on standard error as well, since the debug log may sit on the
    // same full disk.
    const std::string why = "the activity form could not be stored: " + form.refusal;
    steps.Trace(why);
    platform::win::TellOnce("Tallyvane: " + why);
  }
  steps.Run([&] {
    // The Items collection is kept in a member so the source of the subscription outlives this
    // call.
    mLogItems = folder->Items();
    item_add_ = mLogItems->OnItemAdd.Subscribe(
        [this](const std::shared_ptr<platform::outlook::Item>& added) { mLogItems_ItemAdd(added); });
  });
}
