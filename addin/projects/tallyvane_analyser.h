// Project assignment over activity items already in the work log: the
// project chosen on the toolbar or in the set-project dialog put on the
// ticked, selected or date-ranged items; the ticks cleared; one project's
// rules re-applied to the last few days; a project put on the user's own
// calendar meetings; and the lookup of an item by a date property (the
// import finds the item a continuation extends).
//
// Items are found with Outlook's own filters (Restrict, Find), never by
// scanning, and walked from the last to the first. Work-log operations go
// through the hub. Every step is guarded: a failure writes one line under
// "TLAnalyser" (the operation's label, the description, ":" and the step
// label, which all operations share) and the next step runs. After
// Terminate every operation gives its empty result. Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "addin/hub/projects_service.h"

class GuardedSteps;
class ProgressBarForm;
class UnchangedItems;
namespace platform::outlook { class Items; }

class TallyvaneAnalyser : public Analyser {
 public:
  using AppointmentPtr = std::shared_ptr<platform::outlook::AppointmentItem>;

  void Initialize(ProjectsHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                  LogSink* LogObj) override;
  void Terminate() override;

  // Today and the `numDays` - 1 days before, newest first, under a progress
  // dialog; stops at the user's cancel (looked at after every item and
  // every day). Items open in an activity window are left alone.
  void ApplyProject(const std::string& project, int32_t numDays) override;
  std::optional<AppointmentPtr> ReturnMatchingItem(const std::string& param, Date paramDate) override;
  // The ticked items of the work log, then the selected ones (with
  // override); false only when nothing was ticked and no activity selected.
  bool SetProjectForTickedItems(const std::string& project, bool override) override;
  // The selected appointments that are not activities (a recurring one
  // through its series master): "Project" and a "[project] " subject
  // prefix; when none was handled, the selected activities instead.
  bool SetProjectForSelectedCals(const std::string& project) override;
  // Clears every tick; says so when there was none.
  void UntickTickedItems() override;
  bool SetProjectForSelectedItems(const std::string& project, bool override) override;
  // The items starting at or after `fromdate` and before `todate`.
  void SetProjectForRange(const std::string& project, Date fromdate, Date todate, bool override) override;
  // Re-applies the project's rules to the items of the range; nothing in
  // the add-in calls it.
  void ApplyProjectForRange(const std::string& project, Date fromdate, Date todate);
  // Puts `project` on one item unless it has another project and no
  // `override`, or is open in an activity window. A name the store refuses
  // (other than "No Project") changes nothing. The item is written whole or
  // not at all: false when it could not be, and it is then named to the
  // user, at the end of the operation that called this.
  bool SetProjectForItem(const std::string& project, const AppointmentPtr& item, bool override,
                         bool tickIt = false);
  // Fills the data folder's "analysistemplate.html" into "Analysis.html";
  // nothing in the add-in calls it.
  void Display(const std::string& day, const std::string& startTime, const std::string& endTime,
               const std::string& timeAtPC, const std::string& timeInMeetings, int32_t numTasks,
               const std::string& alert, const std::string& feedback);

  std::shared_ptr<platform::outlook::NameSpace> mNamespace;
  std::string mTraceInfo;

 private:
  // True when the user cancelled during the day.
  bool ApplyProjectToDay(const std::string& project, Date day, ProgressBarForm& dialog);
  // Re-applies the rules to one item unless it is open in an activity
  // window; saves it when they matched. Each call is a step of its own.
  void ApplyRulesToItem(const std::string& project, const AppointmentPtr& item, GuardedSteps& steps);
  bool SetProjectWhole(const std::string& project, const AppointmentPtr& item, bool override, bool tickIt);
  // Saves an item whose change was `written` whole; else, or when the save
  // fails, drops what the object holds unsaved and names the item as left
  // unchanged. True when saved.
  bool SaveWhole(const AppointmentPtr& item, bool written, GuardedSteps& steps);
  // A meeting's (or its series master's) "Project" and subject prefix.
  void SetMeetingProject(const std::string& project, const AppointmentPtr& meeting, GuardedSteps& steps);
  // Names the item to the user as left as it was; false.
  bool LeftUnchanged(const AppointmentPtr& item, GuardedSteps& steps);
  // Names what could not be read (an item, a day's items) as left as it was.
  void UnreadLeft(GuardedSteps& steps, const std::string& what = kUnreadItem);
  // The appointment at `index` of `items`, read in a step of its own, so
  // that an item that cannot be read costs only itself (and is named to the
  // user); null then, and for an item that is no appointment.
  AppointmentPtr ItemAt(GuardedSteps& steps, platform::outlook::Items& items, int index);
  std::shared_ptr<platform::outlook::MAPIFolder> WorkLogFolder();
  bool IsRefusedName(const std::string& project, GuardedSteps& steps);
  void Trace(const std::string& text);

  static constexpr char kUnreadItem[] = "(an item that could not be read)";

  ProjectsHub* main_ = nullptr;
  std::shared_ptr<platform::outlook::Application> app_;
  LogSink* log_ = nullptr;
  std::string mStepLabel;
  // The items the operation the user started could not change.
  UnchangedItems* unchanged_ = nullptr;
  bool terminated_ = false;
};
