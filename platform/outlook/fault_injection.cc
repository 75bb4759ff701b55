#include "platform/outlook/fault_injection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <utility>

namespace platform::outlook {
namespace {

// The exit status of a process ended by an exit rule.
constexpr int kEndedByExitRule = 3;

// Holds the session for one call; when the call drops it after returning
// normally, the process ends without any shutdown (no destructors, no
// handlers), what was printed so far flushed.
std::shared_ptr<Session> EndProcessOnReturn(std::shared_ptr<Session> session, std::string what) {
  Session* raw = session.get();
  const int unwinding = std::uncaught_exceptions();
  return std::shared_ptr<Session>(raw, [held = std::move(session), what = std::move(what), unwinding](Session*) {
    if (std::uncaught_exceptions() > unwinding) return;  // the call raised: it never returned
    std::cout.flush();
    std::cerr << program_invocation_short_name << ": the process ends after " << what << " (fail ... exit)" << std::endl;
    std::fflush(nullptr);
    std::_Exit(kEndedByExitRule);
  });
}

}  // namespace

void FaultInjector::Inject(std::string kind, std::string member, Fault fault, const void* target) {
  rules_.push_back({std::move(kind), std::move(member), target, std::move(fault)});
}

void FaultInjector::Clear() { rules_.clear(); }

FaultInjector::CallTally FaultInjector::Calls() const { return CallTally(calls_.begin(), calls_.end()); }

long FaultInjector::Count(std::string_view kind, std::string_view member) const {
  const auto counted = calls_.find(Views(kind, member));
  return counted == calls_.end() ? 0 : counted->second;
}

FaultInjector::Tally::value_type& FaultInjector::Tallied(std::string_view kind, std::string_view member) {
  constexpr uint64_t kSpread = 0x9e3779b97f4a7c15ULL;
  const uint64_t at = (reinterpret_cast<uintptr_t>(kind.data()) * kSpread) ^ reinterpret_cast<uintptr_t>(member.data());
  Recent& recent = recent_[(at * kSpread) >> (64 - kRecentBits)];
  if (recent.entry != nullptr && recent.kind == kind.data() && recent.member == member.data() &&
      recent.entry->first.first == kind && recent.entry->first.second == member) {
    return *recent.entry;
  }
  auto counted = calls_.find(Views(kind, member));
  if (counted == calls_.end()) counted = calls_.emplace(std::pair<std::string, std::string>(kind, member), 0).first;
  // Entries of the tally stay where they are as it grows.
  recent = {kind.data(), member.data(), &*counted};
  return *counted;
}

std::shared_ptr<Session> FaultInjector::Check(std::string_view kind, std::string_view member, const void* object,
                                              std::shared_ptr<Session> session) {
  ++Tallied(kind, member).second;
  if (rules_.empty()) return session;
  const Rule* firing = nullptr;
  for (Rule& r : rules_) {
    if (r.kind != kind || r.member != member || (r.target != nullptr && r.target != object)) continue;
    if (r.fault.active && !r.fault.active()) continue;
    ++r.calls;
    bool due = r.calls >= r.fault.from_call && (r.fault.times < 0 || r.failed < r.fault.times);
    if (due && firing == nullptr) {
      ++r.failed;
      firing = &r;
    }
  }
  if (!firing) return session;
  if (firing->fault.exit_after_return) {
    return EndProcessOnReturn(std::move(session), std::string(kind) + "." + std::string(member));
  }
  throw Error(firing->fault.number, firing->fault.description);
}

}  // namespace platform::outlook
