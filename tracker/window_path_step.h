// One step of a window path such as "->[AfxWndW]->[#32770]->[Static]Sent:".
// Kept apart from the search so that the grammar can be tested on its own.
//
//   step  = token [ "[" class "]" ] name
//   token = "->" (a direct child) | "++" (a following sibling)
//   name  = everything up to the next "->" or "++", or the end
#pragma once

#include <string>

#include "common/version.h"

TV_VERSION_RECORD(window_path_step_h)

namespace tracker {

enum class StepKind { kChild, kSibling };

struct WindowPathStep {
  StepKind kind = StepKind::kChild;
  bool hasClass = false;
  std::string className;
  std::string name;  // empty: any title
  std::string rest;  // the remaining steps, starting with their token
};

enum class StepParse {
  kOk,
  kTooShort,       // fewer than two characters: nothing to look for
  kUnknownToken,   // the path does not start with "->" or "++"
  kBadClass,       // "[" without "]"
  kTooLong,        // a class or name longer than the window query allows
};

// The longest class name or name a step may hold; window classes and the
// titles the tracker looks for are far shorter.
constexpr size_t kMaxStepText = 63;

StepParse parseWindowPathStep(const std::string& path, WindowPathStep* step);

}  // namespace tracker
