// The hub as the work log and the import see it, over a real store: the
// string table, configuration and utilities as the hub sets them up, and a
// small project store whose rules match a keyword contained in the text.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "addin-shared/entry_id.h"
#include "addin-shared/host_calls.h"
#include "addin/hub/work_log_service.h"
#include "platform/locale/date_format.h"
#include "platform/outlook/outlook.h"
#include "tests/addin_shared/fake_core_services.h"

class FakeWorkLogHub : public FakeCoreServices<WorkLogHub> {
 public:
  // With no application given, Application() hands back null.
  FakeWorkLogHub(std::shared_ptr<platform::outlook::Application> app = nullptr) : app_(std::move(app)) {
    mCalDisplaySize = "5";
    InitializeCoreServices();
  }
  // The tests read their counters and records off one hub, so copies are refused.
  FakeWorkLogHub(const FakeWorkLogHub&) = delete;
  FakeWorkLogHub& operator=(const FakeWorkLogHub&) = delete;

  // UtilsHub
  HostCalls& Calls() override { return calls; }
  void SetBufferedTrace(bool buffer) override { buffered = buffer; }
  std::shared_ptr<platform::outlook::Application> Application() override { return app_; }

  void MigrateToV2() override { ++migrations; }
  bool IsInspector(const ItemPtr& item) override {
    // Entry ids are compared with SameEntryID, not as plain strings, so an item counts as open in
    // a window when any id in open_ids names the same item.
    std::string id = item->EntryID();
    return std::any_of(open_ids.begin(), open_ids.end(), [&](const std::string& open) { return SameEntryID(open, id); });
  }

  std::string WhatProject(const std::string& subject, const std::string&) override {
    // Counted on every call, whether or not a project is found.
    ++rule_questions;
    // The map is ordered by name, so the first project by name whose keywords match wins. For
    // example, with {"Acme": {"report"}}, "Quarterly Report.doc" gives "Acme".
    for (const auto& [name, keywords] : projects) {
      if (Matches(keywords, subject)) return name;
    }
    return strings.mNoProject;
  }
  bool IsProject(const std::string& project, const std::string& subject, const std::string&) override {
    auto found = projects.find(project);
    return found != projects.end() && Matches(found->second, subject);
  }
  std::optional<std::string> UpdateorAddProject(const std::string& project, const std::string&,
                                                const std::string&, const std::string&, const std::string&, bool,
                                                bool) override {
    // A name that ValidateProject rejects gets the non-empty answer "refused", which the import
    // then logs.
    if (!ValidateProject(project).empty()) return "refused";
    // This only creates an empty keyword list for a new project and leaves an existing one's
    // keywords alone.
    projects[project];
    return "";
  }
  // A keyword the store's split would break up (a "," or ";" inside) is
  // not learned, as the store answers.
  bool UpdateorAddProjectRule(const std::string& project, const std::string& rule, const std::string&) override {
    // Recorded before any check, so rules the store refuses show up here too.
    sent_rules.push_back(rule);
    if (rule.find_first_of(",;") != std::string::npos) {
      // The first and last characters (the quotes) are dropped. For example, "\"a, b\"" gives
      // inner "a, b" with one ", ", so it is learned, while "\"a, b, c\"" and "\"a;b\"" are
      // refused.
      std::string inner = rule.substr(1, rule.size() - 2);
      if (inner.find_first_of(";") != std::string::npos || inner.find(", ") != inner.rfind(", ")) return false;
    }
    projects[project].push_back(rule);
    return true;
  }
  bool GetProjectBillableRule(const std::string&) override { return false; }
  std::string GetProjectSubRule(const std::string& project) override {
    std::string rule;
    // Keywords are joined with ",". For a project not yet known, operator[] adds an empty entry,
    // which then takes part in WhatProject but never matches.
    for (const auto& keyword : projects[project]) rule += (rule.empty() ? "" : ",") + keyword;
    return rule;
  }
  std::string ValidateProject(const std::string& project) override {
    // An empty name counts as blank, since find_first_not_of gives npos on it. Only spaces count,
    // not tabs.
    bool blank = project.find_first_not_of(' ') == std::string::npos;
    if (blank || project.find('|') != std::string::npos || project == strings.mAddNewProject ||
        project == strings.mNoProject) {
      return strings.mErrorBadProjectName;
    }
    return "";
  }
  // Looked up by the indexed End, as the analyser does.
  std::optional<AppointmentPtr> ReturnMatchingItem(const std::string&, platform::locale::Date when) override {
    auto folder = GetWorkLog();
    if (folder == nullptr) return std::nullopt;
    using platform::locale::DateForm;
    // The match is on the End field's short date and short time text, so it is only as fine as the
    // short time format.
    std::string filter = "[End] = '" + platform::locale::FormatDate(when, DateForm::kShortDate) + " " +
                         platform::locale::FormatDate(when, DateForm::kShortTime) + "'";
    return platform::outlook::AsAppointmentItem(folder->Items()->Find(filter));
  }
  // The hub's forwarders to the work log, as the import reaches it.
  AppointmentPtr CreateCalendarItem(const std::string& project, const std::string& newDescription,
                                    const std::string& newApplication, const std::string& newContacts,
                                    int32_t newDuration, Date newStart, Date newEnd, const std::string& body,
                                    bool display) override {
    return Log_().CreateCalendarItem(project, newDescription, newApplication, newContacts, newDuration, newStart,
                                     newEnd, body, display, true);
  }
  int32_t UpdateCalendarItem(const AppointmentPtr& item, const std::string& project, const std::string& newDescription,
                             const std::string& newApplication, const std::string& newContacts, int32_t newDuration,
                             Date newStart, Date newEnd, const std::string& body, bool newItem,
                             bool closeIt) override {
    return Log_().UpdateCalendarItem(item, project, newDescription, newApplication, newContacts, newDuration,
                                     newStart, newEnd, body, newItem, closeIt, true);
  }
  bool IsContinuable(const AppointmentPtr& item) override { return Log_().IsContinuable(item); }
  ItemBody GetBody(const AppointmentPtr& item) override { return Log_().GetBody(item); }
  bool ExtraCalendarItemInfo(const AppointmentPtr& item, const std::string& newDescription,
                             const std::string& newApplication, std::string& newProject,
                             const std::string& newContacts, Date newStart, Date newEnd,
                             const std::optional<std::string>& newBody) override {
    return Log_().ExtraCalendarItemInfo(item, newDescription, newApplication, newProject, newContacts, newStart, newEnd,
                                 newBody);
  }
  std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() override { return Log_().GetSyncedWorkLog(false); }
  // Counted; a read told to fail gives "", as the hub's forwarder gives
  // for a call that failed.
  std::string GetCalendarID() override {
    // Counted before the failure check, so failed reads count too.
    ++calendar_id_reads;
    if (failing_calendar_id_reads > 0) {
      // Each failed read uses up one of the failures asked for; after that, reads go to the work
      // log again.
      --failing_calendar_id_reads;
      return "";
    }
    return Log_().GetCalendarID();
  }

