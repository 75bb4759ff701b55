// Activity items: creating and filling them, their subject, and the
// questions other parts ask of them.
#include <string_view>

#include "addin-shared/entry_id.h"
#include "addin-shared/function_ref.h"
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin/core/activity_copy_mark.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/worklog/imported_description.h"
#include "addin/worklog/tallyvane_work_log.h"
#include "platform/locale/date_format.h"
#include "platform/office/automation_error.h"
#include "platform/outlook/outlook.h"

using platform::outlook::kOlDateTime;
using platform::outlook::kOlDiscard;
using platform::outlook::kOlText;
using platform::outlook::kOlYesNo;
using platform::outlook::Variant;

namespace {

// The item's user property `name`, added (also as a folder field) when
// the item lacks it.
std::shared_ptr<platform::outlook::UserProperty> PropertyOf(platform::outlook::UserProperties& properties,
                                                            const std::string& name, int type) {
  auto property = properties.Item(name);
  return property != nullptr ? property : properties.Add(name, type, true);
}

}  // namespace

std::string TallyvaneWorkLog::CreateSubject(const std::string& project, const std::string& application,
                                            const std::string& description) {
  if (terminated_) return "";
  TallyvaneStrings& strings = Required(main_->Strings());
  std::string subject;
  if (!project.empty() && project != strings.mNoProject) subject = "[" + project + "] ";
  bool has_description = !description.empty() && description != strings.mUnknownString;
  subject += application;
  if (!application.empty() && has_description) subject += ", ";
  if (has_description) subject += description;
  return subject;
}

std::string TallyvaneWorkLog::AcceptedProject(const std::string& project, const std::string& subjectText) {
  TallyvaneStrings& strings = Required(main_->Strings());
  if (!project.empty() && project != strings.mNoProject) {
    std::string reason = main_->ValidateProject(project);
    if (reason.empty()) return project;
    GuardedSteps(log_, mTraceInfo, "").Trace("project \"" + project + "\" refused (" + reason + "): rules choose");
  } else if (project == strings.mNoProject) {
    return project;
  }
  return main_->WhatProject(subjectText, "");
}

