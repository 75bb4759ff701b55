// A work log on the Outlook stand-in for the analyser's tests: a
// "Tallyvane" calendar folder under Calendar, an explorer on it, activity
// items with their "Project" and "Description" properties, and the real
// analyser wired to the fake hub.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addin/projects/projects_makers.h"
#include "addin/projects/tallyvane_analyser.h"
#include "platform/events/event_queue.h"
#include "platform/locale/automation_date.h"
#include "platform/office/built_in_controls.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/ui/message_box.h"
#include "platform/ui/recorder.h"
#include "tests/addin_hub/made_by_maker.h"
#include "tests/addin_projects/fake_projects_hub.h"
#include "tests/addin_shared/add_in_environment.h"

class AnalyserTest : public AddInEnvironment {
 protected:
  using AppointmentPtr = std::shared_ptr<platform::outlook::AppointmentItem>;
  // The default-folder number given to GetDefaultFolder for the calendar; the meeting test reopens
  // the store with the same 9.
  static constexpr int kCalendar = 9;

  // Order matters here: global message boxes and recordings are reset so nothing leaks in from an
  // earlier test. The form class is defined before any item is made with it. The hub's folder and
  // app are set before the explorer and analyser use them. Projects are initialised, and the hub
  // points at the analyser, before Initialize runs.
  AnalyserTest() {
    platform::ui::ResetMessageBoxes();
    platform::ui::ClearRecorded();
    app_ = platform::outlook::Application::Open("Test");
    app_->DefineFixtureClass(hub_.strings.mFormClass);
    calendar_ = app_->GetNamespace("MAPI")->GetDefaultFolder(kCalendar);
    hub_.work_log_folder = calendar_->Folders()->Add("Tallyvane");
    hub_.app = app_;
    explorer_ = app_->Explorers()->Add(hub_.work_log_folder);
    explorer_->SetCommandBars(platform::office::CommandBars::Create(platform::office::ExplorerBarsTemplate()));
    hub_.manager.InitProjects();
    hub_.analyser = &analyser_;
    analyser_.Initialize(&hub_, app_, &hub_.log);
  }
  // Terminate runs first, while the app, folders and explorer it may touch are still alive; the
  // shared event queue and message boxes are cleared last so the next test starts empty.
  ~AnalyserTest() override {
    analyser_.Terminate();
    explorer_.reset();
    calendar_.reset();
    hub_.work_log_folder.reset();
    hub_.app.reset();
    app_.reset();
    platform::events::Clear();
    platform::ui::ResetMessageBoxes();
  }

  // An activity of 5 January 2009 at hh:mm, with its project.
  AppointmentPtr Activity(const std::string& subject, int hour, int minute, const std::string& project,
                          bool ticked = false, int day = 5) {
    // Activities go into the work-log folder with the hub's form class.
    return Appointment(hub_.work_log_folder, hub_.strings.mFormClass, subject, hour, minute, project, ticked, day);
  }
  // A meeting in the ordinary calendar; `project` "" leaves it without one.
  AppointmentPtr Meeting(const std::string& subject, const std::string& project = "") {
    return Appointment(calendar_, "IPM.Appointment", subject, 10, 0, project, false, 5);
  }
  // The end is always five minutes after the start. "Project" and "Description" are added only for
  // a non-empty project. `ticked` is stored as ReminderPlaySound, which the tests read as the
  // item's tick. The item is saved, so the store holds it before it is returned.
  AppointmentPtr Appointment(const std::shared_ptr<platform::outlook::MAPIFolder>& folder,
                             const std::string& message_class, const std::string& subject, int hour, int minute,
                             const std::string& project, bool ticked, int day) {
    auto item = platform::outlook::AsAppointmentItem(folder->Items()->Add(message_class));
    item->SetSubject(subject);
    item->SetStart(platform::locale::FromParts(2009, 1, day, hour, minute, 0));
    item->SetEnd(platform::locale::FromParts(2009, 1, day, hour, minute + 5, 0));
    if (!project.empty()) {
      item->UserProperties()->Add("Project", platform::outlook::kOlText)->SetValue(project);
      item->UserProperties()->Add("Description", platform::outlook::kOlText)->SetValue("about " + subject);
    }
    item->SetReminderPlaySound(ticked);
    item->Save();
    return item;
  }
  static std::string ProjectOf(const AppointmentPtr& item) {
    auto property = item->UserProperties()->Item("Project");
    // "(none)" tells a missing property apart from any project name, including "No Project".
    return property ? platform::outlook::VariantText(property->Value()) : "(none)";
  }
  void Select(const std::vector<AppointmentPtr>& items) {
    // The explorer takes base Item pointers, so the appointments are upcast into a new vector.
    std::vector<std::shared_ptr<platform::outlook::Item>> selection(items.begin(), items.end());
    explorer_->SetSelection(selection);
  }
  std::vector<std::string> MessageBoxPrompts() {
    std::vector<std::string> prompts;
    for (const auto& box : platform::ui::MessageBoxes()) prompts.push_back(box.prompt);
    return prompts;
  }

  FakeProjectsHub hub_;
  // Declared before analyser_ so that the reference binds to an object that has already been
  // built.
  std::shared_ptr<TallyvaneAnalyser> made_analyser_ =
      MadeByMaker<TallyvaneAnalyser>(AddProjectsMakers, &ServiceMakers::analyser);
  TallyvaneAnalyser& analyser_ = *made_analyser_;
  std::shared_ptr<platform::outlook::Application> app_;
  std::shared_ptr<platform::outlook::MAPIFolder> calendar_;
  std::shared_ptr<platform::outlook::Explorer> explorer_;
};
