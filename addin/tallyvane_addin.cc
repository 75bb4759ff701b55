// The add-in library's entry points: the connection factory the host calls
// for "Tallyvane.Connect", the registration calls, and the makers of the
// services this build holds. Only this file and each folder's maker function
// name the concrete services; everything else reaches them through the
// interfaces in addin/hub/.
#include <memory>
#include <string>

#include "addin/hub/connect.h"
#include "addin/hub/service_makers.h"
#include "platform/office/add_in_connection.h"
#include "platform/office/add_in_registration.h"

#ifdef TV_HAVE_ADDIN_WORKLOG
#include "addin/worklog/worklog_makers.h"
#endif
#ifdef TV_HAVE_ADDIN_PROJECTS
#include "addin/projects/projects_makers.h"
#endif
#ifdef TV_HAVE_ADDIN_EXPLORER
#include "addin/explorer/explorer_makers.h"
#endif
#ifdef TV_HAVE_ADDIN_REPORTS
#include "addin/reports/reports_makers.h"
#endif

namespace {

constexpr const char* kProgId = "Tallyvane.Connect";

// A service whose folder is not in the build keeps an empty maker. Each
// service folder adds its makers here, inside its own TV_HAVE_ADDIN_<NAME>,
// through the maker function its own tests use.
ServiceMakers BuiltServices() {
  ServiceMakers makers;
#ifdef TV_HAVE_ADDIN_WORKLOG
  AddWorkLogMakers(makers);
#endif
#ifdef TV_HAVE_ADDIN_PROJECTS
  AddProjectsMakers(makers);
#endif
#ifdef TV_HAVE_ADDIN_EXPLORER
  AddExplorerMakers(makers);
#endif
#ifdef TV_HAVE_ADDIN_REPORTS
  AddReportsMakers(makers);
#endif
  return makers;
}

}  // namespace

extern "C" platform::office::AddInConnection* tv_create_addin(const char* prog_id) {
  if (prog_id == nullptr || std::string(prog_id) != kProgId) return nullptr;
  return new Connect(BuiltServices());
}

extern "C" long DllRegisterServer() {
  return platform::office::RegisterAddIn(
      {kProgId, "Tallyvane", "Tallyvane Outlook AddOn", platform::office::kLoadAtStartup,
       platform::office::LibraryContaining(reinterpret_cast<const void*>(&DllRegisterServer))});
}

extern "C" long DllUnregisterServer() { return platform::office::UnregisterAddIn(kProgId); }
