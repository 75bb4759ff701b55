// Failure injection for tests and the host's script: any member of any object
// kind ("AppointmentItem", "Save"), optionally of one object only, can be made
// to raise a chosen number and description once, N times, always, or from
// the k-th call on. Calls are counted per rule from the moment it is set.
// An exit rule raises nothing: the process ends right after the k-th call
// has returned, as when the program is killed between two steps.
// Every call is also tallied per kind and member, counted as the rules count
// them, so that a script can list each call a session makes and fail it in turn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // When set, the rule fires only while it holds (a span of clock time, a
  // disk full for a while); calls made outside it are not counted.
  std::function<bool()> active = nullptr;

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
  FaultInjector() = default;
  // The tally's shortcut holds addresses into this object's own tally.
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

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
  using CallTally = std::map<std::pair<std::string, std::string>, long>;
  CallTally Calls() const;
  // How many times that member of that kind was called; 0 when never.
  long Count(std::string_view kind, std::string_view member) const;

 private:
  // The tally is hashed by views, so that counting a call, which every call
  // of the object model does, copies no text and compares it once.
  using Views = std::pair<std::string_view, std::string_view>;
  struct CallHash {
    using is_transparent = void;
    size_t operator()(const Views& key) const {
      const size_t kind = std::hash<std::string_view>()(key.first);
      return kind ^ (std::hash<std::string_view>()(key.second) + 0x9e3779b97f4a7c15ULL + (kind << 6) + (kind >> 2));
    }
    size_t operator()(const std::pair<std::string, std::string>& key) const {
      return (*this)(Views(key.first, key.second));
    }
  };
  struct CallEqual {
    using is_transparent = void;
    static Views ViewsOf(const Views& key) { return key; }
    static Views ViewsOf(const std::pair<std::string, std::string>& key) { return Views(key.first, key.second); }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return ViewsOf(a) == ViewsOf(b);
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
  using Tally = std::unordered_map<std::pair<std::string, std::string>, long, CallHash, CallEqual>;
  // The tally's entry of a call, found first by the addresses of its names:
  // a call site names its kind and member by the same constant texts every
  // time, and most calls of a session come from few sites. The names are
  // compared all the same, so texts that moved or changed are found by
  // hashing them.
  Tally::value_type& Tallied(std::string_view kind, std::string_view member);
  struct Recent {
    const char* kind = nullptr;
    const char* member = nullptr;
    Tally::value_type* entry = nullptr;
  };
  static constexpr int kRecentBits = 8;

  std::vector<Rule> rules_;
  Tally calls_;
  std::array<Recent, size_t{1} << kRecentBits> recent_{};
};

}  // namespace platform::outlook
