// What a step showed the user, printed after it: every message box (with
// the answer it got) and every dialog that appeared and is still open.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

namespace platform::ui {
class Form;
}

namespace platform::host {

class StepReport {
 public:
  // Notes the message boxes and dialogs there are before the step.
  void Begin();
  // Prints those that came since Begin.
  void End(std::ostream& out);

 private:
  size_t boxes_ = 0;
  std::vector<const platform::ui::Form*> open_;
};

}  // namespace platform::host
