// What the hub gives the report code, for tests and benchmarks: strings,
// settings, utilities, the Outlook application and the work-log folder;
// syncs and trips to the work log are only counted. And a way to fill the
// store with appointments.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "addin-shared/host_calls.h"
#include "addin/hub/report_service.h"
#include "platform/locale/automation_date.h"
#include "platform/office/automation_error.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/user_properties.h"
#include "platform/outlook/variant.h"
#include "tests/addin_shared/fake_core_services.h"

class FakeReportHub : public FakeCoreServices<ReportHub> {
 public:
  FakeReportHub() { InitializeCoreServices(); }
  std::shared_ptr<platform::outlook::Application> Application() override { return app; }
  HostCalls& Calls() override { return calls; }
  Report& ReportService() override { return *report; }
  WorkLog& WorkLogService() override { throw std::runtime_error("the work log is not built"); }
  void CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed, bool createCSVFile,
                    bool HTMLFormat, bool WorkDayOnly, const std::string& emailTo,
                    bool includeAllDayMeetings) override {
    report->CreateReport(startDate, enddate, reportType, detailed, createCSVFile, HTMLFormat, WorkDayOnly, emailTo,
                         includeAllDayMeetings);
  }
  bool SyncData(int32_t& numDays, bool) override {
    syncs.push_back(numDays);
    return !sync_fails;
  }
  ImportShortfall LastImportShortfall() const override { return shortfall; }
  std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() override { return worklog; }
  void GoToTasklog(bool) override { ++went_to_log; }
  // As the hub does: nothing when the property could not be read.
  std::optional<platform::outlook::Variant> GetAttribute(const std::string& attrib, const ItemPtr& item) override {
    try {
      auto property = item->UserProperties()->Item(attrib);
      return property ? property->Value() : platform::outlook::Variant();
    } catch (const platform::office::AutomationError&) {
      return std::nullopt;
    }
  }
  bool Terminated() const override { return terminated; }

  HostCalls calls;
  std::shared_ptr<platform::outlook::Application> app;
  std::shared_ptr<platform::outlook::MAPIFolder> worklog;
  Report* report = nullptr;
  std::vector<int32_t> syncs;
  int went_to_log = 0;
  bool terminated = false;
  bool sync_fails = false;
  // Why a sync that fails gave nothing.
  ImportShortfall shortfall = ImportShortfall::kFailed;
};

// A saved appointment in `folder` with text user properties, of
// `message_class` (a class the store knows) or the folder's own.
inline std::shared_ptr<platform::outlook::AppointmentItem> AddAppointment(
    const std::shared_ptr<platform::outlook::MAPIFolder>& folder, const std::string& subject,
    platform::locale::Date start, long minutes,
    const std::vector<std::pair<std::string, std::string>>& properties = {}, const std::string& message_class = "") {
  auto item = platform::outlook::AsAppointmentItem(folder->Items()->Add(message_class));
  item->SetSubject(subject);
  item->SetStart(start);
  item->SetDuration(minutes);
  for (const auto& [name, value] : properties) {
    item->UserProperties()->Add(name, platform::outlook::kOlText)->SetValue(value);
  }
  item->Save();
  return item;
}
