// TallyvaneReport: the lines of a report: CSV lines, detail lines, summary
// bars, the plain-text tail and the detail blocks.
#include <array>
#include <string_view>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/whole_number.h"
#include "addin/reports/report_text.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/locale/date_format.h"
#include "platform/outlook/appointment_item.h"

namespace {

namespace loc = platform::locale;
using report_text::CsvBare;
using report_text::CsvQuoted;
using report_text::CsvText;
using report_text::HtmlEscape;

constexpr std::array<const char*, 4> kActivityColours = {"#3366FF", "#3399FF", "#33CCFF", "#3333FF"};
constexpr std::array<const char*, 4> kMeetingColours = {"#FFFF00", "#FF6600", "#FF9900", "#FFCC00"};

// A detail block's title and line ends, escaped, as most are.
constexpr size_t kTitleRoom = 64;
// An HTML detail line without its content: five cells, times and a day.
constexpr size_t kDetailLineRoom = 400;
// A CSV line of an activity: four texts, a long date, two times and minutes.
constexpr size_t kCsvLineRoom = 256;

std::string ShortTime(loc::Date time) { return loc::FormatDate(time, loc::DateForm::kShortTime); }

// A detail line's cell: `text` (page text already) and `after`.
void AppendCell(std::string& line, std::string_view text, std::string_view after) {
  line += "<TD><FONT FACE='Arial,Helvetica,sans-serif' SIZE=2>";
  line += text;
  line += after;
  line += "</FONT></TD>";
}

// A line with a piece that could not be read would count or show short:
// it is no line, and the caller hears of it.
void RequireWhole(const GuardedSteps& steps) {
  if (steps.failed()) throw step_error::InvalidArgument("some of the line could not be read");
}

// The minutes a "Duration" text shows. A text that is no whole number
// (typed so, or stored so) shows 0: it was read, and it reads the same
// every time, so taking it for a failed read would fail its report for
// good.
int32_t MinutesShown(const std::string& duration) {
  try {
    return WholeNumber(duration);
  } catch (const platform::office::AutomationError&) {
    return 0;
  }
}

}  // namespace

std::string TallyvaneReport::DurationText(platform::outlook::AppointmentItem& item) {
  std::string text = Attribute("Duration", item);
  if (text.empty()) text = std::to_string(item.Duration());
  return text;
}

std::string TallyvaneReport::ToCSVLine(platform::outlook::AppointmentItem& item, const std::string& dayText,
                                       bool isMeeting, int32_t minutes, Date startTime, Date endTime) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "ToCSVLine ", ":", mStepLabel);
  std::string line;
  // One for each item of a long report: grown once at most.
  line.reserve(kCsvLineRoom);
  std::string last;
  if (!isMeeting) {
    for (const char* name : {"Project", "Type", "Description", "People"}) {
      steps.Run([&] { line.append(CsvText(Attribute(name, item))) += ','; });
    }
    steps.Run([&] { line.append(CsvQuoted(loc::FormatDate(item.Start(), loc::DateForm::kLongDate))) += ','; });
    steps.Run([&] { last = CsvBare(DurationText(item)); });
  } else {
    // A meeting without a project counts under "No Project" on the page: so in the file.
    steps.Run([&] {
      const std::string project = Attribute("Project", item);
      line.append(CsvText(project.empty() ? Strings().mNoProject : project)) += ',';
    });
    line += "Meeting,";
    steps.Run([&] { line += CsvText(item.Subject()) + ","; });
    line += "," + CsvQuoted(dayText) + ",";
    last = std::to_string(minutes);
  }
  steps.Run([&] { line += CsvQuoted(ShortTime(startTime)) + "," + CsvQuoted(ShortTime(endTime)) + "," + last; });
  steps.Trace("ToCSVLine: ", line);
  RequireWhole(steps);
  return line;
}

