// The add-in's commands in one explorer window: the pop-up menu
// "&Tallyvane" on "Menu Bar" in front of Outlook's Help menu, and four
// controls on "Standard" in front of Outlook's help button (refresh, a
// product-icon button, the project combo and "&Unselect all"). Every
// control is temporary, tagged with the explorer number, and bound to its
// handler (explorer_commands.cc) for as long as this object holds it.
//
// Calling order: Initialize; CreateToolbars until it answers true;
// ListAvailable and RefreshProjectList at any time; Terminate last. A
// handler's failing step is logged under the handler's name and the next
// step runs. Outlook's thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "addin-shared/log_sink.h"
#include "platform/office/event_source.h"

namespace platform::office {
class CommandBar;
class CommandBarButton;
class CommandBarComboBox;
class CommandBarControl;
class CommandBarPopup;
class Picture;
}  // namespace platform::office
namespace platform::outlook { class Explorer; }

class GuardedSteps;
class HostCalls;
class TallyvaneStrings;
class WindowsHub;

class TallyvaneToolbars : public std::enable_shared_from_this<TallyvaneToolbars> {
 public:
  // The button commands of the explorer command table, in its order.
  enum Command {
    kGoToTasklog,
    kViewSettings,
    kCreateReport,
    kSetProject,
    kTableTasklog,
    kRefreshTasklog,
    kRefreshButton,
    kClearChecks,
    kQuickStart,
    kFAQ,
    kUpdates,
    kReportProblem,
    kAbout,
    kCommandCount
  };

  void Initialize(WindowsHub* main, LogSink* LogObj, int32_t id);
  // Lets go of every control (their handlers end) and of the hub and log.
  void Terminate();
  // True when the explorer's command bars could be reached (whatever then
  // failed step by step); false while they cannot, with nothing touched.
  bool CreateToolbars(const std::shared_ptr<platform::outlook::Explorer>& Explorer);
  // Enables or disables "View Activities in a &List".
  void ListAvailable(bool available);
  // Refills the project combo: its prompt, the projects, "No Project".
  void RefreshProjectList();

  std::string mTraceInfo;

  // One entry of the product menu (tallyvane_toolbars.cc holds the table).
  struct MenuEntry;

 private:
  struct BoundButton {
    std::shared_ptr<platform::office::CommandBarButton> control;
    platform::office::Subscription subscription;
  };

  // Building.
  void AddStandardControls(platform::office::CommandBar& standard, GuardedSteps& steps);
  std::shared_ptr<platform::office::CommandBarControl> AddStandardControl(platform::office::CommandBar& standard,
                                                                         int type, const std::string& parameter,
                                                                         int before, bool combo,
                                                                         GuardedSteps& steps);
  void AddProductMenu(platform::office::CommandBar& menu_bar, GuardedSteps& steps);
  void AddMenuEntries(const std::shared_ptr<platform::office::CommandBarPopup>& popup, const MenuEntry* first,
                      const MenuEntry* last, GuardedSteps& steps);
  void SetProductIcon(platform::office::CommandBarControl* control, const char* missing, bool log_set,
                      GuardedSteps& steps);
  void SetRefreshPicture(platform::office::CommandBarControl* control, GuardedSteps& steps);
  void Bind(Command command, const std::shared_ptr<platform::office::CommandBarControl>& control);
  void BindCombo(const std::shared_ptr<platform::office::CommandBarControl>& control);
  const TallyvaneStrings& Strings() const;
  std::string Numbered(const std::string& text) const;

  // The handlers (explorer_commands.cc).
  void RunCommand(Command command);
  void mProjectSetButton_Change(const std::shared_ptr<platform::office::CommandBarComboBox>& Ctrl);
  void Import(GuardedSteps& steps);
  // A new set-project dialog, which the hub keeps until it unloads.
  void ShowSetProjectForm(WindowsHub& hub);

  WindowsHub* mMain = nullptr;
  LogSink* mLog = nullptr;
  HostCalls* mCalls = nullptr;
  int32_t mId = 0;
  std::string mStepLabel;
  std::shared_ptr<platform::office::CommandBarPopup> mProductMenu;
  std::shared_ptr<platform::office::CommandBarPopup> mHelpMenu;
  std::shared_ptr<platform::office::CommandBarButton> mClearTicksButton;
  std::array<BoundButton, kCommandCount> mCommands;
  std::shared_ptr<platform::office::CommandBarComboBox> mProjectSetButton;
  platform::office::Subscription mProjectSetSubscription;
};
