// Finding the work-log folder: by the three registry values, among the
// default Calendar's subfolders, by EntryID in every store, or by creating
// it; keeping the values in step with the folder's name and place; and
// turning ordinary appointments added to it into activity items.
#include "addin-shared/entry_id.h"
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin-shared/host_calls.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/worklog/tallyvane_work_log.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/session.h"

using platform::outlook::AsAppointmentItem;
using platform::outlook::kFolderCalendar;

namespace {

// Runs `step`, ignoring a failure: the look-ups in the default Calendar
// log nothing when a subfolder is missing.
template <typename F>
void Quietly(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

// Looks the folder up once per object. The first successful call caches it in mWorkLogFolder and
// writes its path, EntryID and name to the registry. Later calls only check for a rename or a
// move. When an EntryID is stored, the search order is: the stored path, the Calendar subfolder
// with the stored name, a Calendar subfolder whose EntryID matches, then every store. With no
// stored EntryID, or when all of these fail, it adopts a Calendar subfolder by name and, only when
// createIt is set, adds one.
std::shared_ptr<platform::outlook::MAPIFolder> TallyvaneWorkLog::GetSyncedWorkLog(bool createIt) {
  if (terminated_) return nullptr;
  GuardedSteps steps(log_, mTraceInfo, "GetWL error ", " ", mStepLabel);
  steps.SetLabel("get worklog");
  steps.Trace("GetSyncedWorkLog called");
  // A cached folder is returned at once, after HandleFolderChange(nullptr) has brought the
  // registry's name and path in line with the folder's current ones.
  if (mWorkLogFolder != nullptr) {
    HandleFolderChange(nullptr);
    return mWorkLogFolder;
  }
  TallyvaneStrings& strings = Required(main_->Strings());
  TallyvaneUtils& utils = Required(main_->Utils());
  std::string id, path, name;
  steps.Run("get registry values", [&] {
    // Both look-ups under the default Calendar and the creation below need this folder; if the
    // step fails, mCalendarFolder keeps its value (null after Initialize) and those branches are
    // skipped.
    mCalendarFolder = Required(ns_.get()).GetDefaultFolder(kFolderCalendar);
  });
  steps.Run([&] { id = RegistryDataText(utils.GetRegistryValue(strings.mRegistryValueOLFolderID)); });
  steps.Run([&] { path = RegistryDataText(utils.GetRegistryValue(strings.mRegistryValueOLFolder)); });
  steps.Run([&] { name = RegistryDataText(utils.GetRegistryValue(strings.mRegistryValueOLFolderName)); });
  // A stored name replaces the configured one, so the by-name look-ups below use the name the
  // folder was last seen under.
  if (!name.empty()) strings.mCalendarName = name;

  std::shared_ptr<platform::outlook::MAPIFolder> found;
  // Without a stored EntryID the folder was never recorded, so the search is skipped and only the
  // by-name look-up and creation below run.
  if (!id.empty()) {
    steps.Trace("Search for the work log");
    steps.SetLabel("search");
    // The stored path is tried first; GetFolder rewrites the local `path` in place, turning
    // slashes into backslashes.
    if (!path.empty()) steps.Run([&] { found = GetFolder(path); });
    if (found == nullptr && mCalendarFolder != nullptr) {
      // Item by name throws when no subfolder has that name; Quietly swallows it and `found` stays
      // null.
      Quietly([&] { found = mCalendarFolder->Folders()->Item(strings.mCalendarName); });
      if (found != nullptr) {
        steps.Trace("was in default location");
      } else {
        steps.Trace("not in default location with old name");
        Quietly([&] {
          auto subfolders = mCalendarFolder->Folders();
          // Walks the Calendar's subfolders from last to first and stops at the first EntryID
          // match, which finds the folder after the user renamed it.
          for (int i = subfolders->Count(); i >= 1 && found == nullptr; --i) {
            auto candidate = subfolders->Item(i);
            if (SameEntryID(candidate->EntryID(), id)) {
              steps.Trace(".. with new name");
              found = candidate;
            }
          }
        });
      }
    }
    if (found == nullptr) {
      steps.Trace("iterate through namespace");
      // The last resort is a depth-first search of every folder in every store.
      steps.Run([&] { found = FindFolderByID(id); });
    }
  }
  if (found == nullptr) {
    steps.SetLabel("create from scratch");
    steps.Trace("attempt to create it");
    if (mCalendarFolder != nullptr) {
      // Reached with no stored EntryID or after every search failed: an existing Calendar
      // subfolder with the name is adopted before a new one is made.
      Quietly([&] { found = mCalendarFolder->Folders()->Item(strings.mCalendarName); });
      if (found == nullptr && createIt) {
        Quietly([&] {
          // mWorkLogCreated is set only when Add returns without throwing;
          // TallyvaneWorkLog_CreateWorkLog reads it to skip the list-view refresh for a new
          // folder.
          found = mCalendarFolder->Folders()->Add(strings.mCalendarName, kFolderCalendar);
          mWorkLogCreated = true;
        });
        if (found == nullptr) steps.Trace("FAILED TO CREATE LOG!!!");
      }
    }
  }
  if (found == nullptr) {
    steps.Trace("no Work log");
    return nullptr;
  }
  // From here the folder is cached, even if the registry writes below fail.
  mWorkLogFolder = found;
  steps.Run("set saved parameters", [&] { mWorkLogPath = found->FolderPath(); });
  steps.Run("set registry", [&] {
    steps.Trace("Work log: " + mWorkLogPath);
    // All three values are rewritten on every first find, so a folder found by EntryID after a
    // move has its new path and name stored for the next start.
    utils.SetRegistryValue(strings.mRegistryValueOLFolder, found->FolderPath());
    utils.SetRegistryValue(strings.mRegistryValueOLFolderID, found->EntryID());
    utils.SetRegistryValue(strings.mRegistryValueOLFolderName, found->Name());
    strings.mCalendarName = found->Name();
  });
  return mWorkLogFolder;
}

// Calls GetSyncedWorkLog(false), so asking for the ID never creates the folder; the result is ""
// when there is no folder or the EntryID cannot be read.
std::string TallyvaneWorkLog::GetCalendarID() {
  if (terminated_) return "";
  GuardedSteps steps(log_, mTraceInfo, "GetCalendarID error ", ":", mStepLabel);
  std::string id;
  steps.Run([&] {
    if (auto folder = GetSyncedWorkLog(false)) id = folder->EntryID();
  });
  return id;
}

// Walks the path one component at a time. The first non-empty component names a top-level folder
// of the namespace, and each further one a subfolder of the last. Example: "//Box/Calendar/Log"
// becomes backslash-separated; its two empty leading parts are skipped, giving Box, then Calendar,
// then Log.
std::shared_ptr<platform::outlook::MAPIFolder> TallyvaneWorkLog::GetFolder(std::string& strFolderPath) {
  if (terminated_) return nullptr;
  GuardedSteps steps(log_, mTraceInfo, "GetFOlder error ", ":", mStepLabel);
  std::replace(strFolderPath.begin(), strFolderPath.end(), '/', '\\');
  std::shared_ptr<platform::outlook::MAPIFolder> folder;
  bool complete = steps.Run([&] {
    size_t pos = 0;
    // `<=` lets the last component, which has no separator after it, be read: find returns npos,
    // `next` becomes the size, and `pos` moves past the end, ending the loop. For an empty path
    // the loop runs once, finds only an empty part, and the result is null.
    while (pos <= strFolderPath.size()) {
      size_t next = strFolderPath.find('\\', pos);
      if (next == std::string::npos) next = strFolderPath.size();
      std::string part = strFolderPath.substr(pos, next - pos);
      pos = next + 1;
      // Empty parts, from leading, doubled or trailing separators, are skipped.
      if (part.empty()) continue;
      if (folder == nullptr) {
        steps.Trace("search under " + part);
        folder = Required(ns_.get()).Folders()->Item(part);
      } else {
        steps.Trace("now search under " + part);
        folder = folder->Folders()->Item(part);
      }
    }
  });
  // A failure at any component abandons the walk, so a partly matched path returns null and never
  // an ancestor folder.
  if (!complete || folder == nullptr) return nullptr;
  steps.Trace("found something");
  return folder;
}

// With no folder given, searches each store in turn. With a folder given, checks that folder's
// EntryID, then its subfolders depth-first, and returns the first hit. A store or subfolder that
// cannot be read is skipped. A folder whose EntryID or subfolder list cannot be read ends that
// branch with null.
std::shared_ptr<platform::outlook::MAPIFolder> TallyvaneWorkLog::FindFolderByID(const std::string& id, const std::shared_ptr<platform::outlook::MAPIFolder>& folderToCheck) {
  if (terminated_) return nullptr;
  GuardedSteps steps(log_, mTraceInfo, "FindFolderByID error ", " ", mStepLabel);
  if (folderToCheck == nullptr) {
    std::shared_ptr<platform::outlook::MAPIFolder> match;
    steps.Run([&] {
      auto stores = Required(ns_.get()).Folders();
      for (int i = 1; i <= stores->Count(); ++i) {
        std::shared_ptr<platform::outlook::MAPIFolder> store;
        if (!steps.Run([&] { store = stores->Item(i); })) continue;
        if (auto hit = FindFolderByID(id, store)) {
          steps.Trace("return matched folder (1)");
          // The loop does not stop at a hit, so a match in a later store replaces an earlier one.
          match = hit;
        }
      }
    });
    return match;
  }
  std::string entry_id;
  if (!steps.Run([&] { entry_id = folderToCheck->EntryID(); })) {
    steps.Trace("Break out on entry ID");
    return nullptr;
  }
  if (SameEntryID(entry_id, id)) {
    steps.Trace("Found folder by ID");
    return folderToCheck;
  }
  std::shared_ptr<platform::outlook::Folders> subfolders;
  if (!steps.Run([&] { subfolders = folderToCheck->Folders(); })) {
    steps.Trace("Break out on folders");
    return nullptr;
  }
  int count = 0;
  steps.Run([&] { count = subfolders->Count(); });
  for (int i = 1; i <= count; ++i) {
    std::shared_ptr<platform::outlook::MAPIFolder> sub;
    if (!steps.Run([&] { sub = subfolders->Item(i); })) continue;
    if (auto hit = FindFolderByID(id, sub)) {
      steps.Trace("return matched folder (2)");
      return hit;
    }
  }
  return nullptr;
}

// Keeps the registry in step with the work-log folder. `folder` (the cached folder when null) is
// compared by EntryID with the cached one. Only on a match are its current name and FolderPath
// written back, and only where they differ. Nothing happens before the folder is cached.
void TallyvaneWorkLog::HandleFolderChange(const std::shared_ptr<platform::outlook::MAPIFolder>& folder) {
  GuardedSteps steps(log_, mTraceInfo, "HandleFolderChange error ", " ", mStepLabel);
  steps.SetLabel("handlerfolderchange entry");
  std::shared_ptr<platform::outlook::MAPIFolder> checked = folder;
  steps.SetLabel("init Folder");
  if (checked == nullptr) checked = mWorkLogFolder;
  if (checked == nullptr || mWorkLogFolder == nullptr) return;
  // A different folder, or an EntryID read that fails, leaves the registry untouched.
  if (!steps.Test("compare IDs", [&] { return SameEntryID(checked->EntryID(), mWorkLogFolder->EntryID()); })) {
    return;
  }
  TallyvaneStrings* strings = main_->Strings();
  TallyvaneUtils* utils = main_->Utils();
  steps.Run("compare name", [&] {
    std::string name = checked->Name();
    if (name != Required(strings).mCalendarName) {
      steps.Trace("Name change: " + strings->mCalendarName + " to " + name);
      Required(utils).SetRegistryValue(strings->mRegistryValueOLFolderName, name);
      strings->mCalendarName = name;
    }
  });
  // This is a separate step from the name check, so a failed name read still lets the path be
  // compared.
  steps.Run("compare path", [&] {
    std::string path = checked->FolderPath();
    if (path != mWorkLogPath) {
      steps.Trace("Path change: " + mWorkLogPath + " to " + path);
      Required(utils).SetRegistryValue(Required(strings).mRegistryValueOLFolder, path);
      mWorkLogPath = path;
    }
  });
}

// Handles ItemAdd from the work log's Items, which LoadForms subscribes. An appointment that
// IsOurItem reports as not an activity item is duplicated as one, displayed and saved with the
// original's EntryID as its copy mark. Only then is the original deleted.
void TallyvaneWorkLog::mLogItems_ItemAdd(const std::shared_ptr<platform::outlook::Item>& item) {
  if (terminated_) return;
  HostCall call(main_->Calls());
  GuardedSteps steps(log_, mTraceInfo, "Itemadd error ", " ", mStepLabel);
  steps.Trace("ItemAdd event");
  AppointmentPtr appointment;
  // Items that AsAppointmentItem turns into null are left alone.
  if (!steps.Run([&] { appointment = AsAppointmentItem(item); })) return;
  if (appointment == nullptr) {
    steps.Trace("not an appointment: left alone");
    return;
  }
  // An item that cannot be told for certain is left as it is: copying an
  // activity would put it in the log twice.
  if (IsOurItem(item) != false) return;
  // The copy carries the mark naming the original from its first save, so
  // that an original which then cannot be deleted stays beside a copy its
  // open finds, never beside one it would copy again.
  std::string original_id;
  // Without its EntryID the copy could not name its original, so nothing is copied.
  if (!steps.Run([&] { original_id = appointment->EntryID(); }) || original_id.empty()) {
    steps.Trace("the original's EntryID not read: no copy made, the original stays");
    return;
  }
  steps.Trace("Delete original and popup ours");
  // display and save are both true: the copy opens for the user and is saved at once.
  AppointmentPtr copy = CreateCalendarDuplicate(appointment, true, true, original_id);
  if (copy == nullptr) {
    steps.Trace("no copy made: the original stays");
    return;
  }
  bool copy_saved = false;
  // A non-empty EntryID on the copy is taken as proof that it was saved. The original is deleted
  // only then, so a failed save leaves the user's appointment in place.
  steps.Run([&] { copy_saved = !copy->EntryID().empty(); });
  if (!copy_saved || !steps.Run([&] { appointment->Delete(); })) steps.Trace("the original stays beside its copy");
}
