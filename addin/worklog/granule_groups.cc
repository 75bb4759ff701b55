/*
 * Keeps the primary lines of the granule in hand and of the one before it, so that continuations
 * and details reach the right item. Enter moves the current group into the previous slot whenever
 * a line's end minute changes. AddPrimary records each primary with its kept slot values and item.
 * PrimaryOfDetail and PrimaryContinuedBy search these groups, and Clear forgets both.
 */
#include "addin/worklog/granule_groups.h"

#include <algorithm>

#include "addin/worklog/tallyvane_data_handler.h"
#include "platform/locale/automation_date.h"

namespace {

// What a primary of a coarse level still holds of its slot: a detail
// joins it only when it has the same values there.
const char* const kKeptKeys[] = {"AppType", "AppName", "Project", "BaseURL", "OutlookFolder"};

// The values come in kKeptKeys order, with "" for a missing key, so two lists compare by position.
std::vector<std::string> Kept(const SlotFields& slot) {
  std::vector<std::string> kept;
  for (const char* key : kKeptKeys) kept.push_back(slot.Has(key) ? slot.Text(key) : "");
  return kept;
}

// An empty primary value matches any detail value. For example, a primary {"", "Word", ...} shares
// with a detail {"Doc", "Word", ...}.
bool Shares(const std::vector<std::string>& primary, const std::vector<std::string>& detail) {
  for (size_t i = 0; i < primary.size(); ++i) {
    if (!primary[i].empty() && primary[i] != detail[i]) return false;
  }
  return true;
}

}  // namespace

void GranuleGroups::Clear() {
  previous_ = Group();
  current_ = Group();
}

void GranuleGroups::Enter(Date end) {
  int64_t minutes = platform::locale::ToMinutes(end);
  // A line with the same end minute joins the group in hand, so all lines sharing an end form one
  // granule.
  if (minutes == current_.end) return;
  previous_ = std::move(current_);
  current_ = Group();
  current_.end = minutes;
}

void GranuleGroups::AddPrimary(const SlotFields& slot, const ActivityFields& fields, WorkLog::AppointmentPtr item) {
  current_.primaries.push_back({fields.application, fields.description, Kept(slot), std::move(item), {}});
}

const GranuleGroups::Group* GranuleGroups::PreviousEndingAt(Date end) const {
  // The check against -1 keeps a group that was never entered from matching.
  return previous_.end >= 0 && previous_.end == platform::locale::ToMinutes(end) ? &previous_ : nullptr;
}

GranuleGroups::Primary* GranuleGroups::PrimaryOfDetail(const SlotFields& detail, const std::string& line) {
  if (current_.primaries.empty()) return nullptr;
  const std::vector<std::string> kept = Kept(detail);
  for (Primary& primary : current_.primaries) {
    if (Shares(primary.kept, kept) &&
        std::find(primary.details.begin(), primary.details.end(), line) == primary.details.end()) {
      primary.details.push_back(line);
      return &primary;
    }
  }
  return &current_.primaries.front();
}

const GranuleGroups::Primary* GranuleGroups::PrimaryContinuedBy(const Group& group,
                                                                const ActivityFields& fields) const {
  // A primary counts as carried on once a line of the granule in hand holds its item; a null item
  // never does.
  const auto carried_on = [&](const Primary& primary) {
    return primary.item != nullptr &&
           std::any_of(current_.primaries.begin(), current_.primaries.end(),
                       [&](const Primary& line) { return line.item == primary.item; });
  };
  for (const Primary& primary : group.primaries) {
    if (primary.application == fields.application && primary.description == fields.description &&
        !carried_on(primary)) {
      return &primary;
    }
  }
  return nullptr;
}
