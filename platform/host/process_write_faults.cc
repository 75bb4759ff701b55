#include "platform/host/process_write_faults.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/host/command_catalogue.h"
#include "platform/host/fail_rule.h"
#include "platform/host/script_parser.h"
#include "platform/host/write_fault_check.h"
#include "platform/outlook/fault_injection.h"
#include "platform/win/clock.h"
#include "platform/win/write_faults.h"

namespace platform::host {
namespace {

namespace outlook = platform::outlook;
namespace win = platform::win;

struct ProcessFaults {
  std::mutex mu;
  outlook::FaultInjector rules;
  std::string steps_path;
};

// Never destroyed: a thread may still write while the process ends.
ProcessFaults& Faults() {
  static auto* faults = new ProcessFaults;
  return *faults;
}

// The file of the steps, written with the C library so that its own
// writes are no steps.
void AppendToSteps(const std::string& text) {
  const std::string& path = Faults().steps_path;
  if (path.empty()) return;
  if (std::FILE* f = std::fopen(path.c_str(), "a")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

void NoteFailure(std::string_view kind, std::string_view member) {
  char at[32];
  std::snprintf(at, sizeof at, " at %" PRId64 "\n", win::clock::NowMicros());
  AppendToSteps("failed " + std::string(kind) + " " + std::string(member) + " " +
                std::to_string(Faults().rules.Count(kind, member)) + at);
}

void ListSteps() {
  ProcessFaults& faults = Faults();
  std::lock_guard<std::mutex> g(faults.mu);
  std::string text;
  for (const auto& [step, count] : faults.rules.Calls()) {
    text += "call " + step.first + " " + step.second + " " + std::to_string(count) + "\n";
  }
  AppendToSteps(text);
}

void ReadRules(const char* text) {
  std::istringstream in(text);
  for (const ScriptCommand& command : ParseScript(in)) {
    if (command.id() != CommandId::kFail) {
      throw std::runtime_error("only fail rules are read, not " + std::string(command.spec->name));
    }
    AddFailRule(Faults().rules, command);
  }
}

}  // namespace

bool UseWriteFaultsOfEnvironment(const char* program) {
  const char* rules = std::getenv("TALLYVANE_WRITE_FAULTS");
  const char* steps = std::getenv("TALLYVANE_WRITE_STEPS");
  if (rules == nullptr && steps == nullptr) return true;
  try {
    if (rules != nullptr) ReadRules(rules);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: TALLYVANE_WRITE_FAULTS: %s\n", program, e.what());
    return false;
  }
  if (steps != nullptr) {
    Faults().steps_path = steps;
    std::atexit(ListSteps);
  }
  // The rules are this process's: a program it starts (tlwatch-relaunch
  // after a crash, and the tracker that starts) makes its writes unfailed.
  unsetenv("TALLYVANE_WRITE_FAULTS");
  unsetenv("TALLYVANE_WRITE_STEPS");
  win::WriteCheck check = WriteCheckOf([] { return &Faults().rules; });
  win::SetProcessWriteCheck([check](std::string_view kind, std::string_view member) {
    ProcessFaults& faults = Faults();
    std::lock_guard<std::mutex> g(faults.mu);
    win::WriteCheckAnswer answer = check(kind, member);
    // An exit rule answers with a holder (of no object) that ends the
    // process once the step is done.
    if (answer.error != 0 || answer.held.use_count() != 0) NoteFailure(kind, member);
    return answer;
  });
  return true;
}

}  // namespace platform::host