int32_t TallyvaneWorkLog::UpdateCalendarItem(const AppointmentPtr& item, const std::string& project,
                                             const std::string& newDescription,
                                             const std::string& newApplication, const std::string& newContacts,
                                             int32_t newDuration, Date newStart, Date newEnd,
                                             const std::string& body, bool newItem, bool closeIt, bool saveIt) {
  if (terminated_) return kItemWritten;
  GuardedSteps steps(log_, mTraceInfo, "update item error ", ":", mStepLabel);
  TallyvaneStrings& strings = Required(main_->Strings());
  int32_t result = kItemWritten;
  steps.SetLabel("end setting");
  steps.Trace("Update item ");
  bool open = false;
  steps.Run([&] { open = main_->IsInspector(item); });
  if (open && !newItem) {
    steps.Trace("It's open, abort");
    return kItemOpenInWindow;
  }
  const auto unsaved = [&](const std::string& why) {
    steps.Trace(why + ": item left unsaved");
    if (closeIt) steps.Run([&] { item->Close(kOlDiscard); });
    return kItemSaveFailed;
  };
  std::shared_ptr<platform::outlook::UserProperties> properties;
  // Every piece of the activity is written, or the item is not: one saved
  // with a piece missing (a stale description, a wrong project) would keep
  // it for good, since the import moves on past its line.
  bool whole = steps.Run("get item properties", [&] { properties = item->UserProperties(); });
  steps.SetLabel("Fill in Item");
  steps.Run([&] { item->SetReminderSet(false); });
  steps.Run([&] { item->SetReminderPlaySound(false); });
  // The times are the activity: an item whose times could not all be
  // written holds another span (a new one starts now), and is not written.
  // So is a body that could not be written: saved without it, the
  // activity would lose it for good.
  const bool timed = steps.Run([&] { item->SetDuration(newDuration); }) &&
                     steps.Run([&] { item->SetStart(newStart); }) && steps.Run([&] { item->SetEnd(newEnd); });
  if (!timed || (!body.empty() && !steps.Run([&] { item->SetBody(body); }))) {
    return unsaved("times or body not written");
  }

  // An existing item keeps a description the user gave it, as it keeps its
  // project; one that cannot be read leaves the item unwritten rather than
  // overwrite the user's text.
  std::string described = newDescription;
  if (!newItem) {
    whole &= steps.Run([&] {
      if (auto kept = UserDescription(Required(properties.get()))) described = *kept;
    });
  }
  // An existing item keeps the project it has; the rules are asked only
  // when their answer is used.
  std::string chosen;
  if (!newItem && project.empty()) {
    whole &= steps.Run([&] {
      auto current = Required(properties.get()).Item("Project");
      if (current == nullptr) return;
      std::string kept = platform::outlook::VariantText(current->Value());
      if (kept != strings.mNoProject) chosen = kept;
    });
  }
  if (chosen.empty()) {
    chosen = strings.mNoProject;
    steps.Run([&] { chosen = AcceptedProject(project, CreateSubject("", newApplication, described)); });
  }
  whole &= steps.Run([&] { item->SetSubject(CreateSubject(chosen, newApplication, described)); });
  whole &= steps.Run([&] { item->SetMileage(chosen); });
  whole &= steps.Run([&] { item->SetBillingInformation(described); });

  steps.SetLabel("add props");
  auto write = [&](const std::string& name, int type, const Variant& value) {
    whole &= steps.Run([&] {
      auto property = PropertyOf(Required(properties.get()), name, type);
      if (name == "Project") {
        steps.SetLabel("write props Value - current Value: " +
                       platform::outlook::VariantText(property->Value()));
      } else if (name == "Type") {
        steps.SetLabel("write props");
      }
      property->SetValue(value);
    });
  };
  platform::locale::Date day = platform::locale::DatePart(newStart);
  write("Type", kOlText, newApplication);
  write("Day", kOlDateTime, day);
  write("StartTime", kOlText, platform::locale::FormatDate(newStart, "hh:mm"));
  write("Project", kOlText, chosen);
  write("Description", kOlText, described);
  whole &= steps.Run([&] { RecordImportedDescription(Required(properties.get()), newDescription); });
  write("People", kOlText, newContacts);
  write("Keyword", kOlText, strings.mSelectAKeyword);
  write("ApplyPast", kOlYesNo, false);
  if (!whole) return unsaved("activity not written whole");

  if (saveIt) {
    HandleProjectSetorChange(item, chosen);
    if (!steps.Attempt([&] { item->Save(); })) {
      steps.Trace("save failed " + steps.failure().description);
      result = kItemSaveFailed;
    }
  }
  if (closeIt) steps.Run([&] { item->Close(kOlDiscard); });
  return result;
}

WorkLog::AppointmentPtr TallyvaneWorkLog::CreateCalendarItem(const std::string& project,
                                                             const std::string& newDescription,
                                                             const std::string& newApplication,
                                                             const std::string& newContacts, int32_t newDuration,
                                                             Date newStart, Date newEnd, const std::string& body,
                                                             bool display, bool saveIt) {
  return AddActivityItem(project, newDescription, newApplication, newContacts, newDuration, newStart, newEnd, body,
                         display, saveIt, "");
}

WorkLog::AppointmentPtr TallyvaneWorkLog::AddActivityItem(const std::string& project,
                                                          const std::string& newDescription,
                                                          const std::string& newApplication,
                                                          const std::string& newContacts, int32_t newDuration,
                                                          Date newStart, Date newEnd, const std::string& body,
                                                          bool display, bool saveIt, const std::string& copiedFrom) {
  if (terminated_) return nullptr;
  GuardedSteps steps(log_, mTraceInfo, "CCI error ", " ", mStepLabel);
  steps.Trace("CreateCalendarItem - " + newDescription);
  std::shared_ptr<platform::outlook::MAPIFolder> folder = GetSyncedWorkLog(false);
  if (folder == nullptr) return nullptr;
  const std::string& form_class = Required(main_->Strings()).mFormClass;
  AppointmentPtr item;
  steps.Run("Add Item", [&] { item = platform::outlook::AsAppointmentItem(folder->Items()->Add(form_class)); });
  if (item == nullptr) {
    steps.Trace("Add failed");
    return nullptr;
  }
  std::string message_class;
  steps.Run([&] { message_class = item->MessageClass(); });
  steps.Trace("message class of new item: " + message_class);
  if (message_class != form_class) return nullptr;
  if (!copiedFrom.empty() && !steps.Run("mark copy", [&] { MarkActivityCopy(*item, copiedFrom); })) {
    steps.Run([&] { item->Close(kOlDiscard); });
    return nullptr;
  }
  int32_t result = UpdateCalendarItem(item, project, newDescription, newApplication, newContacts, newDuration,
                                      newStart, newEnd, body, true, !display, saveIt);
  if (result == kItemSaveFailed) return nullptr;
  if (display) {
    steps.Trace("display");
    steps.Run([&] {
      mLastItemEntryID = item->EntryID();
      item->Display();
    });
  }
  steps.Trace("calendar item create exit");
  return item;
}

