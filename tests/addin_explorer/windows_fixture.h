// A fresh profile in a temporary system root with a work-log folder whose
// activity form has the page "Activity", the host's command bars on every
// new window, a pinned US English locale, the manual clock at Monday
// 5 January 2009 08:00 UTC, recorded message boxes and shell calls, and a
// fake hub over it all.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "platform/locale/automation_date.h"
#include "platform/locale/locale.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bars.h"
#include "platform/office/inspector_bar_store.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/folder.h"
#include "tests/addin_explorer/fake_windows_hub.h"
#include "tests/platform_host/temp_system_root.h"

class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest();
  ~WindowsTest() override;

  // An explorer on `folder` (the Inbox when null) with the host's bars,
  // which `prepare` may change first, wrapped by the hub.
  using Prepare = std::function<void(platform::outlook::Explorer&, platform::office::CommandBars&)>;
  std::shared_ptr<platform::outlook::Explorer> OpenExplorer(
      const std::shared_ptr<platform::outlook::MAPIFolder>& folder = nullptr, const Prepare& prepare = nullptr);
  // The controls of `bar` in order: each one's tag, or its id when untagged.
  static std::vector<std::string> Describe(const std::shared_ptr<platform::office::CommandBar>& bar);
  // A stored activity item in the work log.
  std::shared_ptr<platform::outlook::AppointmentItem> Activity(const std::string& description,
                                                               const std::string& project = "No Project",
                                                               const std::string& people = "");
  // A stored plain appointment in `folder`.
  std::shared_ptr<platform::outlook::AppointmentItem> Appointment(
      const std::string& subject, const std::shared_ptr<platform::outlook::MAPIFolder>& folder);
  // Delivers every queued event.
  static void Pump();
  // Lines of the hub's log that contain `text`.
  int LogLines(const std::string& text) const;

  platform::host::testing::TempSystemRoot root_;
  platform::locale::ScopedLocale locale_{platform::locale::UsEnglish()};
  std::shared_ptr<platform::outlook::Application> app_;
  std::shared_ptr<platform::office::InspectorBarStore> inspector_bars_;
  std::unique_ptr<FakeWindowsHub> hub_;
  std::shared_ptr<platform::outlook::MAPIFolder> inbox_;
  std::shared_ptr<platform::outlook::MAPIFolder> work_log_;

 private:
  platform::outlook::Subscription explorer_bars_, inspector_bars_hook_;
};
