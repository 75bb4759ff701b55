// The hub's window registry: one handler per explorer and per window showing
// an appointment, made as windows appear and dropped as they close, and the
// application-wide events the hub answers.
#include <algorithm>
#include <utility>

#include "addin-shared/entry_id.h"
#include "addin-shared/guarded_steps.h"
#include "addin-shared/host_calls.h"
#include "addin-shared/open_windows.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_config.h"
#include "addin/hub/tallyvane_main.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"

namespace {

// What a handler shows, asked about `item`, whose EntryID is `entry_id`:
// that item (two saved items match by EntryID; an unsaved one, or one
// whose EntryID could not be read, only as the very object), another, or
// nothing at all, its window having closed. Raises when the handler's item
// cannot be read, which says nothing either way.
enum class Shown { kThisItem, kAnotherItem, kNothing };

Shown WhatHandlerShows(InspectorWrapper& handler, const std::shared_ptr<platform::outlook::Item>& item,
                       const std::string& entry_id) {
  std::shared_ptr<platform::outlook::Item> shown = handler.GetItem();
  if (shown == nullptr) return Shown::kNothing;
  if (shown == item) return Shown::kThisItem;
  return SameEntryID(shown->EntryID(), entry_id) ? Shown::kThisItem : Shown::kAnotherItem;
}

// A new handler from `maker`; raises `missing` when the build has none.
template <typename T>
std::shared_ptr<T> NewHandler(const Maker<T>& maker, const char* missing) {
  if (!maker) throw step_error::AutomationError(platform::office::kErrObjectRequired, missing);
  std::shared_ptr<T> handler = maker();
  Required(handler.get());
  return handler;
}

// Visits Outlook's open windows of one kind from the last to the first
// until `stop`. The count and each window are read in steps of their own:
// one that fails twice costs only itself, never the windows after it.
// False when the count or a window could not be read.
template <typename Windows, typename Visit>
bool EachWindowBackwards(GuardedSteps& steps, Windows& windows, const bool& stop, Visit visit) {
  int count = 0;
  bool all_read = ReadAgainOnFailure(steps, [&] { count = windows.Count(); });
  for (int i = count; i >= 1 && !stop; --i) {
    decltype(windows.Item(i)) window;
    if (ReadAgainOnFailure(steps, [&] { window = windows.Item(i); })) {
      visit(window);
    } else {
      all_read = false;
    }
  }
  return all_read;
}

}  // namespace

void TallyvaneMain::WrapOpenExplorers(GuardedSteps& steps) {
  mErrorText = "Create explorers";
  // Until every open explorer is read, one may be left without its menu
  // and toolbar: it is wrapped at the next event the hub hears.
  explorers_unwrapped_ = true;
  bool watched = mExplorers != nullptr || ReadAgainOnFailure(steps, [&] {
    mExplorers = Required(mApplication.get()).Explorers();
    mNewExplorer = mExplorers->OnNewExplorer.Subscribe([this](const std::shared_ptr<platform::outlook::Explorer>& e) {
      HostCall call(calls_);
      mExplorers_NewExplorer(e);
    });
  });
  if (!watched) return;
  using platform::outlook::Explorer;
  auto wrap = [&](const std::shared_ptr<Explorer>& explorer) {
    const bool wrapped = std::any_of(mExplorerList.begin(), mExplorerList.end(),
                                     [&](const auto& handler) { return handler->mExplorer == explorer; });
    if (wrapped) return;
    steps.Run([&] { steps.Trace("Explorer caption: " + explorer->Caption()); });
    steps.Run([&] { AddExplorer(explorer); });
  };
  explorers_unwrapped_ = !EachWindowBackwards(steps, *mExplorers, terminated_, wrap);
}

