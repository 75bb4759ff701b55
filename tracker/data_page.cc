#include "tracker/data_page.h"

#include <string>

#include "common/trace.h"
#include "common/winutils.h"
#include "tracker/data_page_address.h"
#include "tracker/shell_open.h"

TV_VERSION_RECORD(data_page_cc)

namespace tracker {

void winLaunchTallynet() {
  TRACE_FUNCTION("[tracker]", "winLaunchTallynet");
  std::string address = defaultDataPageAddress();
  char displayUrl[256] = {};
  if (winGetRegistryKey("Display URL", displayUrl, sizeof displayUrl, HKEY_CURRENT_USER) &&
      displayUrl[0] != '\0') {
    address = displayUrl;
    TRACE(0, "read in Display URL of " << address);
  }
  if (address.find("%s") == std::string::npos) {
    TRACE(2, "Launch data display URL " << address);
    shellOpen(address);
    return;
  }
  char userId[64] = {};
  if (!winGetRegistryKey("Upload UserID", userId, sizeof userId, HKEY_CURRENT_USER) || userId[0] == '\0') {
    TRACE(3, "failed to find a UserID, and one is needed for the URL " << address);
    return;
  }
  const std::string finalAddress = *dataPageAddress(address, userId);
  TRACE(2, "Launch data display URL " << finalAddress << " for user " << userId);
  shellOpen(finalAddress);
}

}  // namespace tracker
