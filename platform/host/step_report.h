// What a step showed the user, printed after it: every message box (with
// the answer it got), every dialog that appeared and is still open, every
// file or program the shell was asked to open, and every built-in control
// whose own command ran.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

namespace platform::ui {
class Form;
}

namespace platform::host {

class HostSession;

class StepReport {
 public:
  explicit StepReport(const HostSession& host) : host_(host) {}

  // Notes what there is before the step.
  void Begin();
  // Prints those that came since Begin.
  void End(std::ostream& out);

 private:
  const HostSession& host_;
  size_t boxes_ = 0;
  size_t shell_calls_ = 0;
  size_t executions_ = 0;
  std::vector<const platform::ui::Form*> open_;
};

}  // namespace platform::host
