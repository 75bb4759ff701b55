// Failure injection for tests and the host's script: any member of any object
// kind ("AppointmentItem", "Save"), optionally of one object only, can be made
// to raise a chosen number and description once, N times, always, or from
// the k-th call on. Calls are counted per rule from the moment it is set.
// An exit rule raises nothing: the process ends right after the k-th call
// has returned, as when the program is killed between two steps.
// Every call is also tallied per kind and member, counted as the rules count
// them, so that a script can list each call a session makes and fail it in turn.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/outlook/error.h"

namespace platform::outlook {

struct Fault {
  long number = kErrorCallFailed;
  std::string description = "injected failure";
  int from_call = 1;  // the first failing call, counted from 1
  int times = -1;     // how many calls fail from then on; -1 = all of them
  bool exit_after_return = false;

  static Fault Once(long number, std::string description) { return {number, std::move(description), 1, 1}; }
  static Fault Times(int n, long number, std::string description) { return {number, std::move(description), 1, n}; }
  static Fault Always(long number, std::string description) { return {number, std::move(description), 1, -1}; }
  static Fault FromCall(int k, long number, std::string description) {
    return {number, std::move(description), k, -1};
  }
  static Fault ExitAfterCall(int k) { return {kErrorCallFailed, "", k, 1, true}; }
};

class Session;

class FaultInjector {
 public:
  // `target` limits the rule to one object (compared by address); null
  // means every object of the kind.
  void Inject(std::string kind, std::string member, Fault fault, const void* target = nullptr);
  void Clear();

  // Counts the call and throws the Error of the first rule that fires.
  // Returns `session` as the call must hold it: when an exit rule fired, the
  // process ends once the call drops its last copy without raising.
  std::shared_ptr<Session> Check(std::string_view kind, std::string_view member, const void* object,
                                 std::shared_ptr<Session> session = nullptr);

  // How many times each member of each kind was called since the session
  // began, keyed by kind and member.
  using CallTally = std::map<std::pair<std::string, std::string>, long, std::less<>>;
  const CallTally& Calls() const { return calls_; }

 private:
  // The tally keyed by views, so that counting a call copies no text.
  struct CallKey {
    std::string_view kind;
    std::string_view member;
    using Views = std::pair<std::string_view, std::string_view>;
    friend bool operator<(const CallKey& a, const std::pair<std::string, std::string>& b) {
      return Views(a.kind, a.member) < Views(b.first, b.second);
    }
    friend bool operator<(const std::pair<std::string, std::string>& a, const CallKey& b) {
      return Views(a.first, a.second) < Views(b.kind, b.member);
    }
  };

  struct Rule {
    std::string kind;
    std::string member;
    const void* target;
    Fault fault;
    int calls = 0;
    int failed = 0;
  };
  std::vector<Rule> rules_;
  CallTally calls_;
};

}  // namespace platform::outlook
