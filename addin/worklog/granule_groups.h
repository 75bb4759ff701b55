// The primary lines of the granule in hand and of the one before it, with
// the item each line made or extended. A granule may hold several
// activities, each on a primary line of its own: a continuation extends
// the item of its own activity, and a detail enriches the item of the
// primary it was written for, never another activity's item.
#pragma once

#include <string>
#include <vector>

#include "addin/hub/work_log_service.h"
#include "addin/worklog/slot_fields.h"
#include "platform/locale/date_format.h"

struct ActivityFields;

class GranuleGroups {
 public:
  using Date = platform::locale::Date;

  struct Primary {
    std::string application;
    std::string description;
    // The keys a primary of a coarse level keeps and a detail written for
    // it shares ("" when the line lacks the key).
    std::vector<std::string> kept;
    WorkLog::AppointmentPtr item;  // null when the line made no item
    std::vector<std::string> details;  // the detail lines it received
  };
  struct Group {
    int64_t end = -1;  // minutes; -1 before the first line
    std::vector<Primary> primaries;
  };

  // Forgets both granules: the next line starts afresh.
  void Clear();
  // A line ending at `end`: a later end makes the granule in hand the
  // previous one.
  void Enter(Date end);
  void AddPrimary(const SlotFields& slot, const ActivityFields& fields, WorkLog::AppointmentPtr item);

  // The previous granule, when it ended at `end`; else null (it was not
  // read in this run, or a granule is missing in between).
  const Group* PreviousEndingAt(Date end) const;
  const Group& current() const { return current_; }

  // The primary of the granule in hand a detail line was written for: the
  // first whose kept keys the detail shares and that has not received this
  // very line yet (a detail that fits several primaries comes once for
  // each); else the first primary. Null when the granule has none.
  Primary* PrimaryOfDetail(const SlotFields& detail, const std::string& line);

  // The primary of `group` whose activity a continuation carries on and
  // whose item no line of the granule in hand carries on yet: two primaries
  // of one activity (a document in two windows) are each carried on by a
  // line of their own.
  const Primary* PrimaryContinuedBy(const Group& group, const ActivityFields& fields) const;

 private:
  Group previous_;
  Group current_;
};
