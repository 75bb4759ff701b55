// The about box: the product name and version, and a legal notice. The hub
// makes one at its start and shows it again at each use; OK, Enter and Esc
// hide it. The host's thread only.
#pragma once

#include <memory>
#include <string>

#include "addin/hub/windows_service.h"
#include "platform/office/event_source.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class AboutBoxForm : public platform::ui::Form, public AboutDialog {
 public:
  AboutBoxForm();

  // Shows `product`, a blank and `version`, modeless.
  void ShowMe(const std::string& version, const std::string& product) override;
  void Unload() override { Form::Unload(); }

  std::shared_ptr<platform::ui::Label> About;
  std::shared_ptr<platform::ui::CommandButton> OK;

 private:
  platform::office::Subscription ok_click_;
};
