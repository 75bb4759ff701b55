/*
 * Builds a test fixture that opens a simulated Outlook application with global state reset, the
 * time zone set to UTC and the clock set by hand. Hooks give every new explorer and inspector its
 * command bars. A work-log folder is created, and the activity form is written to the temporary
 * root and published into it. A fake hub is then set over the application. The helpers open
 * explorers through the hub, store activity and plain items, describe bars, drain queued events
 * and count hub log lines. The destructor releases the members in a fixed order.
 */
#include "tests/addin_explorer/windows_fixture.h"

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/events/event_queue.h"
#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar_control.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/form_description.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/user_properties.h"
#include "platform/ui/message_box.h"
#include "platform/win/clock.h"
#include "platform/win/sim/sim.h"

namespace {

// The work log's activity form as far as the window uses it.
const char kActivityForm[] = R"(<?xml version="1.0"?>
<form messageClass="IPM.Appointment.TLActivity1" displayName="Activity">
  <property name="Type" type="1"/>
  <property name="Day" type="5"/>
  <property name="StartTime" type="1"/>
  <property name="Project" type="1"/>
  <property name="Description" type="1"/>
  <property name="People" type="1"/>
  <property name="Keyword" type="1"/>
  <property name="ApplyPast" type="6"/>
  <page name="Activity">
    <control name="ProjectComboBox" kind="combobox" property="Project"/>
    <control name="DescCombo" kind="combobox" property="Keyword"/>
    <control name="SubjectBox" kind="textbox" property="Description"/>
    <control name="ApplicationBox" kind="textbox"/>
    <control name="PeopleBox" kind="textbox" property="People"/>
    <control name="ApplyCheckBox" kind="checkbox" property="ApplyPast"/>
    <control name="StartBox" kind="textbox" field="Start"/>
    <control name="EndBox" kind="textbox" field="End"/>
  </page>
</form>
)";

}  // namespace

WindowsTest::WindowsTest() {
  // tzset must follow setenv so that local-time conversions of the manual clock and of FromParts
  // read as UTC.
  setenv("TZ", "UTC", 1);
  tzset();
  platform::win::clock::UseManual(1231142400LL * 1000000);  // 2009-01-05 08:00 UTC
  // The event queue, message boxes and simulator are process-wide, so anything a previous test
  // left queued or recorded would otherwise leak into this one.
  platform::events::Clear();
  platform::ui::ResetMessageBoxes();
  platform::win::sim::Reset();
  app_ = platform::outlook::Application::Open("Test");
  app_->SetVersion("11.0.8169");
  // The store must exist before the inspector hook below, whose lambda reaches it through this.
  inspector_bars_ = platform::office::InspectorBarStore::Create(platform::office::InspectorBarsTemplate());
  // As the host does: every new window gets its bars before the add-in hears of it.
  explorer_bars_ = app_->Explorers()->OnNewExplorer.Subscribe([](const std::shared_ptr<platform::outlook::Explorer>& e) {
    e->SetCommandBars(platform::office::CommandBars::Create(platform::office::ExplorerBarsTemplate()));
  });
  inspector_bars_hook_ =
      app_->Inspectors()->OnNewInspector.Subscribe([this](const std::shared_ptr<platform::outlook::Inspector>& i) {
        // The hook captures this, so the destructor resets it before inspector_bars_.
        i->SetCommandBars(inspector_bars_->NewInspectorBars());
      });
  auto ns = app_->GetNamespace("MAPI");
  inbox_ = ns->GetDefaultFolder(6);
  // The work log is added as a sibling of the default folder fetched here, under that folder's
  // parent.
  work_log_ = ns->GetDefaultFolder(9)->Parent()->Folders()->Add("Tallyvane", 9);
  const std::string form_path = root_.path() + "/WorkLogForm.oft";
  // The temporary stream closes at the end of the statement, so the file is complete before
  // CreateItemFromTemplate reads it.
  std::ofstream(form_path) << kActivityForm;
  auto form_item = app_->CreateItemFromTemplate(form_path, work_log_);
  form_item->FormDescription()->PublishForm(platform::outlook::kOlPersonalRegistry);
  // The template item is discarded once published, so no stray item stays in the work log.
  form_item->Close(platform::outlook::kOlDiscard);
  // The hub comes last, after the form is published, and watches inspectors only once work_log and
  // projects are set.
  hub_ = std::make_unique<FakeWindowsHub>(app_);
  hub_->work_log = work_log_;
  hub_->projects = {"Acme", "Beta"};
  hub_->WatchNewInspectors();
}

