// TallyvaneReport: the report builder: the title, the walk over the days,
// the CSV file, and the plain-text and HTML forms of the result.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin/core/progress_bar_form.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/reports/report_text.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/fso/file_system_object.h"
#include "platform/locale/date_format.h"
#include "platform/win/tell_once.h"
#include "platform/win/win32_kernel.h"
#include "platform/win/writable_file.h"

namespace {

namespace loc = platform::locale;

// The grouping attribute and the criteria text of a report type; both
// empty for a type that is none of the four.
struct Grouping {
  // Attribute name handed to the day gathering as its detail type, by which each item is grouped.
  std::string attribute;
  // Localised text shown as the report's criteria; when it is empty the title gets no "(by ...)"
  // part.
  std::string criteria;
};

// Maps the four report types to their attribute and criteria text. Any other value yields two
// empty strings, so the title drops its grouping part and the detail type is empty.
Grouping GroupingOf(int32_t reportType, const TallyvaneStrings& strings) {
  switch (reportType) {
    case kReportByProject: return {"Project", strings.mReportProject};
    case kReportByApplication: return {"Type", strings.mReportApplication};
    case kReportByDescription: return {"Description", strings.mReportDescription};
    case kReportByDate: return {"Start", strings.mReportDate};
    default: return {};
  }
}

// A long date as part of a file name: no path separators, no control
// characters.
std::string FileNamePart(std::string text) {
  // Each slash or backslash becomes a hyphen, so the text cannot add folders to the path, and each
  // control byte (below 0x20, or DEL) becomes a space. Bytes at or above 0x80 are kept, so UTF-8
  // text survives; for example "a/b\c" becomes "a-b-c".
  for (char& c : text) {
    if (c == '/' || c == '\\') c = '-';
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

// Gives one long date when both values are equal, else both long dates joined by " - ". The full
// values are compared, so two different times on one day still give a range.
std::string DatePart(loc::Date startDate, loc::Date enddate) {
  std::string part = loc::FormatDate(startDate, loc::DateForm::kLongDate);
  if (startDate != enddate) part += " - " + loc::FormatDate(enddate, loc::DateForm::kLongDate);
  return part;
}

// Number of fresh temporary names tried for the CSV file before the last creation error is let
// through.
constexpr int kTemporaryNameTries = 100;

// Closing tags appended to every HTML page, after the details when there are any; their length is
// counted in the room reserved for the details.
constexpr std::string_view kPageEnd = "</body></html>";

}  // namespace

// Each part is built in its own guarded step, so a failure leaves only that part empty and the
// rest of the title stands. The title reads the report text, then "(by-text criteria) " for a
// known type, then the dates.
std::string TallyvaneReport::BuildHeader(Date startDate, Date enddate, int32_t reportType) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "BuildHeader ", ":", mStepLabel);
  std::string dates, type, title;
  steps.Run([&] { dates = DatePart(startDate, enddate); });
  steps.Run([&] {
    const Grouping grouping = GroupingOf(reportType, Strings());
    if (!grouping.criteria.empty()) type = "(" + Strings().mReportBy + " " + grouping.criteria + ") ";
  });
  steps.Run([&] { title = Strings().mReportText + " "; });
  return title + type + dates;
}

// Same as BuildReport with the outcome dropped; a caller that must tell a cancelled or partial
// report from a whole one calls BuildReport.
std::string TallyvaneReport::CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed,
                                          bool createCSVFile, std::string& csvFilePath, bool textReport,
                                          bool WorkDayOnly, bool includeAllDayMeetings) {
  BuildOutcome outcome = BuildOutcome::kComplete;
  return BuildReport(startDate, enddate, reportType, detailed, createCSVFile, csvFilePath, textReport, WorkDayOnly,
                     includeAllDayMeetings, outcome);
}

