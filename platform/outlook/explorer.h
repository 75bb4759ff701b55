// A folder window. Events: Activate, BeforeMaximize(Cancel),
// BeforeMinimize(Cancel) and BeforeViewSwitch(NewView, Cancel) are raised
// synchronously, as is Close; FolderSwitch (after CurrentFolder is set) and
// SelectionChange (after the harness selects) are queued for the next pump.
//
// Close: the window leaves Explorers first (Count no longer includes it),
// then Close is raised while Caption still answers; afterwards every call
// raises.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/events.h"
#include "platform/outlook/session_object.h"
#include "platform/outlook/window_state.h"

namespace platform::office {
class CommandBars;
}

namespace platform::outlook {

class Item;
class MAPIFolder;
class Selection;

// Panes for IsPaneVisible.
constexpr int kOlPreview = 3;

class Explorer : public SessionObject, public std::enable_shared_from_this<Explorer> {
 public:
  Explorer(std::weak_ptr<Session> session, std::shared_ptr<MAPIFolder> folder);

  std::string Caption();
  std::shared_ptr<MAPIFolder> CurrentFolder();  // null when none
  // Switches at once and queues FolderSwitch. The view becomes the folder's
  // current one and the selection the one last made in that folder in this
  // window (none on a first visit).
  void SetCurrentFolder(const std::shared_ptr<MAPIFolder>& folder);
  std::string CurrentView();
  // Raises for a name the folder has no view of; raises BeforeViewSwitch and,
  // unless cancelled, switches (the same name again refreshes).
  void SetCurrentView(const std::string& name);
  std::shared_ptr<platform::outlook::Selection> Selection();
  bool IsPaneVisible(int pane);
  // True when the folder is shown (also beside the current one); raises
  // before version 11.
  bool IsFolderSelected(const std::shared_ptr<MAPIFolder>& folder);
  // Raises while the bars are not ready.
  std::shared_ptr<platform::office::CommandBars> CommandBars();
  void Close();
  // Brings the window to the front and raises Activate.
  void Activate();

  Event<> OnActivate;
  Event<bool&> OnBeforeMaximize;
  Event<bool&> OnBeforeMinimize;
  Event<const std::string&, bool&> OnBeforeViewSwitch;
  Event<> OnFolderSwitch;
  Event<> OnSelectionChange;
  Event<> OnClose;

  // --- harness ---
  void SetCommandBars(std::shared_ptr<platform::office::CommandBars> bars) { bars_ = std::move(bars); }
  // The next `reads` reads of CommandBars raise.
  void SetCommandBarsNotReady(int reads) { bars_not_ready_ = reads; }
  // Queues SelectionChange.
  void SetSelection(std::vector<std::shared_ptr<Item>> items);
  void SetPaneVisible(int pane, bool visible) { panes_[pane] = visible; }
  void SetFoldersShownBeside(std::vector<std::shared_ptr<MAPIFolder>> folders);
  // Raise BeforeMaximize / BeforeMinimize; false when a sink cancelled.
  bool Maximize();
  bool Minimize();

  // --- for the object model ---
  WindowState state() const { return state_; }
  void set_state(WindowState state) { state_ = state; }
  uint64_t activated() const { return activated_; }

 protected:
  void CheckUsable(const char* member) const override;

 private:
  std::shared_ptr<MAPIFolder> folder_;
  std::string view_;
  std::vector<std::shared_ptr<Item>> selection_;
  std::map<int64_t, std::vector<std::shared_ptr<Item>>> selection_by_folder_;
  std::vector<std::shared_ptr<MAPIFolder>> beside_;
  std::map<int, bool> panes_{{kOlPreview, true}};
  std::shared_ptr<platform::office::CommandBars> bars_;
  int bars_not_ready_ = 0;
  WindowState state_ = WindowState::kOpen;
  uint64_t activated_ = 0;
};

}  // namespace platform::outlook