WindowsTest::~WindowsTest() {
  // The hub goes first, before the subscriptions, folders and application it was given.
  hub_.reset();
  explorer_bars_.Reset();
  inspector_bars_hook_.Reset();
  work_log_.reset();
  inbox_.reset();
  inspector_bars_.reset();
  app_.reset();
  // A second clear drops events queued during teardown.
  platform::events::Clear();
  platform::ui::ResetMessageBoxes();
}

std::shared_ptr<platform::outlook::Explorer> WindowsTest::OpenExplorer(
    const std::shared_ptr<platform::outlook::MAPIFolder>& folder, const Prepare& prepare) {
  auto explorer = app_->Explorers()->Add(folder ? folder : inbox_);
  // With prepare, the explorer gets a fresh set of bars that prepare edits before attaching,
  // replacing the set the new-explorer hook gave it.
  if (prepare) {
    auto bars = platform::office::CommandBars::Create(platform::office::ExplorerBarsTemplate());
    prepare(*explorer, *bars);
    explorer->SetCommandBars(bars);
  }
  // AddExplorer runs while a HostCall on the hub's calls is held, until the return.
  HostCall call(hub_->calls);
  hub_->AddExplorer(explorer);
  return explorer;
}

std::shared_ptr<platform::outlook::AppointmentItem> WindowsTest::Activity(const std::string& description,
                                                                          const std::string& project,
                                                                          const std::string& people) {
  auto item = platform::outlook::AsAppointmentItem(work_log_->Items()->Add("IPM.Appointment.TLActivity1"));
  item->SetStart(platform::locale::FromParts(2009, 1, 5, 9, 0, 0));
  // Duration is in minutes, so the 9:00 start ends at 9:30.
  item->SetDuration(30);
  item->SetSubject(description);
  auto properties = item->UserProperties();
  properties->Required("Type")->SetValue(std::string("Word"));
  properties->Required("Project")->SetValue(project);
  properties->Required("Description")->SetValue(description);
  properties->Required("People")->SetValue(people);
  // Keyword holds the hub's own placeholder text, as for an activity with no keyword chosen.
  properties->Required("Keyword")->SetValue(hub_->strings.mSelectAKeyword);
  properties->Required("Day")->SetValue(platform::locale::FromParts(2009, 1, 5, 0, 0, 0));
  item->Save();
  return item;
}

std::shared_ptr<platform::outlook::AppointmentItem> WindowsTest::Appointment(
    const std::string& subject, const std::shared_ptr<platform::outlook::MAPIFolder>& folder) {
  auto item = platform::outlook::AsAppointmentItem(folder->Items()->Add());
  item->SetSubject(subject);
  item->SetStart(platform::locale::FromParts(2009, 1, 5, 10, 0, 0));
  item->SetDuration(60);
  item->Save();
  return item;
}

std::vector<std::string> WindowsTest::Describe(const std::shared_ptr<platform::office::CommandBar>& bar) {
  std::vector<std::string> controls;
  for (const auto& control : *bar->Controls()) {
    // An untagged control is named by its id, so tag "" with id 1975 gives "1975".
    controls.push_back(control->Tag().empty() ? std::to_string(control->Id()) : control->Tag());
  }
  return controls;
}

void WindowsTest::Pump() { platform::events::Drain(); }

int WindowsTest::LogLines(const std::string& text) const {
  int count = 0;
  // Matching lines are counted, not matches, so a line holding text twice adds one.
  for (const auto& line : hub_->log.lines) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}