// Walks each day from start to end inclusive into one set of accumulators, writes the optional CSV
// file through a temporary file, then renders text or HTML. It returns an empty string when
// cancelled, and outcome tells cancelled, complete or incomplete.
std::string TallyvaneReport::BuildReport(Date startDate, Date enddate, int32_t reportType, bool detailed,
                                         bool createCSVFile, std::string& csvFilePath, bool textReport,
                                         bool WorkDayOnly, bool includeAllDayMeetings, BuildOutcome& outcome) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "CreateReport ", ":", mStepLabel);
  bool cancelled = false;
  steps.SetLabel("looping through days");
  ProgressBarForm progress;
  // The loop below runs days + 1 times, so a report whose two dates are equal covers one day.
  const int64_t days = loc::DiffDays(startDate, enddate);
  steps.Trace("generate report on [" + loc::FormatDate(startDate, loc::DateForm::kGeneralDate) + "," +
              loc::FormatDate(enddate, loc::DateForm::kGeneralDate) + "]");

  // The lines go to a file of our own making; only a complete file gets the
  // report's name, which replaces whatever lay there.
  std::string temporary_path, final_path;
  std::shared_ptr<platform::fso::TextStream> csv;
  // Cleared on each run, so a refusal from an earlier report is not reported again.
  csv_refusal_.clear();
  if (createCSVFile) {
    // Set again only when the finished file has taken its final name, so an empty path afterwards
    // means there is no CSV file.
    csvFilePath.clear();
    steps.Run([&] {
      const std::string folder = Required(Required(mMain).CommonUtils()).GetDataFolderName();
      // An empty folder name fails the step, leaving no file and no final path; this is handled
      // below as a refused CSV.
      if (folder.empty()) throw step_error::PathNotFound();
      final_path = mFileSystem->BuildPath(folder, "Tallyvane " + FileNamePart(DatePart(startDate, enddate)) + ".csv");
      steps.Trace("csv file: " + final_path);
      // Creation is asked not to overwrite, so a temporary name that already exists fails and the
      // next name is tried. The loop stops at the first stream opened, and the last failure is
      // rethrown, ending the step with no file.
      for (int n = 1; !csv && n <= kTemporaryNameTries; ++n) {
        const std::string candidate = mFileSystem->BuildPath(folder, mFileSystem->GetTempName());
        try {
          csv = mFileSystem->CreateTextFile(candidate, false);
          temporary_path = candidate;
        } catch (const platform::office::AutomationError&) {
          if (n == kTemporaryNameTries) throw;
        }
      }
    });
  }

  // Collects totals, groups, details and the complete flag across all days. A failed Read step
  // clears complete, which decides the outcome and whether the CSV file is kept.
  Accumulators acc;
  // A file without its header, or with a header cut short, is no whole
  // report: it counts as a line that could not be written.
  if (csv) acc.Read(steps, [&] { csv->WriteLine(Strings().mReportCSVHeader); });
  Gathering how;
  Grouping grouping;
  // A failure here leaves both strings empty and marks the report incomplete.
  acc.Read(steps, [&] { grouping = GroupingOf(reportType, Strings()); });
  how.detailType = grouping.attribute;
  how.detailed = detailed;
  how.html = !textReport;
  how.includeAllDayMeetings = includeAllDayMeetings;
  // The gathering borrows the stream and the progress form; both outlive the day loop that uses
  // it.
  how.csv = csv.get();
  how.progress = &progress;
  // Read once: the work day is the same for every day of the report.
  int32_t mask = 0;
  // If this read fails the mask stays 0, and with WorkDayOnly every day is then skipped.
  acc.Read(steps, [&] { Required(Required(mMain).Utils()).GetWorkDay(how.workStartMins, how.workEndMins, mask); });
  // Without this, each day's window keeps the start and end minutes the Gathering starts with.
  if (WorkDayOnly) {
    how.startMins = how.workStartMins;
    how.endMins = how.workEndMins;
    steps.Trace("restrict to times [" + std::to_string(how.startMins) + "," + std::to_string(how.endMins) +
                ") on days " + std::to_string(mask));
  }

  steps.SetLabel("looping through, by day");
  // Stops early once a day's gathering reports a cancel or the add-in has ended.
  for (int64_t i = 0; i <= days && !cancelled; ++i) {
    // The time of day is stripped from the start before adding, so each day is counted from
    // midnight.
    const Date day = loc::AddDays(loc::DatePart(startDate), i);
    // Weekday 1 maps to bit 0x80 and weekday 7 to 0x02, so the mask's lowest bit is never tested.
    const int bit = 0x80 >> (loc::Weekday(day) - 1);
    if (WorkDayOnly && (mask & bit) == 0) {
      steps.Trace("skipping " + loc::FormatDate(day, loc::DateForm::kGeneralDate) +
                  " as it looks to be non-working day");
      continue;
    }
    // True when the day's gathering was cancelled.
    cancelled = GetReportInfo(day, how, acc);
    steps.Trace("new totaltime: " + std::to_string(acc.totalMins));
    if (Ended()) cancelled = true;
  }

  bool csv_complete = false;
  if (csv) {
    // A close that throws leaves csv_complete false, so a file whose end may not be on disk never
    // gets the report's name.
    steps.Run([&] {
      csv->Close();
      csv_complete = !cancelled && acc.complete;
    });
    // The stream is dropped before the replace and the delete below work on the file.
    csv.reset();
  }
  // Only a complete file from a run that was not cancelled replaces the final name. temporary_path
  // is cleared on success, so the delete below leaves the renamed file alone.
  if (csv_complete) {
    std::string why;
    if (platform::win::ReplaceFile(temporary_path, final_path, &why)) {
      csvFilePath = final_path;
      temporary_path.clear();
    } else {
      // Named with the path and the reason where the user looks: the report
      // goes out without it.
      steps.Trace("the CSV file cannot be written: " + why);
      platform::win::TellOnce("Tallyvane: the report goes without its CSV file: " + why);
      csv_refusal_ = why;
    }
  }
  // A CSV file that was asked for and not produced, with no reason from the replace, gets a
  // general reason. That reason names the target, or the data folder when even the path could not
  // be built.
  if (createCSVFile && csvFilePath.empty() && csv_refusal_.empty()) {
    csv_refusal_ = (final_path.empty() ? std::string("the data folder") : final_path) + ": could not be written";
  }
  // A temporary file still named here was never promoted, whether cancelled, incomplete or
  // refused, and is removed; a failed delete fails only this step.
  if (!temporary_path.empty()) steps.Run([&] { mFileSystem->DeleteFile(temporary_path, true); });

  std::string result;
  // A cancelled report yields no text, though the CSV handling above has already run.
  if (!cancelled) {
    acc.Read(steps, [&] {
      result = textReport ? PlainTextForm(acc, detailed) : HTMLForm(acc, grouping.criteria, detailed);
    });
  }
  // The progress form is unloaded whether or not the report was cancelled.
  steps.Run([&] { progress.Unload(); });
  if (!acc.complete) steps.Trace("some of the report's data could not be read");
  // Cancelled wins over incomplete: a cancelled run gives kCancelled even when reads also failed.
  outcome = cancelled ? BuildOutcome::kCancelled : acc.complete ? BuildOutcome::kComplete : BuildOutcome::kIncomplete;
  return result;
}

