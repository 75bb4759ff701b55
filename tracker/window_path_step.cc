#include "tracker/window_path_step.h"

TV_VERSION_RECORD(window_path_step_cc)

namespace tracker {

StepParse parseWindowPathStep(const std::string& path, WindowPathStep* step) {
  if (path.size() < 2) return StepParse::kTooShort;
  const std::string token = path.substr(0, 2);
  if (token == "->") {
    step->kind = StepKind::kChild;
  } else if (token == "++") {
    step->kind = StepKind::kSibling;
  } else {
    return StepParse::kUnknownToken;
  }
  size_t pos = 2;
  step->hasClass = pos < path.size() && path[pos] == '[';
  step->className.clear();
  if (step->hasClass) {
    const size_t close = path.find(']', pos + 1);
    if (close == std::string::npos) return StepParse::kBadClass;
    step->className = path.substr(pos + 1, close - pos - 1);
    pos = close + 1;
  }
  // Only the pairs "->" and "++" end a name; a lone '-' or '+' belongs to it.
  size_t end = pos;
  while (end < path.size() && path.compare(end, 2, "->") != 0 && path.compare(end, 2, "++") != 0) ++end;
  step->name = path.substr(pos, end - pos);
  step->rest = path.substr(end);
  if (step->className.size() > kMaxStepText || step->name.size() > kMaxStepText) return StepParse::kTooLong;
  return StepParse::kOk;
}

}  // namespace tracker
