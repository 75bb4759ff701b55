// The add-in's one failure convention: every step of an operation is
// guarded; a step that fails writes one line to the debug log and the next
// step runs. Nothing is raised to the caller.
//
// The error line is, under the class's context tag:
//   prefix + description [+ separator + label]
// where the prefix names the operation ("SyncData error "), the description
// is the failure's, and the label names the step that was running. Classes
// that keep no step label leave out the separator and label.
//
// A failed test counts as passed, so the block it guards still runs:
//
//   GuardedSteps steps(log, mTraceInfo, "SyncData error ", ":");
//   steps.Run("open file", [&] { stream = fso.OpenTextFile(path, 1); });
//   if (steps.Test("is appointment", [&] { return item->IsAppointment(); })) {
//     steps.Run("read start", [&] { start = item->Start(); });
//   }
//   steps.Trace("done");   // a plain trace line under the same context
//
// Step labels: Run and Test with a label set it before the step runs; those
// without one keep the label last set, as a step inside a labelled stretch
// does. Some classes keep one label for all their operations, so that an
// operation that sets none reports the label an earlier one left; they pass
// that member to the constructor and the steps read and write it in place.
//
// The failure's number and description come from the platform's errors
// (Outlook's 287 among them), which the add-in's own code raises too
// (step_error.h); any other exception gives number 0 with its text. `failure()` holds the last one, for the few
// operations that give a number a meaning of its own; `Attempt` runs a step
// whose failure the caller reports in its own words.
//
// REQUIRES: `log` (may be null: lines are then dropped) outlives this
// object; an operation that releases its log goes on with a new object.
// Outlook's thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "addin-shared/function_ref.h"
#include "addin-shared/log_sink.h"

struct StepFailure {
  int32_t number = 0;
  std::string description;
};

class GuardedSteps {
 public:
  // Error lines: prefix + description.
  GuardedSteps(LogSink* log, std::string context, std::string prefix);
  // Error lines: prefix + description + separator + label; this object
  // keeps the label, starting empty.
  GuardedSteps(LogSink* log, std::string context, std::string prefix, std::string separator);
  // The same, with the label kept in the caller's `shared_label`.
  GuardedSteps(LogSink* log, std::string context, std::string prefix, std::string separator,
               std::string& shared_label);
  GuardedSteps(const GuardedSteps&) = delete;
  GuardedSteps& operator=(const GuardedSteps&) = delete;

  // Runs `step`; true when it completed, false when it failed (logged).
  bool Run(std::string_view label, FunctionRef<void()> step);
  bool Run(FunctionRef<void()> step);

  // The result of `test`; true when the test itself failed (logged).
  bool Test(std::string_view label, FunctionRef<bool()> test);
  bool Test(FunctionRef<bool()> test);

  // Runs `step` with the current label and writes no error line; false on
  // failure, which `failure()` then describes.
  bool Attempt(FunctionRef<void()> step);

  // Writes `text` under the context tag.
  void Trace(const std::string& text);
  // Writes `head` and `text` as one line; joined only when there is a log,
  // for lines traced once an item.
  void Trace(std::string_view head, const std::string& text);

  void SetLabel(std::string_view label) { *label_ = label; }
  const std::string& label() const { return *label_; }
  const StepFailure& failure() const { return failure_; }
  // True once any step of this object has failed.
  bool failed() const { return failed_; }

 private:
  bool Guard(FunctionRef<void()> step, bool log_failure);

  LogSink* log_;
  std::string context_;
  std::string prefix_;
  std::string separator_;
  bool with_label_;
  std::string own_label_;
  std::string* label_;
  StepFailure failure_;
  bool failed_ = false;
};
