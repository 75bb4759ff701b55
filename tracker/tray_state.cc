#include "tracker/tray_state.h"

#include "common/version.h"

TV_VERSION_RECORD(tray_state_cc)

namespace tracker {

TrayState& trayState() {
  static TrayState state;
  return state;
}

}  // namespace tracker