void TallyvaneMain::WrapOpenInspectors(GuardedSteps& steps) {
  bool watched = ReadAgainOnFailure(steps, [&] {
    mInspectors = Required(mApplication.get()).Inspectors();
    mNewInspector = mInspectors->OnNewInspector.Subscribe(
        [this](const std::shared_ptr<platform::outlook::Inspector>& inspector) {
          HostCall call(calls_);
          mInspectors_NewInspector(inspector);
        });
  });
  mErrorText = "Create inspectors";
  item_windows_unwatched_ = !watched;
  if (!watched) return;
  using platform::outlook::Inspector;
  EachWindowBackwards(steps, *mInspectors, terminated_, [&](const std::shared_ptr<Inspector>& inspector) {
    std::shared_ptr<platform::outlook::AppointmentItem> item;
    if (!AppointmentWindow(steps, inspector, item)) return;
    std::shared_ptr<InspectorWrapper> handler;
    steps.Run([&] { handler = AddInspector(inspector, item); });
    // Its item's open has passed: the handler sets the window up now.
    if (handler) steps.Run([&] { handler->SetUpOpenWindow(); });
  });
}

void TallyvaneMain::WatchWindowsAgain() {
  if (terminated_) return;
  if (explorers_unwrapped_) {
    GuardedSteps steps = Steps("Create explorers ");
    steps.Trace("explorers not all wrapped yet: asked again");
    WrapOpenExplorers(steps);
  }
  if (terminated_ || !item_windows_unwatched_) return;
  GuardedSteps steps = Steps("Create inspectors ");
  steps.Trace("item windows not watched yet: asked again");
  WrapOpenInspectors(steps);
}

void TallyvaneMain::AddExplorer(const std::shared_ptr<platform::outlook::Explorer>& Explorer) {
  GuardedSteps steps = Steps("AddExplorer error ");
  // A caption that cannot be read costs only this line.
  steps.Run([&] { steps.Trace("AddExp called for: " + Explorer->Caption()); });
  std::shared_ptr<ExplorerWrapper> handler;
  if (!steps.Run("Init handler", [&] { handler = NewHandler(makers_.explorer, "the explorer handler is not built"); })) {
    return;
  }
  steps.Run("Call initialise", [&] {
    ++mExplorerCount;
    handler->mExplorer = Explorer;
    handler->Initialize(Log(), this, Explorer, mExplorerCount);
  });
  steps.Run("Add handler to list", [&] { mExplorerList.push_back(handler); });
  steps.Trace("AddExp complete");
  steps.Run([&] { handler->CreateToolbars(); });
}

void TallyvaneMain::RefreshExplorers() {
  if (terminated_) return;
  GuardedSteps steps = Steps("AddExplorer error ");
  steps.Trace("Refresh explorers");
  // A refresh may let events run, which may change the list.
  auto explorers = mExplorerList;
  for (const auto& explorer : explorers) steps.Run([&] { explorer->RefreshExplorer(); });
}

void TallyvaneMain::SuspendorResumeExplorers(bool suspend) {
  if (terminated_) return;
  GuardedSteps steps = Steps("AddExplorer error ");
  steps.Trace("Refresh explorers");
  auto explorers = mExplorerList;
  for (const auto& explorer : explorers) steps.Run([&] { explorer->SuspendorResumeEvents(suspend); });
}

void TallyvaneMain::RemoveExplorer(ExplorerWrapper* explorer) {
  if (terminated_) return;
  GuardedSteps steps = Steps("RemExplorer error ");
  steps.Trace("RemoveExplorer called");
  steps.Run([&] { RemoveDeadExplorers(explorer); });
  steps.Run([&] {
    auto found = std::find_if(mExplorerList.begin(), mExplorerList.end(),
                              [&](const auto& listed) { return listed.get() == explorer; });
    if (found != mExplorerList.end()) {
      steps.Trace("Removed: " + std::to_string(found - mExplorerList.begin() + 1));
      calls_.Retire(std::shared_ptr<void>(*found));
      mExplorerList.erase(found);
    }
  });
  steps.Trace("list: " + std::to_string(mExplorerList.size()));
  // An open item window keeps the hub running, so that an activity still
  // saves when its window closes; the hub then ends at disconnection.
  if (NoWindowLeft()) {
    steps.Trace("last explorer gone - clean up");
    Terminate();
  }
}

bool TallyvaneMain::NoWindowLeft() {
  // A hub whose windows cannot be counted ends at disconnection instead:
  // ended now, it would leave an open activity window without its
  // handler, and its edits unsaved.
  return mApplication != nullptr && KnownToShowNoWindow(*mApplication);
}

