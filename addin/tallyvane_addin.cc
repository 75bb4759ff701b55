// The add-in library's entry points: the connection factory the host calls
// for "Tallyvane.Connect", the registration calls, and the makers of the
// services this build holds. Only this file names the concrete services;
// everything else reaches them through the interfaces in addin/hub/.
#include <memory>
#include <string>

#include "addin/hub/connect.h"
#include "addin/hub/service_makers.h"
#include "platform/office/add_in_connection.h"
#include "platform/office/add_in_registration.h"

#ifdef TV_HAVE_ADDIN_WORKLOG
#include "addin/worklog/tallyvane_data_handler.h"
#include "addin/worklog/tallyvane_work_log.h"
#endif
#ifdef TV_HAVE_ADDIN_PROJECTS
#include "addin/projects/project_settings_form.h"
#include "addin/projects/set_project_form.h"
#include "addin/projects/tallyvane_analyser.h"
#include "addin/projects/tallyvane_project_manager.h"
#endif
#ifdef TV_HAVE_ADDIN_EXPLORER
#include "addin/explorer/about_box_form.h"
#include "addin/explorer/tallyvane_explorer.h"
#include "addin/explorer/tallyvane_inspector.h"
#include "addin/explorer/tallyvane_toolbar_utils.h"
#endif
#ifdef TV_HAVE_ADDIN_REPORTS
#include "addin/reports/report_form.h"
#include "addin/reports/tallyvane_report.h"
#endif

namespace {

constexpr const char* kProgId = "Tallyvane.Connect";

// A service whose folder is not in the build keeps an empty maker. Each
// service folder adds its makers here, inside its own TV_HAVE_ADDIN_<NAME>.
ServiceMakers BuiltServices() {
  ServiceMakers makers;
#ifdef TV_HAVE_ADDIN_WORKLOG
  makers.work_log = [] { return std::make_unique<TallyvaneWorkLog>(); };
  makers.data_handler = [] { return std::make_unique<TallyvaneDataHandler>(); };
#endif
#ifdef TV_HAVE_ADDIN_PROJECTS
  makers.project_manager = [] { return std::make_unique<TallyvaneProjectManager>(); };
  makers.analyser = [] { return std::make_unique<TallyvaneAnalyser>(); };
  makers.project_settings_form = [] { return std::make_unique<ProjectSettingsForm>(); };
  makers.set_project_form = [] { return std::make_unique<SetProjectForm>(); };
#endif
#ifdef TV_HAVE_ADDIN_EXPLORER
  makers.explorer = [] { return std::make_unique<TallyvaneExplorer>(); };
  makers.inspector = [] { return std::make_unique<TallyvaneInspector>(); };
  makers.toolbar_utils = [] { return std::make_unique<TallyvaneToolbarUtils>(); };
  makers.about_box = [] { return std::make_unique<AboutBoxForm>(); };
#endif
#ifdef TV_HAVE_ADDIN_REPORTS
  makers.report = [] { return std::make_unique<TallyvaneReport>(); };
  makers.report_form = [] { return std::make_unique<ReportForm>(); };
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
