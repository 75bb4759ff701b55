/*
 * Builds the progress dialog's controls in code and drives them for one operation at a time.
 * Initialise resets the range, texts and cancelled flag. Update shows a clamped value and lets
 * pending events run, and the cancel button's handler sets the flag that IsCancelled reports.
 */
#include "addin/core/progress_bar_form.h"

#include <algorithm>

ProgressBarForm::ProgressBarForm() : Form("ProgressBarForm") {
  SetCaption("Loading activities");
  SetSize(6675, 2190);
  Label1 = Add<platform::ui::Label>("Label1");
  Label1->Move(240, 120, 3975, 375);
  Label1->SetCaption("Label1");
  Label2 = Add<platform::ui::Label>("Label2");
  Label2->Move(240, 600, 3615, 375);
  Label2->SetCaption("Label2");
  ProgressBar1 = Add<platform::ui::ProgressBar>("ProgressBar1");
  ProgressBar1->Move(180, 1080, 6375, 375);
  LoadCancel = Add<platform::ui::CommandButton>("LoadCancel");
  LoadCancel->Move(2760, 1560, 1215, 495);
  LoadCancel->SetCaption("&Cancel");
  // Enter and Esc both press it.
  LoadCancel->SetDefault(true);
  LoadCancel->SetCancel(true);
  // The subscription is kept in a member, so the handler stays connected for as long as the form
  // lives.
  cancel_click_ = LoadCancel->Click.Subscribe([this] { LoadCancel_Click(); });
}

void ProgressBarForm::Initialise(const std::string& title, const std::string& text1,
                                 const std::string& text2, const std::string& cancelCaption,
                                 int32_t maximum, bool showCancel) {
  SetCaption(title);
  Label1->SetCaption(text1);
  Label2->SetCaption(text2);
  ProgressBar1->SetMin(0);
  ProgressBar1->SetValue(0);
  ProgressBar1->SetMax(maximum);
  LoadCancel->SetVisible(showCancel);
  LoadCancel->SetCaption(cancelCaption);
  // Cleared here so that a form used again does not report the previous operation's cancel.
  cancelled_ = false;
}

void ProgressBarForm::Update(int32_t value) {
  ZOrder();
  // Clamps to the bar's range: with a maximum of 100, 120 shows as 100 and -5 shows as 0.
  ProgressBar1->SetValue(std::clamp(value, 0, ProgressBar1->Max()));
  Refresh();
  DoEvents();
}

void ProgressBarForm::LoadCancel_Click() {
  cancelled_ = true;
  Hide();
}
