/*
 * Implements a folder window's members over the session's store. Each member calls Enter under its
 * member's name first and uses the session it returns. The window keeps its current folder, a view
 * name taken from ViewsOfFolder, a selection remembered per folder id, and a state that Close
 * moves from open through closing to closed. Synchronous events fire while a local shared_ptr
 * holds the window. FolderSwitch and SelectionChange are posted with a weak reference and are
 * dropped if the window is gone or closed when they run.
 */
#include "platform/outlook/explorer.h"

#include <strings.h>

#include <cctype>

#include "platform/events/event_queue.h"
#include "platform/outlook/error.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/selection.h"
#include "platform/outlook/session.h"
#include "platform/outlook/view_store.h"

namespace platform::outlook {
namespace {

// The major version: the whole number in the first two characters ("9." is 9).
int MajorVersion(const std::string& version) {
  // Reads at most two leading digits: "11.0" gives 11 and "9.0" gives 9. A text that starts with
  // no digit gives 0, which IsFolderSelected treats as older than 11.
  int major = 0;
  for (size_t i = 0; i < version.size() && i < 2 && std::isdigit(static_cast<unsigned char>(version[i])); ++i) {
    major = major * 10 + (version[i] - '0');
  }
  return major;
}

// The folder's first view in ViewsOfFolder's order, or an empty name when the folder has none;
// both the constructor and SetCurrentFolder take the view from here.
std::string FirstViewName(Session& session, int64_t folder_id) {
  auto views = ViewsOfFolder(session.db(), folder_id);
  return views.empty() ? "" : views.front().name;
}

}  // namespace

Explorer::Explorer(std::weak_ptr<Session> session, std::shared_ptr<MAPIFolder> folder)
    : SessionObject(std::move(session), "Explorer"), folder_(std::move(folder)) {
  // Without a live session or a folder the view stays empty.
  if (auto s = session_ref().lock(); s && folder_) view_ = FirstViewName(*s, folder_->id());
}

void Explorer::CheckUsable(const char* member) const {
  // Only kClosed raises: while Close fires OnClose the state is kClosing, so sinks may still read
  // the window.
  if (state_ == WindowState::kClosed) Raise(Kind(), member, "the window has been closed");
}

std::string Explorer::Caption() {
  Enter("Caption");
  return folder_ ? folder_->Name() : "";
}

std::shared_ptr<MAPIFolder> Explorer::CurrentFolder() {
  Enter("CurrentFolder");
  return folder_;
}

void Explorer::SetCurrentFolder(const std::shared_ptr<MAPIFolder>& folder) {
  auto session = Enter("CurrentFolder");
  if (!folder) Raise(Kind(), "CurrentFolder", "no folder given");
  folder->Name();  // raises for a folder that no longer exists
  // Saves the outgoing folder's selection under its id before switching, so returning restores it:
  // select x in A, switch to B (empty on a first visit), switch back to A and x is selected again.
  if (folder_) selection_by_folder_[folder_->id()] = std::move(selection_);
  folder_ = folder;
  auto remembered = selection_by_folder_.find(folder->id());
  selection_ = remembered == selection_by_folder_.end() ? std::vector<std::shared_ptr<Item>>{} : remembered->second;
  view_ = FirstViewName(*session, folder->id());
  // The queued task holds only a weak reference, so it keeps no released window alive; it fires
  // nothing if the window is gone or closed when the queue runs it.
  std::weak_ptr<Explorer> weak = weak_from_this();
  platform::events::Post(
      [weak] {
        auto self = weak.lock();
        if (self && self->state_ != WindowState::kClosed) self->OnFolderSwitch.Fire();
      },
      "FolderSwitch");
}

std::string Explorer::CurrentView() {
  Enter("CurrentView");
  return view_;
}

void Explorer::SetCurrentView(const std::string& name) {
  auto session = Enter("CurrentView");
  if (!folder_) Raise(Kind(), "CurrentView", "the window shows no folder");
  std::string found;
  for (const auto& v : ViewsOfFolder(session->db(), folder_->id())) {
    // Matched in any case; the stored name keeps the folder's own spelling, and when several match
    // the last one wins.
    if (strcasecmp(v.name.c_str(), name.c_str()) == 0) found = v.name;
  }
  if (found.empty()) Raise(Kind(), "CurrentView", "the folder has no view named \"" + name + "\"");
  // Holds the window alive while sinks run, since a sink may release every other reference.
  auto self = shared_from_this();
  bool cancel = false;
  OnBeforeViewSwitch.Fire(found, cancel);
  // A sink may close the window during the firing, and then the view stays as it was. Each sink
  // sees the cancel flag as the earlier sinks left it.
  if (!cancel && state_ != WindowState::kClosed) view_ = found;
}

std::shared_ptr<Selection> Explorer::Selection() {
  auto session = Enter("Selection");
  return std::make_shared<platform::outlook::Selection>(session, selection_);
}

void Explorer::SetSelection(std::vector<std::shared_ptr<Item>> items) {
  Enter("SetSelection");
  selection_ = std::move(items);
  // Posted like FolderSwitch, with the weak reference checked again when the task runs.
  std::weak_ptr<Explorer> weak = weak_from_this();
  platform::events::Post(
      [weak] {
        auto self = weak.lock();
        if (self && self->state_ != WindowState::kClosed) self->OnSelectionChange.Fire();
      },
      "SelectionChange");
}

bool Explorer::IsPaneVisible(int pane) {
  Enter("IsPaneVisible");
  auto found = panes_.find(pane);
  // A pane that was never set reads as hidden; the preview pane starts visible.
  return found != panes_.end() && found->second;
}

bool Explorer::IsFolderSelected(const std::shared_ptr<MAPIFolder>& folder) {
  auto session = Enter("IsFolderSelected");
  // The version is checked before the null test, so even a null folder raises on older versions.
  if (MajorVersion(session->version()) < 11) {
    Raise(Kind(), "IsFolderSelected", "not available before version 11");
  }
  if (!folder) return false;
  // Folders are compared by id rather than by object, so two objects for one folder match.
  if (folder_ && folder_->id() == folder->id()) return true;
  for (const auto& f : beside_) {
    if (f->id() == folder->id()) return true;
  }
  return false;
}

void Explorer::SetFoldersShownBeside(std::vector<std::shared_ptr<MAPIFolder>> folders) {
  Enter("SetFoldersShownBeside");
  beside_ = std::move(folders);
}

std::shared_ptr<platform::office::CommandBars> Explorer::CommandBars() {
  Enter("CommandBars");
  // Counts down once per failing read: after SetCommandBarsNotReady(2) the first two reads raise
  // and the third returns the bars, or null if none were set.
  if (bars_not_ready_ > 0) {
    --bars_not_ready_;
    Raise(Kind(), "CommandBars", "the command bars are not ready");
  }
  return bars_;
}

void Explorer::Close() {
  auto session = Enter("Close");
  // Removing the window from Explorers may drop its last owner; this keeps it alive through
  // OnClose and the final state change.
  auto self = shared_from_this();
  state_ = WindowState::kClosing;
  // Leaves the collection before OnClose fires, so sinks already see a Count without this window.
  session->explorers()->Remove(this);
  OnClose.Fire();
  state_ = WindowState::kClosed;
}

void Explorer::Activate() {
  auto session = Enter("Activate");
  auto self = shared_from_this();
  // Front treats the window with the largest stamp as the one in front.
  activated_ = session->NextActivation();
  OnActivate.Fire();
}

bool Explorer::Maximize() {
  Enter("Maximize");
  auto self = shared_from_this();
  bool cancel = false;
  OnBeforeMaximize.Fire(cancel);
  // True unless the cancel flag is still set after the last sink; Minimize works the same way.
  return !cancel;
}

bool Explorer::Minimize() {
  Enter("Minimize");
  auto self = shared_from_this();
  bool cancel = false;
  OnBeforeMinimize.Fire(cancel);
  return !cancel;
}

}  // namespace platform::outlook
