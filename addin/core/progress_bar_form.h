// The small modeless dialog that long operations show while they work: a
// title, two lines of text, a progress bar and, when asked for, a cancel
// button whose press the operation polls.
//
// Every user drives it the same way: make one, Initialise, Show, then per
// unit of work Update (and IsCancelled where the work can stop), and
// Unload at the end. Update lets the host's pending events run, so other
// add-in events may run in the middle of the operation. The host's thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/office/event_source.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class ProgressBarForm : public platform::ui::Form {
 public:
  ProgressBarForm();

  // Sets the caption, the two lines, the bar's range 0..`maximum` at 0 and
  // the cancel button's caption and visibility; clears the cancelled flag.
  void Initialise(const std::string& title, const std::string& text1, const std::string& text2,
                  const std::string& cancelCaption, int32_t maximum, bool showCancel);
  // Brings the dialog to the front, shows `value` limited to 0..maximum,
  // repaints, and lets every pending event run before returning.
  void Update(int32_t value);
  // True once the cancel button was pressed, until the next Initialise.
  bool IsCancelled() const { return cancelled_; }

  std::shared_ptr<platform::ui::Label> Label1;
  std::shared_ptr<platform::ui::Label> Label2;
  std::shared_ptr<platform::ui::ProgressBar> ProgressBar1;
  std::shared_ptr<platform::ui::CommandButton> LoadCancel;

 private:
  // The press only marks the dialog cancelled and hides it; the operation
  // stops at its next IsCancelled.
  void LoadCancel_Click();

  bool cancelled_ = false;
  platform::office::Subscription cancel_click_;
};
