// A report's world for tests: the add-in environment (own registry, data
// folder, manual clock, US English), a store with a work-log folder and the
// default calendar, the report templates installed from the source tree,
// and a hub stand-in that gives the report code what the hub gives it.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "addin-shared/host_calls.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/product_key.h"
#include "addin/hub/report_service.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/reports/reports_makers.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/events/event_queue.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/recurrence_pattern.h"
#include "platform/outlook/user_properties.h"
#include "platform/outlook/variant.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "tests/addin_hub/made_by_maker.h"
#include "tests/addin_shared/add_in_environment.h"
#include "tests/addin_shared/recording_log.h"
#include "tests/addin_reports/fake_report_hub.h"

class ReportTest : public AddInEnvironment {
 protected:
  using Date = platform::locale::Date;

  // Resets the shared event, message-box and pump state first, so nothing queued by an earlier
  // test leaks into this one. The hub's report pointer is set before Initialize, so the hub
  // already points at the report when the report is initialized.
  ReportTest() {
    platform::events::Clear();
    platform::ui::ResetMessageBoxes();
    platform::ui::ClearPumpActions();
    hub_.app = platform::outlook::Application::Open("Test");
    // The work log is created as a subfolder of this folder, with the same type argument that
    // selected it.
    calendar_ = hub_.app->GetNamespace("MAPI")->GetDefaultFolder(9);
    hub_.worklog = calendar_->Folders()->Add("Work Log", 9);
    InstallTemplatesFrom(std::string(TV_SOURCE_DIR) + "/resources");
    hub_.report = &report_;
    report_.Initialize(&hub_, hub_.app, &hub_.log);
  }
  // Terminates the report while the hub, its folders and the application still exist, then
  // releases them in the reverse order of their creation before clearing the events again.
  ~ReportTest() override {
    report_.Terminate();
    platform::ui::ClearPumpActions();
    platform::ui::ResetMessageBoxes();
    hub_.worklog.reset();
    calendar_.reset();
    hub_.app.reset();
    platform::events::Clear();
  }

  // The installation folder the report templates are read from.
  void InstallTemplatesFrom(const std::string& folder) {
    // The path is written to the machine hive under the product key, which is the fixture's own
    // registry rather than the real one.
    RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, "Install Directory", folder);
  }

  static std::shared_ptr<platform::outlook::AppointmentItem> Add(
      const std::shared_ptr<platform::outlook::MAPIFolder>& folder, const std::string& subject, Date start,
      long minutes, const std::vector<std::pair<std::string, std::string>>& properties = {}) {
    return AddAppointment(folder, subject, start, minutes, properties);
  }
  // An activity of the work log.
  std::shared_ptr<platform::outlook::AppointmentItem> Activity(Date start, long minutes, const std::string& project,
                                                               const std::string& type = "Word",
                                                               const std::string& description = "notes") {
    // The subject joins type and description with a space, so the defaults give "Word notes";
    // People is always stored as an empty string.
    return Add(hub_.worklog, type + " " + description, start, minutes,
               {{"Project", project}, {"Type", type}, {"Description", description}, {"People", ""}});
  }
  std::shared_ptr<platform::outlook::AppointmentItem> Meeting(const std::string& subject, Date start, long minutes,
                                                              const std::string& project = "") {
    // Without a project the meeting gets no user properties at all, not an empty Project.
    if (project.empty()) return Add(calendar_, subject, start, minutes);
    return Add(calendar_, subject, start, minutes, {{"Project", project}});
  }

  struct Built {
    std::string text;
    std::string csv_path;
    std::string csv;
    // Starts as kComplete and is overwritten through BuildReport's out parameter.
    TallyvaneReport::BuildOutcome outcome = TallyvaneReport::BuildOutcome::kComplete;
  };
  // The report text is returned, and csv_path is filled by BuildReport; the CSV is read only when
  // that path is non-empty, otherwise csv stays empty.
  Built Build(Date from, Date to, int32_t type, bool text = false, bool work_days = false, bool all_day = true) {
    Built built;
    built.text = report_.BuildReport(from, to, type, true, true, built.csv_path, text, work_days, all_day,
                                     built.outcome);
    if (!built.csv_path.empty()) built.csv = ReadFile(built.csv_path);
    return built;
  }

  // The data folder's file names.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    // The names come in whatever order the directory iterator yields, which the standard leaves
    // unspecified, and the iterator throws if the data folder does not exist.
    for (const auto& entry : std::filesystem::directory_iterator(platform::win::DataFolder())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  FakeReportHub hub_;
  // The report comes from the registered makers through the report slot of ServiceMakers, and is
  // built before the constructor body runs.
  std::shared_ptr<TallyvaneReport> made_report_ =
      MadeByMaker<TallyvaneReport>(AddReportsMakers, &ServiceMakers::report);
  // Binds to the object made above; this only works because made_report_ is declared, and so
  // initialized, before this reference.
  TallyvaneReport& report_ = *made_report_;
  std::shared_ptr<platform::outlook::MAPIFolder> calendar_;
};
