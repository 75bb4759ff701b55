/*
 * Builds the about box's controls in code: a product line that ShowMe fills, a fixed notice, and
 * an OK button that is both default and cancel, so Enter and Esc press it too. Each press hides
 * the form instead of unloading it.
 */
#include "addin/explorer/about_box_form.h"

AboutBoxForm::AboutBoxForm() : Form("AboutBoxForm") {
  SetCaption("About");
  SetSize(6105, 2730);
  About = Add<platform::ui::Label>("About");
  About->Move(240, 120, 5655, 255);
  auto notice = Add<platform::ui::Label>("Label1");
  notice->Move(240, 960, 5655, 855);
  notice->SetCaption(
      "Warning: this program is protected by copyright law. Unauthorised reproduction or distribution of this "
      "program, or any part of it, may result in severe civil and criminal penalties, and will be prosecuted to "
      "the maximum extent possible under the law.");
  OK = Add<platform::ui::CommandButton>("OK");
  OK->Move(2400, 2160, 1215, 375);
  OK->SetCaption("OK");
  OK->SetDefault(true);
  OK->SetCancel(true);
  // Hiding keeps the box loaded for the next ShowMe.
  ok_click_ = OK->Click.Subscribe([this] { Hide(); });
}

void AboutBoxForm::ShowMe(const std::string& version, const std::string& product) {
  About->SetCaption(product + " " + version);
  Show();
}
