/*
 * Runs each step of an operation inside one catch-all, turning any exception into a StepFailure
 * kept on the object and, for Run and Test, one logged error line. Every step form funnels into
 * Guard; the labelled overloads first write the label through label_, which points at own_label_
 * or the caller's shared string, so a later unlabelled step reports it.
 */
#include "addin-shared/guarded_steps.h"

#include <exception>
#include <utility>

#include "platform/office/automation_error.h"
#include "platform/outlook/error.h"

namespace {

// Reads the number and description of the exception being handled: the
// Outlook stand-in's errors and the other automation objects' errors.
StepFailure DescribeCurrentException() {
  // Rethrowing the exception in flight lets one function sort it by type, so this must only be
  // called from inside a catch block, as Guard does.
  try {
    throw;
  } catch (const platform::outlook::Error& e) {
    return {static_cast<int32_t>(e.Number()), e.what()};
  } catch (const platform::office::AutomationError& e) {
    return {e.Number(), e.what()};
  } catch (const std::exception& e) {
    return {0, e.what()};
  } catch (...) {
    return {0, "Unknown error"};
  }
}

}  // namespace

// with_label_ stays false here, so Guard appends no separator or label, yet label_ still points at
// own_label_ for SetLabel and label().
GuardedSteps::GuardedSteps(LogSink* log, std::string context, std::string prefix)
    : log_(log),
      context_(std::move(context)),
      prefix_(std::move(prefix)),
      with_label_(false),
      label_(&own_label_) {}

// Only the address of own_label_ is taken before it is constructed.
GuardedSteps::GuardedSteps(LogSink* log, std::string context, std::string prefix,
                           std::string separator)
    : GuardedSteps(log, std::move(context), std::move(prefix), std::move(separator), own_label_) {}

GuardedSteps::GuardedSteps(LogSink* log, std::string context, std::string prefix,
                           std::string separator, std::string& shared_label)
    : log_(log),
      context_(std::move(context)),
      prefix_(std::move(prefix)),
      separator_(std::move(separator)),
      with_label_(true),
      label_(&shared_label) {}

bool GuardedSteps::Run(std::string_view label, FunctionRef<void()> step) {
  SetLabel(label);
  return Run(step);
}

bool GuardedSteps::Run(FunctionRef<void()> step) { return Guard(step, true); }

bool GuardedSteps::Test(std::string_view label, FunctionRef<bool()> test) {
  SetLabel(label);
  return Test(test);
}

bool GuardedSteps::Test(FunctionRef<bool()> test) {
  // A test that fails lets its block run, as though it had passed.
  bool passed = true;
  // When test throws, the assignment never happens and passed keeps its starting true.
  Guard([&] { passed = test(); }, true);
  return passed;
}

bool GuardedSteps::Attempt(FunctionRef<void()> step) { return Guard(step, false); }

void GuardedSteps::Trace(const std::string& text) {
  if (log_ != nullptr) log_->Out(context_, text);
}

void GuardedSteps::Trace(std::string_view head, const std::string& text) {
  if (log_ == nullptr) return;
  std::string line;
  line.reserve(head.size() + text.size());
  line.append(head).append(text);
  log_->Out(context_, line);
}

bool GuardedSteps::Guard(FunctionRef<void()> step, bool log_failure) {
  try {
    step();
    return true;
  } catch (...) {
    // Each failure overwrites failure_, while failed_ never resets.
    failure_ = DescribeCurrentException();
    failed_ = true;
  }
  if (log_failure) {
    std::string line = prefix_ + failure_.description;
    if (with_label_) line += separator_ + *label_;
    Trace(line);
  }
  return false;
}
