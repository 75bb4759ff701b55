// The hub's report operations: the report dialog, and the report mails,
// scheduled reports and problem reports, whose work the report object does.
#include "addin-shared/guarded_steps.h"
#include "addin/hub/tallyvane_main.h"

void TallyvaneMain::ShowReportForm() {
  if (terminated_) return;
  Steps("Showreportform").Run([&] { ReportDialogService().ShowMe(); });
}

void TallyvaneMain::CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed, bool createCSVFile,
                                 bool HTMLFormat, bool WorkDayOnly, const std::string& emailTo,
                                 bool includeAllDayMeetings) {
  if (terminated_) return;
  // Every argument goes through unchanged. A failure, including a missing report object, is logged
  // under the prefix, and the caller gets no sign of it.
  Steps("CreateReport error ").Run([&] {
    ReportService().CreateReport(startDate, enddate, reportType, detailed, createCSVFile, HTMLFormat, WorkDayOnly,
                                 emailTo, includeAllDayMeetings);
  });
}

// The hub also calls this each time a mail item is added, after re-checking its windows.
void TallyvaneMain::CreateScheduledReports() {
  if (terminated_) return;
  Steps("CreateScheduledReports error ").Run([&] { ReportService().CreateScheduledReports(); });
}

void TallyvaneMain::ReportProblem(const std::string& body, Date day, bool All, bool cancelled) {
  // Returns before reaching the report object when cancelled is true, so the cancelled it passes
  // on is always false.
  if (terminated_ || cancelled) return;
  Steps("ReportProblem error ").Run([&] { ReportService().ReportProblem(body, day, All, cancelled); });
}
