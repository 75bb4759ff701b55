#include "platform/outlook/fault_injection.h"

#include <utility>

namespace platform::outlook {

void FaultInjector::Inject(std::string kind, std::string member, Fault fault, const void* target) {
  rules_.push_back({std::move(kind), std::move(member), target, std::move(fault)});
}

void FaultInjector::Clear() { rules_.clear(); }

void FaultInjector::Check(std::string_view kind, std::string_view member, const void* object) {
  const Rule* firing = nullptr;
  for (Rule& r : rules_) {
    if (r.kind != kind || r.member != member || (r.target != nullptr && r.target != object)) continue;
    ++r.calls;
    bool due = r.calls >= r.fault.from_call && (r.fault.times < 0 || r.failed < r.fault.times);
    if (due && firing == nullptr) {
      ++r.failed;
      firing = &r;
    }
  }
  if (firing) throw Error(firing->fault.number, firing->fault.description);
}

}  // namespace platform::outlook
