#include "tracker/project_menu.h"

#include <string>
#include <vector>

#include "common/trace.h"
#include "common/winutils.h"
#include "tracker/project_list.h"
#include "tracker/tray.h"
#include "tracker/tray_state.h"

TV_VERSION_RECORD(project_menu_cc)

namespace tracker {
namespace {

// The tip is kept within the 512 characters it has always had.
constexpr size_t kMaxTip = 511;

// The tip names the project whenever one was chosen, even an empty name.
void setOverrideProject(const std::string& project, bool named) {
  TrayState& tray = trayState();
  tray.overrideProject = project;
  tray.tip = named ? ("Override Project: " + project).substr(0, kMaxTip) : std::string(kTrayTitle);
}

}  // namespace

void winPopulateProjectMenu(HMENU menu) {
  TRACE_FUNCTION("[tracker]", "winPopulateProjectMenu");
  if (menu == nullptr) return;
  std::string list;
  std::string current;
  // The list is read whatever its length; the add-in writes every project.
  const bool haveList = winGetRegistryText("Project List", list, HKEY_CURRENT_USER);
  char currentBuffer[256] = {};
  const bool haveCurrent = winGetRegistryKey("Current Project", currentBuffer, sizeof currentBuffer,
                                             HKEY_CURRENT_USER);
  if (haveCurrent) current = currentBuffer;
  const bool currentSet = haveCurrent && !current.empty();

  for (int count = GetMenuItemCount(menu); count > 0; --count) DeleteMenu(menu, 0, MF_BYPOSITION);

  if (!InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING, NO_OVERRIDE_PROJECT, "No Override Project")) {
    TRACE(3, "failed to insert No Project submenu item");
  }
  if (!currentSet) {
    TRACE(1, "no current project so check  'No Project'");
    CheckMenuItem(menu, NO_OVERRIDE_PROJECT, MF_BYCOMMAND | MF_CHECKED);
  }
  UINT position = 1;
  bool matched = false;
  if (haveList && !list.empty()) {
    TRACE(1, "parse project list " << list);
    for (const std::string& name : splitProjectList(list)) {
      const bool checked = currentSet && name == current;
      matched = matched || checked;
      TRACE(1, "add submenu #" << position << " of:" << name);
      InsertMenu(menu, position, MF_BYPOSITION | MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED),
                 OVERRIDE_PROJECT_BASE + position, name.c_str());
      ++position;
    }
  }
  if (currentSet && !matched) {
    TRACE(3, "have current project not in list so check and gray out " << current);
    InsertMenu(menu, position, MF_BYPOSITION | MF_STRING | MF_CHECKED | MF_GRAYED, OVERRIDE_PROJECT_BASE,
               current.c_str());
  }
  setOverrideProject(current, currentSet);
  winUpdateSystray();
}

void chooseOverrideProject(UINT command) {
  TRACE_FUNCTION("[tracker]", "chooseOverrideProject");
  TRACE(1, "submenu choice " << command);
  if (command == NO_OVERRIDE_PROJECT) {
    setOverrideProject("", false);
    TRACE(2, "using no override project from now on");
    winSetRegistryKey("Current Project", "");
    return;
  }
  const HMENU menu = trayState().projectMenu;
  // An empty project name is a real choice, so the item's existence is asked
  // apart from its text's length. The chosen item may take the check mark:
  // it becomes the current project, and the menu is rebuilt before it shows.
  if (menu == nullptr || CheckMenuItem(menu, command, MF_BYCOMMAND | MF_CHECKED) == static_cast<DWORD>(-1)) {
    return;
  }
  const int length = GetMenuString(menu, command, nullptr, 0, MF_BYCOMMAND);
  std::vector<char> name(static_cast<size_t>(length) + 1, '\0');
  GetMenuString(menu, command, name.data(), length + 1, MF_BYCOMMAND);
  name.back() = '\0';
  setOverrideProject(name.data(), true);
  TRACE(2, "using override project " << name.data() << " from now on");
  winSetRegistryKey("Current Project", name.data());
}

}  // namespace tracker