void TallyvaneMain::RemoveDeadExplorers(const ExplorerWrapper* leaving) {
  if (terminated_) return;
  GuardedSteps steps = Steps("RemDeadExplorer error ");
  steps.Trace("RemoveDeadExplorers called");
  // A handler is dead when Outlook's list of open explorers, read whole,
  // lacks its window. A window that fails a read (its caption, say) may
  // well be open, its menu in use: when the list cannot be read, nothing
  // is taken for dead.
  std::vector<std::shared_ptr<platform::outlook::Explorer>> open;
  bool listed = steps.Attempt([&] {
    auto& explorers = Required(mExplorers.get());
    for (int i = 1, count = explorers.Count(); i <= count; ++i) open.push_back(explorers.Item(i));
  });
  auto closed = [&](const std::shared_ptr<ExplorerWrapper>& handler) {
    return handler.get() != leaving && std::find(open.begin(), open.end(), handler->mExplorer) == open.end();
  };
  for (size_t i = 0; listed && i < mExplorerList.size();) {
    if (!closed(mExplorerList[i])) {
      ++i;
      continue;
    }
    steps.Trace("Removed dead: " + std::to_string(i + 1));
    calls_.Retire(std::shared_ptr<void>(mExplorerList[i]));
    mExplorerList.erase(mExplorerList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  steps.Trace("Explorer list: " + std::to_string(mExplorerList.size()));
}

bool TallyvaneMain::AppointmentWindow(GuardedSteps& steps, const std::shared_ptr<platform::outlook::Inspector>& Inspector,
                                      std::shared_ptr<platform::outlook::AppointmentItem>& item) {
  std::shared_ptr<platform::outlook::Item> shown;
  // A window whose item cannot be read is taken for an appointment; its
  // handler reads the item then.
  if (!steps.Run([&] { shown = Inspector->CurrentItem(); })) return true;
  item = std::dynamic_pointer_cast<platform::outlook::AppointmentItem>(shown);
  return item != nullptr;
}

std::shared_ptr<InspectorWrapper> TallyvaneMain::AddInspector(
    const std::shared_ptr<platform::outlook::Inspector>& Inspector,
    const std::shared_ptr<platform::outlook::AppointmentItem>& item) {
  GuardedSteps steps = Steps("AddInspector error ");
  steps.Trace("AddInspector called");
  steps.Run("init insp handler", [&] {
    RemoveInspectorByEntryID(item != nullptr ? item : Inspector->CurrentItem());
  });
  std::shared_ptr<InspectorWrapper> handler;
  steps.Run([&] {
    ++mInspectorCount;
    handler = NewHandler(makers_.inspector, "the item window handler is not built");
    handler->Initialize(Log(), this, Inspector, item, mInspectorCount);
  });
  if (handler && steps.Run("add insp handler", [&] { mInspectorList.push_back(handler); })) return handler;
  return nullptr;
}

void TallyvaneMain::RemoveInspector(InspectorWrapper* inspector) {
  if (terminated_) return;
  GuardedSteps steps = Steps("RemInspector error ");
  steps.Trace("RemoveInspector called");
  steps.Run([&] {
    std::shared_ptr<platform::outlook::Item> item = Required(inspector).GetItem();
    if (item != nullptr) {
      RemoveInspectorByEntryID(item);
      return;
    }
    // The handler let its item go when the item closed, and left the list
    // then (Save and Close ends both the item and its window): that is no
    // failure. One still listed goes now.
    auto listed = std::find_if(mInspectorList.begin(), mInspectorList.end(),
                               [&](const auto& handler) { return handler.get() == inspector; });
    if (listed == mInspectorList.end()) return;
    steps.Trace("Removed: " + std::to_string(listed - mInspectorList.begin() + 1));
    calls_.Retire(std::shared_ptr<void>(*listed));
    mInspectorList.erase(listed);
  });
}

void TallyvaneMain::RemoveInspectorByEntryID(const ItemPtr& item) {
  if (terminated_) return;
  GuardedSteps steps = Steps("RemInspectorbyID error ");
  steps.Trace("RemoveInspectorByID called");
  // An EntryID that cannot be read still finds the very object.
  std::string entry_id;
  steps.Run([&] { entry_id = Required(item.get()).EntryID(); });
  // Only a handler known to show the item, or known to show nothing any
  // more, goes: one whose item cannot be read now may still hold the
  // user's unsaved edits.
  bool removed = true;
  while (removed) {
    removed = false;
    for (size_t i = 0; i < mInspectorList.size(); ++i) {
      Shown shown = Shown::kAnotherItem;
      steps.Attempt([&] { shown = WhatHandlerShows(*mInspectorList[i], item, entry_id); });
      if (shown != Shown::kAnotherItem) {
        steps.Trace("Removed: " + std::to_string(i + 1));
        calls_.Retire(std::shared_ptr<void>(mInspectorList[i]));
        mInspectorList.erase(mInspectorList.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        break;
      }
    }
  }
  steps.Trace("list: " + std::to_string(mInspectorList.size()));
}

bool TallyvaneMain::IsInspector(const ItemPtr& item) {
  if (terminated_) return false;
  GuardedSteps steps = Steps("IsInspector error ");
  bool open = false;
  steps.Run([&] {
    Required(item.get());
    std::string entry_id;
    // Neither an item nor a handler that cannot be read says it is not
    // open: the item is then taken for open, and left alone.
    bool known = steps.Attempt([&] { entry_id = item->EntryID(); });
    for (const auto& handler : mInspectorList) {
      Shown shown = Shown::kAnotherItem;
      bool read = steps.Attempt([&] { shown = WhatHandlerShows(*handler, item, entry_id); });
      if (shown == Shown::kNothing) continue;
      if (shown == Shown::kThisItem || !read || !known) {
        open = true;
        break;
      }
    }
  });
  if (open) steps.Trace("IsInspector - open");
  return open;
}

void TallyvaneMain::RegularCleanUp() {
  if (terminated_) return;
  GuardedSteps steps = Steps("RegCleanup error ");
  steps.Run([&] {
    size_t i = 0;
    while (i < mInspectorList.size()) {
      // Only a handler that answers that it shows nothing is gone.
      bool gone = false;
      steps.Attempt([&] { gone = mInspectorList[i]->GetItem() == nullptr; });
      if (!gone) {
        ++i;
        continue;
      }
      std::shared_ptr<InspectorWrapper> handler = mInspectorList[i];
      mInspectorList.erase(mInspectorList.begin() + static_cast<std::ptrdiff_t>(i));
      steps.Run([&] { handler->Terminate(); });
      calls_.Retire(std::move(handler));
    }
  });
}

void TallyvaneMain::mApplicationWithEvents_MapiLogonComplete() {
  if (terminated_) return;
  // The second stage runs once.
  mLogonComplete.Reset();
  SilentSteps().Run([&] { TallyvaneMain_Run(); });
}

void TallyvaneMain::mExplorers_NewExplorer(const std::shared_ptr<platform::outlook::Explorer>& Explorer) {
  if (terminated_) return;
  GuardedSteps steps(Log(), mTraceInfo, "New Explorer error ");
  steps.Trace("NewExplorer called");
  steps.Run([&] { AddExplorer(Explorer); });
  WatchWindowsAgain();
}

void TallyvaneMain::mInspectors_NewInspector(const std::shared_ptr<platform::outlook::Inspector>& Inspector) {
  if (terminated_) return;
  GuardedSteps steps = Steps("NewInspector error ");
  mErrorText = "look at item type";
  steps.Trace("NewInspector called");
  std::shared_ptr<platform::outlook::AppointmentItem> item;
  if (AppointmentWindow(steps, Inspector, item)) {
    steps.Trace("For appointment");
    steps.Run([&] { AddInspector(Inspector, item); });
  } else {
    steps.Trace("not ours - remove our toolbar");
    steps.Run([&] { ToolbarUtilsService().RemoveMyToolbar(Inspector, mStrings->mLogName); });
    steps.Run([&] { ToolbarUtilsService().EnableStandardToolBar(Inspector); });
  }
  steps.Run([&] { mUtils->CleanUpOldFiles(); });
  steps.Run([&] { GetCalendarID(); });
  WatchWindowsAgain();
}

void TallyvaneMain::mMailItems_ItemAdd() {
  if (terminated_) return;
  WatchWindowsAgain();
  CreateScheduledReports();
}

void TallyvaneMain::ShowAboutForm() {
  if (terminated_) return;
  Steps("Showaboutform").Run([&] {
    AboutBoxService().ShowMe(Required(mConfig.get()).mTLVersion, Required(mStrings.get()).mLogName);
  });
}
