// MailsnapMain's lists of window wrappers: adding a wrapper per explorer and
// per mail window, removing them as their windows close, dropping explorer
// wrappers whose explorer no longer answers, and the end of the add-in when
// Outlook's last explorer has closed.
#include <algorithm>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "mailcapture/mailsnap_explorer.h"
#include "mailcapture/mailsnap_inspector.h"
#include "mailcapture/mailsnap_main.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"

namespace outlook = platform::outlook;

namespace {

// Whether the wrapper's explorer still answers; one that was terminated
// (no explorer) does not.
bool Answers(const MailsnapExplorer& wrapper) {
  try {
    Required(wrapper.mExplorer().get()).Caption();
    return true;
  } catch (...) {
    return false;
  }
}

template <typename Wrapper>
size_t PositionOf(const std::vector<std::shared_ptr<Wrapper>>& list, const Wrapper* wrapper) {
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == wrapper; });
  return found == list.end() ? 0 : static_cast<size_t>(found - list.begin()) + 1;
}

}  // namespace

void MailsnapMain::AddExplorer(const std::shared_ptr<outlook::Explorer>& explorer) {
  GuardedSteps steps(mAppLog.get(), mTraceInfo, "AddExplorer error ", ":", mErrorText);
  steps.Run([&] { steps.Trace("AddExp called for: " + Required(explorer.get()).Caption()); });
  steps.SetLabel("Init handler");
  RemoveDeadExplorers();
  steps.SetLabel("Call initialise");
  auto wrapper = std::make_shared<MailsnapExplorer>(calls_);
  wrapper->Initialize(mAppLog.get(), this, explorer);
  // A wrapper whose Initialize failed is listed all the same.
  steps.SetLabel("Add handler to list");
  mExplorerList.push_back(std::move(wrapper));
  steps.Trace("AddExp complete");
}

void MailsnapMain::AddInspector(const std::shared_ptr<outlook::Inspector>& inspector) {
  GuardedSteps steps(mAppLog.get(), mTraceInfo, "AddInspector error ", ":", mErrorText);
  steps.Trace("AddInspector called");
  steps.SetLabel("init insp handler");
  auto wrapper = std::make_shared<MailsnapInspector>(calls_);
  wrapper->Initialize(mAppLog.get(), this, inspector);
  steps.SetLabel("add insp handler");
  mInspectorList.push_back(std::move(wrapper));
}

void MailsnapMain::RemoveDeadExplorers() {
  if (terminated_) return;
  GuardedSteps steps(mAppLog.get(), mTraceInfo, "RemDeadExplorer error ", ":", mErrorText);
  steps.Trace("RemoveDeadExplorers called");
  // After each removal the pass starts again from the first position.
  for (bool removed = true; removed;) {
    removed = false;
    for (size_t i = 0; i < mExplorerList.size(); ++i) {
      if (Answers(*mExplorerList[i])) continue;
      steps.Trace("Removed dead: " + std::to_string(i + 1));
      std::shared_ptr<MailsnapExplorer> dead = std::move(mExplorerList[i]);
      mExplorerList.erase(mExplorerList.begin() + static_cast<std::ptrdiff_t>(i));
      dead->Drop();
      calls_.Retire(std::move(dead));
      removed = true;
      break;
    }
  }
  steps.Trace("Explorer list: " + std::to_string(mExplorerList.size()));
}

void MailsnapMain::RemoveExplorer(MailsnapExplorer* explorer) {
  if (terminated_) return;
  GuardedSteps steps(mAppLog.get(), mTraceInfo, "RemExplorer error ", ":", mErrorText);
  steps.Trace("RemoveExplorer called");
  RemoveDeadExplorers();
  if (size_t position = PositionOf(mExplorerList, explorer); position != 0) {
    steps.Trace("Removed: " + std::to_string(position));
    std::shared_ptr<MailsnapExplorer> removed = std::move(mExplorerList[position - 1]);
    mExplorerList.erase(mExplorerList.begin() + static_cast<std::ptrdiff_t>(position - 1));
    removed->Terminate();
    calls_.Retire(std::move(removed));
  }
  // Also when the closing wrapper was no longer listed. Only a count read
  // as 0 ends the add-in: one that cannot be read says nothing of the
  // windows still open, and the add-in then ends at the disconnection.
  bool none_left = false;
  steps.Run([&] { none_left = Required(mExplorers.get()).Count() == 0; });
  if (none_left) {
    steps.Trace("last explorer gone - clean up");
    Terminate();
  }
}

void MailsnapMain::RemoveInspector(MailsnapInspector* inspector) {
  if (terminated_) return;
  GuardedSteps steps(mAppLog.get(), mTraceInfo, "RemInspector error ", ":", mErrorText);
  steps.Trace("RemoveInspector called");
  if (size_t position = PositionOf(mInspectorList, inspector); position != 0) {
    steps.Trace("Removed");
    std::shared_ptr<MailsnapInspector> removed = std::move(mInspectorList[position - 1]);
    mInspectorList.erase(mInspectorList.begin() + static_cast<std::ptrdiff_t>(position - 1));
    removed->Terminate();
    calls_.Retire(std::move(removed));
  }
}