// Builds one "group (percent%)" line for each group, then the tail with the total, then, when
// detailed, the activity lists under each group title.
std::string TallyvaneReport::PlainTextForm(const Accumulators& acc, bool detailed) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "CreateReport ", ":", mStepLabel);
  std::string text;
  for (size_t i = 0; i < acc.attributes.size(); ++i) {
    BuildLine(acc.totalMins, text, acc.attributes[i], acc.times[i], "#CONTENT# (#PERCENT#%)", true);
  }
  text += BuildTail(acc.totalMins);
  if (detailed) {
    steps.Run([&] {
      const std::string detail_template = "#DETAILTITLE# " + Strings().mReportActivityList + "\r\n#DETAILLIST#";
      const size_t last = acc.attributes.size() - 1;
      // Reserves room for all detail lines at once, so BuildDetail appends into memory already set
      // aside.
      text.reserve(text.size() + DetailRoom(last, acc.details, detail_template));
      report_text::StringOut out(text);
      BuildDetail(out, last, acc.attributes, acc.details, false, detail_template);
    });
  }
  steps.Trace("Report: " + text);
  return text;
}

// Reads an installed file whole. Any failure in the path, the open or the read returns empty text,
// and the trace line is written only on success; callers treat empty text as a missing template.
std::string TallyvaneReport::ReadTemplate(const std::string& name, const std::string& trace) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "CreateReport ", ":", mStepLabel);
  std::string text;
  const bool read = steps.Run([&] {
    const std::string path = Required(Required(mMain).Utils()).GetPathToInstallFile(name);
    auto stream = mFileSystem->OpenTextFile(path, platform::fso::ForReading, false);
    text = stream->ReadAll();
    stream->Close();
  });
  if (read) steps.Trace(trace);
  return text;
}

