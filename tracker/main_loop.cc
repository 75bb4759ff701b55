#include "tracker/main_loop.h"

#include "common/trace.h"
#include "tracker/data_page.h"
#include "tracker/sampler.h"
#include "tracker/tray.h"
#include "tracker/tray_menu.h"
#include "tracker/tray_state.h"

TV_VERSION_RECORD(main_loop_cc)

namespace tracker {
namespace {

// Every 61st tick refreshes the tray, as the icon may have been lost when
// the notification area restarted.
constexpr int kRefreshTicks = 60;

}  // namespace

int winMainLoop() {
  TRACE_FUNCTION("[tracker]", "winMainLoop");
  TrayState& tray = trayState();
  int refreshCount = 0;
  MSG msg = {};
  for (;;) {
    if (GetMessage(&msg, nullptr, 0, 0) == -1) continue;
    switch (msg.message) {
      case WM_TRAYMENU:
        if (showTrayMenu()) {
          flushPendingSlot();
          return 1;
        }
        break;
      case WM_TRAYDBLCLK:
        if (tray.tallynetMode && !tray.tallyvaneMode) winLaunchTallynet();
        break;
      case WM_POWERBROADCAST:
        TRACE(2, "received WM_POWERBROADCAST message " << msg.wParam);
        if (msg.wParam == PBT_APMSUSPEND) {
          TRACE(2, "power suspend - flush out current slot");
          processTimerPop(true, false);
        } else if (msg.wParam == PBT_APMRESUMESUSPEND || msg.wParam == PBT_APMRESUMECRITICAL) {
          TRACE(2, "power restore - discard previous slot");
          processTimerPop(false, true);
        }
        break;
      case WM_HOTKEY:
        winToggleEnabled();
        break;
      case WM_TIMER:
        if (msg.wParam != SAMPLE_TIMER_ID) break;
        if (tray.userEnabled) processTimerPop(false, false);
        if (++refreshCount > kRefreshTicks) {
          winUpdateSystray();
          refreshCount = 0;
        }
        break;
      case WM_HOOKMOUSE:
        if (tray.userEnabled) processMouseMsg(msg);
        break;
      case WM_HOOKKBD:
        if (tray.userEnabled) processKbdMsg(msg);
        break;
      case WM_DESTROY:
      case WM_QUIT:
        TRACE(3, "got a WM_QUIT/WM_DESTROY; exiting main loop");
        flushPendingSlot();
        winTerm();
        return static_cast<int>(msg.wParam);
      default:
        break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace tracker
