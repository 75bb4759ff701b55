// A work log over a fresh store: its own data folder, registry and system
// root, an installation folder holding the form and the list view, US
// English settings and a manual clock at Monday 11 March 2024 18:00. The
// work log is set up as the hub's start does it; the import is ready.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/worklog/tallyvane_data_handler.h"
#include "addin/worklog/tallyvane_work_log.h"
#include "platform/locale/automation_date.h"
#include "platform/outlook/outlook.h"
#include "tests/addin_shared/add_in_environment.h"
#include "tests/addin_worklog/fake_work_log_hub.h"
#include "tests/support/running_tracker.h"

class WorkLogTest : public AddInEnvironment {
 protected:
  using Date = platform::locale::Date;

  WorkLogTest();
  ~WorkLogTest() override;

  // The add-in's start: hub, work log (folder, views, form) and import.
  void Start();
  // Ends the add-in and the session, then opens both again.
  void Restart();
  void Stop();

  // The installation folder; the form and view files can be changed there.
  std::string InstallFile(const std::string& name) const;

  // A granule line: times in seconds after midnight and further elements
  // given as "<Key>value</Key>" text.
  static std::string Line(int start, int end, const std::string& elements);
  static std::string Word(int start, int end, const std::string& document, const std::string& more = "");
  // Writes the day's granule file: the header, then the lines (after those
  // written before, with `append`). Today's file ends as it does while the
  // tracker's granularizer writes it, with the first line of a granule at
  // 23:55 that the import leaves to a later run: every granule of `lines`
  // is whole. The granularizer goes on writing until the test ends.
  void WriteGranules(Date day, const std::vector<std::string>& lines, bool append = false);
  std::string GranuleFile(Date day) const;
  std::string History() const;


 public:
  struct Row {
    std::string subject;
    std::string start;  // "hh:mm"
    std::string end;
    std::string project;
    bool operator==(const Row&) const = default;
  };

 protected:
  // The work log's items in start order.
  std::vector<Row> Rows();
  std::vector<std::shared_ptr<platform::outlook::AppointmentItem>> LogItems();
  std::shared_ptr<platform::outlook::MAPIFolder> Folder() { return work_log->GetSyncedWorkLog(false); }

  static Date Day(int y, int m, int d) { return platform::locale::FromParts(y, m, d); }
  static Date At(Date day, int h, int m) { return day + (h * 60 + m) / 1440.0; }
  Date today() const { return Day(2024, 3, 11); }

  std::filesystem::path install_;
  std::map<Date, std::vector<std::string>> granule_lines_;
  std::optional<testing_support::GranularizerWriting> writing_;
  std::shared_ptr<platform::outlook::Application> app;
  std::unique_ptr<FakeWorkLogHub> hub;
  std::shared_ptr<TallyvaneWorkLog> work_log;
  std::shared_ptr<TallyvaneDataHandler> import;
};

std::ostream& operator<<(std::ostream& out, const WorkLogTest::Row& row);
