// The fixture of the reports' sessions in the host: the add-in loaded from
// its registration in a temporary system root, a tracked day (11 March
// 2024) in its data folder and a stopped clock at 18:00; sessions played
// by outlook-host, the user working through the menu and the "Create
// Reports" dialog.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/addin_shared/installed_addin_test.h"
#include "tests/support/running_tracker.h"

constexpr int kExitedByRule = 3;  // outlook-host ended by a fail ... exit rule

// The report dialog: the daily report to the boss, no report now.
constexpr const char* kDailySchedule =
    "click \"Create &Reports...\"\n"
    "dialog tick OneOffCheck off\n"
    "dialog tick DailyCheck on\n"
    "dialog type DailyEmail boss@example.com\n"
    "dialog click Command1\n";
// Two mails to select, delivered before the add-in comes.
constexpr const char* kTwoMails =
    "mail deliver subject=One from=ann@example.com to=me@example.com\n"
    "mail deliver subject=Two from=ann@example.com to=me@example.com\n";
constexpr const char* kTwoSelections = "explorer folder Inbox\nexplorer select One\nexplorer select Two\n";
// The report dialog: no daily report, no report now.
constexpr const char* kNoDailySchedule =
    "click \"Create &Reports...\"\n"
    "dialog tick OneOffCheck off\n"
    "dialog tick DailyCheck off\n"
    "dialog click Command1\n";

class ReportEndToEndTest : public InstalledAddInTest {
 protected:
  ReportEndToEndTest() {
    // The installation's top folder holds every resource: the report
    // templates and the dialog's pictures too.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TV_SOURCE_DIR) / "resources")) {
      const std::filesystem::path target = std::filesystem::path(root_) / "install" / entry.path().filename();
      if (entry.is_regular_file() && !std::filesystem::exists(target)) std::filesystem::copy_file(entry.path(), target);
    }
    // The first line of the granule the tracker's granularizer is still
    // writing: the import leaves it to a later run.
    writing_.emplace();
    std::ofstream(Data("tracker_granules20240311.out"))
        << kTrackedDay
        << "<slot><StartTime>37200</StartTime><EndTime>37500</EndTime><AppType>8</AppType><KeyEntry>1</KeyEntry>"
           "<WindowText>still written - Notepad</WindowText></slot>\n";
  }

  // The tracked day: a document, then a spreadsheet.
  static constexpr const char* kTrackedDay =
      "<header></header>\n"
      "<slot><StartTime>32400</StartTime><EndTime>34200</EndTime><AppType>2</AppType><KeyEntry>1</KeyEntry>"
      "<WordDocName>Plan, \"final\".doc</WordDocName></slot>\n"
      "<slot><StartTime>36000</StartTime><EndTime>37200</EndTime><AppType>3</AppType><KeyEntry>1</KeyEntry>"
      "<ExcelDocName>Costs.xls</ExcelDocName></slot>\n";

  // The files of `folder` whose names end in `suffix`.
  static std::vector<std::string> Files(const std::filesystem::path& folder, const std::string& suffix) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().ends_with(suffix)) names.push_back(entry.path().filename().string());
    }
    return names;
  }
  std::filesystem::path SentFiles() const { return std::filesystem::path(root_) / "profiles" / "Default" / "outbox"; }
  // The subjects of the report mails in Sent Items.
  int SentReports() { return Count(Play("dump 'Sent Items'\n"), "Tallyvane Report ("); }

  // The daily report to the boss, last sent as stored by an earlier session.
  static void DailyReportsTo(const std::string& last_sent) {
    SetProductText(HKEY_CURRENT_USER, "Daily Report Email Address", "boss@example.com");
    SetProductText(HKEY_CURRENT_USER, "Daily Report Last Sent", last_sent);
  }
  // On Tuesday 12 March. The tracker ended with Monday, keeping back the
  // granule it was writing (its slots wait for its next start): Monday's
  // file ends with a whole granule, which no tracker writes any more.
  void OnTuesday() {
    writing_.reset();
    std::ofstream(Data("tracker_granules20240311.out")) << kTrackedDay;
    SetDay(1);
  }
  // On Tuesday, with Monday's daily report due and no period recorded yet.
  void MondaysReportDue() {
    OnTuesday();
    DailyReportsTo("3/11/2024");
    SetProductText(HKEY_CURRENT_USER, "Daily Report Period Sent", "");
  }

  // The granularizer writing the granule still written, until the tracker
  // ends with Monday.
  std::optional<testing_support::GranularizerWriting> writing_;
};