std::string TallyvaneReport::ToDetailString(platform::outlook::AppointmentItem& item,
                                            const std::string& detailType, bool HTMLFormat,
                                            const std::string& dayText, bool isMeeting, int32_t minutes,
                                            Date startTime, Date endTime) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "ToDetailString ", ":", mStepLabel);
  std::string day = dayText;
  if (day.empty()) steps.Run([&] { day = loc::FormatDate(startTime, "dd/mmm/yy"); });
  std::string content;
  steps.Run([&] {
    if (isMeeting || (detailType != "Type" && detailType != "Project")) {
      content = item.Subject();
    } else if (detailType == "Type") {
      const std::string project = Attribute("Project", item);
      const std::string description = Attribute("Description", item);
      if (!project.empty() && project != Strings().mNoProject) content = "[" + project + "] " + description;
      else if (!description.empty()) content = description;
      else content = item.Subject();
    } else {
      const std::string type = Attribute("Type", item);
      const std::string description = Attribute("Description", item);
      content = type.empty() ? "" : type + ", ";
      content += description.empty() ? item.Subject() : description;
    }
  });
  int32_t shown_minutes = minutes;
  if (!isMeeting) {
    std::string duration;
    steps.Run([&] { duration = DurationText(item); });
    shown_minutes = MinutesShown(duration);
  }
  std::string start, end;
  steps.Run([&] {
    start = ShortTime(startTime);
    end = ShortTime(endTime);
  });
  std::string line;
  if (HTMLFormat) {
    // One line for each activity of a long report: built in place.
    line.reserve(kDetailLineRoom + content.size());
    line = "<TR BGCOLOR=\"#FFFFFF\">";
    AppendCell(line, HtmlEscape(day), "&nbsp;&nbsp;");
    AppendCell(line, HtmlEscape(start), "&nbsp;&nbsp;");
    AppendCell(line, HtmlEscape(end), "&nbsp;&nbsp;");
    AppendCell(line, report_text::TwoDigits(shown_minutes), "&nbsp;");
    AppendCell(line, HtmlEscape(content), "");
    line += "</TR>";
  } else {
    std::string mins;
    steps.Run([&] { mins = Strings().mReportMins; });
    line = day + "  " + start + " - " + end + "  (" + report_text::TwoDigits(shown_minutes) + " " + mins +
           ")    " + content;
  }
  steps.Trace("ToDetailString: ", line);
  RequireWhole(steps);
  return line;
}

void TallyvaneReport::UpdateTimeArrays(std::string project, int32_t minutes, Accumulators& acc) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "UpdateTimeArrays ", ":", mStepLabel);
  if (project.empty()) steps.Run([&] { project = Strings().mNoProject; });
  if (project.empty()) return;
  steps.SetLabel("go through meetingProjectArray");
  const auto [found, added] = acc.meetingIndex.try_emplace(project, acc.meetingProjects.size());
  if (!added) {
    steps.Trace("add project " + project + "at index " + std::to_string(found->second));
    acc.meetingTimes[found->second] += minutes;
    return;
  }
  steps.Trace("add project " + project + "at end");
  acc.meetingProjects.push_back(project);
  acc.meetingTimes.push_back(minutes);
}

void TallyvaneReport::BuildLine(int32_t totalMinutes, std::string& lines, const std::string& content,
                                int32_t minutes, const std::string& lineTemplate, bool activityColours) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "BuildLine ", ":", mStepLabel);
  const auto& colours = activityColours ? kActivityColours : kMeetingColours;
  const std::string colour = colours[static_cast<size_t>(mBarCount % 4 + 4) % 4];
  ++mBarCount;
  if (minutes == 0) return;
  steps.Run([&] {
    const std::string text = content + " - " + report_text::ToTimeString(minutes, Strings());
    const int32_t percent = report_text::PercentOf(minutes, totalMinutes);
    const std::string wide = std::to_string(percent * 4);
    const std::string percent_text = std::to_string(percent);
    lines += report_text::FillPlaceholders(
        lineTemplate, {{"#CONTENT#", text}, {"#WIDE#", wide}, {"#PERCENT#", percent_text}, {"#COLOR#", colour}});
    lines += "\r\n";
  });
}

std::string TallyvaneReport::BuildTail(int32_t totalMinutes) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "BuildTail ", ":", mStepLabel);
  std::string tail;
  steps.Run([&] {
    tail = "\r\n***" + Strings().mReportTailInitString + report_text::ToTimeString(totalMinutes, Strings()) +
           " ***\r\n";
  });
  return tail;
}

size_t TallyvaneReport::DetailRoom(size_t lastIndex, const std::vector<DetailLines>& listArray,
                                   const std::string& detailTemplate) {
  size_t room = 2;
  for (size_t i = 0; i <= lastIndex && i < listArray.size(); ++i) {
    room += detailTemplate.size() + kTitleRoom;
    for (const std::string& line : listArray[i]) room += line.size() + 2;
  }
  return room;
}

void TallyvaneReport::BuildDetail(report_text::TextOut& text, size_t lastIndex,
                                  const std::vector<std::string>& titleArray, const std::vector<DetailLines>& listArray,
                                  bool HTMLFormat, const std::string& detailTemplate) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "BuildDetail ", ":", mStepLabel);
  steps.Trace("build detail");
  text.Append("\r\n");
  for (size_t i = 0; i <= lastIndex && i < listArray.size(); ++i) {
    const DetailLines& lines = listArray[i];
    if (lines.empty() || (lines.size() == 1 && lines.front().empty())) continue;
    std::string title = i < titleArray.size() && !titleArray[i].empty() ? titleArray[i] : "(None)";
    if (HTMLFormat) title = HtmlEscape(title);
    text.Append("\r\n");
    report_text::WriteFilled(text, detailTemplate, {"#DETAILTITLE#", "#DETAILLIST#"}, [&](size_t placeholder) {
      if (placeholder == 0) {
        text.Append(title);
        return;
      }
      for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) text.Append("\r\n");
        text.Append(lines[k]);
      }
    });
    text.Append("\r\n");
  }
}
