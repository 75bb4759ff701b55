// The two project dialogs on the headless dialog model, over the fake hub
// with a real project store; every message box is answered by the test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addin/hub/work_log_service.h"
#include "platform/ui/message_box.h"
#include "platform/ui/recorder.h"
#include "platform/win/sim/sim.h"
#include "tests/addin_projects/fake_projects_hub.h"
#include "tests/addin_shared/add_in_environment.h"

// The work log as the tracking period reaches it: only the calendar view's
// time scale is looked at.
class ViewScaleWorkLog : public WorkLog {
 public:
  // Each call appends the hub's mCalDisplaySize, so `scales` lists the time scales in the order
  // the work log was asked to update. `hub` must be set first; the DialogTest constructor sets it.
  void UpdateCalView() override { scales.push_back(hub->mCalDisplaySize); }

  // The other overrides do nothing and return fixed values: IsContinuable true, ApplyProjectToItem
  // false, IsOurItem false, an empty Variant for GetAttribute, null for created items. Only the
  // scale recording can then show what a dialog did.
  void Initialize(WorkLogHub*, std::shared_ptr<platform::outlook::Application>,
                  std::shared_ptr<platform::outlook::NameSpace>, LogSink*) override {}
  void Terminate() override {}
  void TallyvaneWorkLog_CreateWorkLog(bool) override {}
  void LoadForms() override {}
  void InitBCMProjects() override {}
  void SwitchingToTasklog() override {}
  void GoToLog(bool) override {}
  void SetCalendarView() override {}
  void SetTableView() override {}
  std::shared_ptr<platform::outlook::MAPIFolder> GetSyncedWorkLog(bool) override { return nullptr; }
  std::string GetCalendarID() override { return ""; }
  AppointmentPtr CreateCalendarItem(const std::string&, const std::string&, const std::string&, const std::string&,
                                    int32_t, Date, Date, const std::string&, bool, bool) override {
    return nullptr;
  }
  bool IsContinuable(const AppointmentPtr&) override { return true; }
  int32_t UpdateCalendarItem(const AppointmentPtr&, const std::string&, const std::string&, const std::string&,
                             const std::string&, int32_t, Date, Date, const std::string&, bool, bool,
                             bool) override {
    return 0;
  }
  bool ExtraCalendarItemInfo(const AppointmentPtr&, const std::string&, const std::string&, std::string&,
                             const std::string&, Date, Date, const std::optional<std::string>&) override {
    return true;
  }
  ItemBody GetBody(const AppointmentPtr&) override { return {true, ""}; }
  AppointmentPtr CreateCalendarDuplicate(const AppointmentPtr&, bool, bool, const std::string&) override { return nullptr; }
  bool RefreshCalendarItem(const AppointmentPtr&, const std::string&, const std::string&, bool) override {
    return true;
  }
  void HandleProjectSetorChange(const AppointmentPtr&, const std::string&) override {}
  bool ApplyProjectToItem(const std::string&, const AppointmentPtr&) override { return false; }
  std::optional<bool> IsOurItem(const ItemPtr&) override { return false; }
  platform::outlook::Variant GetAttribute(const std::string&, const ItemPtr&) override { return {}; }

  // Not owned: it points at the fixture's hub, which outlives this work log.
  ProjectsHub* hub = nullptr;
  std::vector<std::string> scales;
};

class DialogTest : public AddInEnvironment {
 protected:
  // The message boxes are reset and the recorder cleared before anything can show a box, so
  // Prompts() returns only this test's boxes. The unscripted handler records a failure and then
  // answers kCancel, so the code under test continues down its cancel path.
  DialogTest() {
    platform::ui::ResetMessageBoxes();
    platform::ui::ClearRecorded();
    // A box the test did not answer fails the test rather than guessing.
    platform::ui::SetUnscriptedHandler([](const platform::ui::MessageBoxRecord& box) {
      ADD_FAILURE() << "unanswered message box: " << box.prompt;
      return platform::ui::Answer::kCancel;
    });
    // The hub and the work log are both fixture members and point at each other, so each link
    // lives exactly as long as the test.
    hub_.manager.InitProjects();
    work_log_.hub = &hub_;
    hub_.work_log = &work_log_;
  }
  // Resetting again here keeps scripted answers left unused from reaching the next test.
  ~DialogTest() override { platform::ui::ResetMessageBoxes(); }

  // Adds through the real manager with empty not-subject and people rules; an empty string is
  // success. The ASSERT only leaves this helper, so the calling test goes on after a failure.
  void AddProject(const std::string& name, const std::string& subject, const std::string& precedence = "2") {
    ASSERT_EQ(hub_.manager.UpdateorAddProject(name, subject, "", "", precedence, false, false), "");
  }
  // Scripts an answer ahead of the box it is for; a box without one reaches the unscripted
  // handler.
  static void Reply(platform::ui::Answer answer) { platform::ui::ScriptAnswer(answer); }
  std::vector<std::string> Prompts() {
    std::vector<std::string> prompts;
    for (const auto& box : platform::ui::MessageBoxes()) prompts.push_back(box.prompt);
    return prompts;
  }
  // Reads entries 0 to ListCount()-1 in list order; a combo with no entries gives an empty vector.
  static std::vector<std::string> Entries(const platform::ui::ComboBox& box) {
    std::vector<std::string> entries;
    for (int i = 0; i < box.ListCount(); ++i) entries.push_back(box.List(i));
    return entries;
  }

  // hub_ is declared before work_log_, so it is built first and destroyed last.
  FakeProjectsHub hub_;
  ViewScaleWorkLog work_log_;
};