std::optional<bool> TallyvaneWorkLog::IsOurItem(const ItemPtr& item) {
  if (terminated_) return std::nullopt;
  GuardedSteps steps(log_, mTraceInfo, "Check Item 2 error ", ":", mStepLabel);
  // The answer rests on the class and the EntryID alone; the subject is
  // read for the log line only, in a step of its own, so that a subject
  // that cannot be read decides nothing.
  std::string message_class, entry_id, form_class;
  if (!steps.Run([&] {
        message_class = Required(item.get()).MessageClass();
        form_class = Required(main_->Strings()).mFormClass;
      })) {
    return std::nullopt;
  }
  const bool id_read = steps.Run([&] { entry_id = item->EntryID(); });
  steps.Run([&] { steps.Trace("Check item 2: " + message_class + ", " + entry_id + ", " + item->Subject()); });
  if (message_class == form_class || SameEntryID(mLastItemEntryID, entry_id)) return true;
  // Not of the class: still the item last made and shown, perhaps, when
  // its EntryID could not be read.
  if (!id_read && !mLastItemEntryID.empty()) return std::nullopt;
  return false;
}

Variant TallyvaneWorkLog::GetAttribute(const std::string& attrib, const ItemPtr& item) {
  if (terminated_) return {};
  GuardedSteps steps(log_, mTraceInfo, "getattribute error ", " ", mStepLabel);
  std::shared_ptr<platform::outlook::UserProperties> properties;
  std::shared_ptr<platform::outlook::UserProperty> property;
  Variant value;
  // An item need not hold every property (a report asks for ones nobody
  // writes): one it lacks gives the empty value, and is no failure. A read
  // that fails is not a property it lacks: logged, it reaches the caller.
  const auto read = [&](std::string_view label, FunctionRef<void()> step) {
    if (!steps.Run(label, step)) {
      throw platform::office::AutomationError(steps.failure().number, steps.failure().description);
    }
  };
  read("UserProps", [&] { properties = item->UserProperties(); });
  read("attrib", [&] { property = Required(properties.get()).Item(attrib); });
  if (property == nullptr) return value;
  read("value", [&] { value = property->Value(); });
  return value;
}

void TallyvaneWorkLog::NoteGuardRefusal(GuardedSteps& steps, const std::string& what) {
  steps.Trace(what + steps.failure().description);
  if (steps.failure().number != platform::outlook::kErrorGuardRefused) return;
  steps.Trace("security popup seen! drop all email guarded function from now on");
  main_->mSecurityPopups = true;
  if (auto* common = main_->CommonUtils()) common->MarkEmailObjectGuardInPlace();
}

ItemBody TallyvaneWorkLog::GetBody(const AppointmentPtr& item) {
  if (terminated_) return {};
  GuardedSteps steps(log_, mTraceInfo, "");
  mStepLabel = "get body";
  steps.Trace("GetBody");
  if (main_->mSecurityPopups) return {true, std::nullopt};
  std::string body;
  if (!steps.Attempt([&] { body = item->Body(); })) {
    NoteGuardRefusal(steps, "security exception on getbody");
    // Only the guard's refusal is an answer; any other failure leaves the
    // body unknown.
    return {steps.failure().number == platform::outlook::kErrorGuardRefused, std::nullopt};
  }
  return {true, body};
}

bool TallyvaneWorkLog::IsContinuable(const AppointmentPtr&) { return !terminated_; }

std::string TallyvaneWorkLog::CreateDurationString(int32_t duration) {
  if (terminated_) return "";
  int32_t minutes = duration / 60;
  int32_t rest = duration % 60;
  bool half = rest > 15 && rest < 45;
  if (rest > 45) ++minutes;
  if (minutes == 0) half = true;
  return "(" + std::to_string(minutes) + (half ? ".5" : "") + " " + Required(main_->Strings()).mMinShort + ")";
}
