/*
 * Registers factories on the given makers, so each call to one builds a new shared work log or
 * data handler.
 */
#include "addin/worklog/worklog_makers.h"

#include <memory>

#include "addin/worklog/tallyvane_data_handler.h"
#include "addin/worklog/tallyvane_work_log.h"

void AddWorkLogMakers(ServiceMakers& makers) {
  makers.work_log = [] { return std::make_shared<TallyvaneWorkLog>(); };
  makers.data_handler = [] { return std::make_shared<TallyvaneDataHandler>(); };
}