// The page is the header, then the summary filled with the criteria and group lines, then the
// meeting summary, then the details when asked for, then the closing tags. Group names are
// HTML-escaped, and addresses in the filled lines become links.
std::string TallyvaneReport::HTMLForm(const Accumulators& acc, const std::string& criteria, bool detailed) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "CreateReport ", ":", mStepLabel);
  using report_text::FillPlaceholders;
  using report_text::HtmlEscape;
  using report_text::LinkAddresses;
  steps.Trace("html report");
  const std::string header = ReadTemplate("ReportHeaderTemplate.html", "read header contents");
  const std::string summary_template = ReadTemplate("ReportSummaryTemplate.html", "read summary contents");
  const std::string calendar_template =
      ReadTemplate("ReportSummaryCalendarTemplate.html", "read summary calendar contents");
  const std::string details_template = ReadTemplate("ReportDetailsTemplate.html", "read detail contents");
  const std::string detail_line_template = ReadTemplate("ReportDetailLineTemplate.html", "read detail contents");
  std::string line_template = ReadTemplate("ReportLineTemplate.html", "read line contents");
  // A missing line template falls back to the plain line form, so the summary still lists the
  // groups.
  if (line_template.empty()) {
    line_template = "#CONTENT# (#PERCENT#%)";
    steps.Trace("default to plain per-line contents");
  }

  std::string lines;
  for (size_t i = 0; i < acc.attributes.size(); ++i) {
    BuildLine(acc.totalMins, lines, HtmlEscape(acc.attributes[i]), acc.times[i], line_template, true);
  }
  std::string total_time, meeting_time;
  steps.Run([&] {
    total_time = report_text::ToTimeString(acc.totalMins, Strings());
    meeting_time = report_text::ToTimeString(acc.totalMeetingMins, Strings());
  });
  // One more than the group count: three groups fill #NUMROWS# with 4.
  const std::string rows = std::to_string(acc.attributes.size() + 1);
  std::string report = header + FillPlaceholders(summary_template, {{"#CRITERIA#", criteria},
                                                                    {"#SUMMARY#", LinkAddresses(lines)},
                                                                    {"#NUMROWS#", rows},
                                                                    {"#TOTALTIME#", total_time}});

  steps.Trace("last time inedx: " + std::to_string(acc.meetingProjects.size() - 1));
  std::string meeting_lines;
  // Meeting lines are shares of the meeting total, not of the report total, and pass false where
  // the group lines pass true.
  for (size_t i = 0; i < acc.meetingProjects.size(); ++i) {
    BuildLine(acc.totalMeetingMins, meeting_lines, HtmlEscape(acc.meetingProjects[i]), acc.meetingTimes[i],
              line_template, false);
  }
  const std::string meeting_rows = std::to_string(acc.meetingProjects.size() + 1);
  report += FillPlaceholders(calendar_template, {{"#CALNOTES#", ""},
                                                 {"#SUMMARY#", LinkAddresses(meeting_lines)},
                                                 {"#NUMROWS#", meeting_rows},
                                                 {"#TOTALMEETINGTIME#", meeting_time}});
  if (detailed) {
    steps.Trace("set details");
    // The details are most of a long report's page, and memory touched for
    // the first time can cost more than copying into it: they are written
    // straight into the page, linked as they go, in room for all of them (a
    // quarter more for the links).
    const size_t last = acc.attributes.size() - 1;
    // The meetings go through BuildDetail as one more titled group; the second, empty entry keeps
    // the index 1 passed as last inside both vectors.
    const std::vector<std::string> meeting_titles = {"Meetings", ""};
    const std::vector<DetailLines> meeting_lists = {{acc.meetingDetails}, {}};
    const size_t room = details_template.size() + criteria.size() +
                        DetailRoom(last, acc.details, detail_line_template) +
                        DetailRoom(1, meeting_lists, detail_line_template);
    // With 8000 bytes of estimated room, for example, 8000 + 2000 + 14 bytes are reserved beyond
    // the current size.
    report.reserve(report.size() + room + room / 4 + kPageEnd.size());
    report_text::LinkedOut linked(report);
    // The template is written through the linked output, and the callback fills #CRITERIA# (index
    // 0) and #DETAILS# (index 1) in place as each is reached.
    report_text::WriteFilled(linked, details_template, {"#CRITERIA#", "#DETAILS#"}, [&](size_t placeholder) {
      if (placeholder == 0) {
        linked.Append(criteria);
        return;
      }
      BuildDetail(linked, last, acc.attributes, acc.details, true, detail_line_template);
      BuildDetail(linked, 1, meeting_titles, meeting_lists, true, detail_line_template);
    });
    // Ends the linked output before the closing tags are appended to the report directly.
    linked.Finish();
  }
  report += kPageEnd;
  return report;
}
