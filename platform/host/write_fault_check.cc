#include "platform/host/write_fault_check.h"

#include <cerrno>
#include <utility>

#include "platform/outlook/error.h"
#include "platform/outlook/fault_injection.h"

namespace platform::host {
namespace {

namespace outlook = platform::outlook;

// Every errno of the system is below this; a larger number (the rules'
// default, 440, among them) names none.
constexpr long kErrnoLimit = 256;

int ErrnoOf(long number, std::string_view member) {
  if (number > 0 && number < kErrnoLimit) return static_cast<int>(number);
  return member == "Sync" ? EIO : ENOSPC;
}

}  // namespace

platform::win::WriteCheck WriteCheckOf(std::function<outlook::FaultInjector*()> faults) {
  return [faults = std::move(faults)](std::string_view kind, std::string_view member) {
    platform::win::WriteCheckAnswer answer;
    outlook::FaultInjector* rules = faults();
    if (rules == nullptr) return answer;
    try {
      answer.held = rules->Check(kind, member, nullptr);
    } catch (const outlook::Error& e) {
      answer.error = ErrnoOf(e.Number(), member);
    }
    return answer;
  };
}

}  // namespace platform::host