  HostCalls calls;
  // Must be set before any call that forwards to the work log, or Log_ throws.
  WorkLog* work_log = nullptr;
  bool buffered = false;
  int migrations = 0;
  int rule_questions = 0;
  int calendar_id_reads = 0;
  int failing_calendar_id_reads = 0;
  std::set<std::string> open_ids;
  // The keys' order decides which project WhatProject picks when several match.
  std::map<std::string, std::vector<std::string>> projects;
  std::vector<std::string> sent_rules;

  // True when any line in log contains text as a substring.
  bool Logged(const std::string& text) const {
    return std::any_of(log.lines.begin(), log.lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

 private:
  WorkLog& Log_() {
    if (work_log == nullptr) throw std::runtime_error("the work log is not built");
    return *work_log;
  }
  static std::string Lower(std::string text) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  }
  // The subject is folded once, as the project manager does, so that a
  // benchmark on this hub does not count work the product never does.
  static bool Matches(const std::vector<std::string>& keywords, const std::string& subject) {
    const std::string folded = Lower(subject);
    for (std::string keyword : keywords) {
      // A keyword of two or more characters that begins with '"' loses its first and last
      // characters, whether or not the last one is a quote.
      if (keyword.size() >= 2 && keyword.front() == '"') keyword = keyword.substr(1, keyword.size() - 2);
      // Matching is a case-folded substring test. A keyword left empty, such as "\"\"", never
      // matches.
      if (!keyword.empty() && folded.find(Lower(keyword)) != std::string::npos) return true;
    }
    return false;
  }
  std::shared_ptr<platform::outlook::Application> app_;
};
