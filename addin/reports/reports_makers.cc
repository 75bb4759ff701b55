/*
 * Registers makers that create a new TallyvaneReport and a new ReportForm on each call.
 */
#include "addin/reports/reports_makers.h"

#include <memory>

#include "addin/reports/report_form.h"
#include "addin/reports/tallyvane_report.h"

void AddReportsMakers(ServiceMakers& makers) {
  makers.report = [] { return std::make_shared<TallyvaneReport>(); };
  makers.report_form = [] { return std::make_shared<ReportForm>(); };
}
