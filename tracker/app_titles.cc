#include "tracker/app_titles.h"

#include <string>

#include "common/app_type.h"

TV_VERSION_RECORD(app_titles_cc)

namespace tracker {
namespace {

bool startsWith(const std::string& text, size_t from, const std::string& prefix) {
  return text.compare(from, prefix.size(), prefix) == 0;
}

// The last '-' before `end` at position 1 or later; 0 when there is none.
size_t lastDashBefore(const std::string& title, size_t end) {
  for (size_t i = end; i-- > 1;) {
    if (title[i] == '-') return i;
  }
  return 0;
}

const char kMessageTail[] = "- Message";

}  // namespace

TitleDashes findTitleDashes(const std::string& title) {
  TitleDashes d;
  d.last = lastDashBefore(title, title.size());
  if (d.last > 0) d.secondLast = lastDashBefore(title, d.last);
  return d;
}

std::string textBeforeDash(const std::string& title, size_t pos) {
  return pos == 0 ? std::string() : title.substr(0, pos - 1);
}

SlotKeys wordTitleKeys(const std::string& title, bool* emailEditor) {
  const TitleDashes d = findTitleDashes(title);
  // With no dash the tail is the whole title.
  const std::string tail = title.substr(d.last);
  const bool messageTail = tail == kMessageTail;
  const bool messageBeforeLast = d.secondLast > 0 && startsWith(title, d.secondLast, kMessageTail);
  *emailEditor = messageTail || messageBeforeLast || title == "Untitled Message - Microsoft Word" ||
                 title == "Untitled Message";
  if (*emailEditor) {
    std::string subject = "Untitled";
    if (messageTail && d.last > 0) {
      subject = textBeforeDash(title, d.last);
    } else if (messageBeforeLast) {
      subject = textBeforeDash(title, d.secondLast);
    }
    return {{"AppType", std::to_string(app_type::kOutlook)},
            {"OutlookView", "message"},
            {"OutlookDirection", "composed"},
            {"OutlookSubject", subject}};
  }
  if (d.last > 0 && tail == "- Microsoft Word") return {{"WordDocName", textBeforeDash(title, d.last)}};
  if (d.secondLast > 0 && startsWith(title, d.secondLast, "- Microsoft Word")) {
    return {{"WordDocName", textBeforeDash(title, d.secondLast)}};
  }
  return {{"WordDocView", "false"}};
}

SlotKeys excelTitleKeys(const std::string& title) {
  const std::string prefix = "Microsoft Excel - ";
  if (!startsWith(title, 0, prefix)) return {{"ExcelDocView", "false"}};
  const std::string rest = title.substr(prefix.size());
  // A shared workbook's title carries "[Shared]" after the name; the blanks
  // before it stay, as the name has always been recorded that way.
  return {{"ExcelDocName", rest.substr(0, rest.find("[Shared]"))}};
}

SlotKeys powerPointTitleKeys(const std::string& title) {
  const std::string prefix = "Microsoft PowerPoint - ";
  if (!startsWith(title, 0, prefix)) return {{"PPTDocView", "false"}};
  std::string rest = title.substr(prefix.size());
  if (!rest.empty() && rest.front() == '[') rest.erase(0, 1);
  if (!rest.empty() && rest.back() == ']') rest.pop_back();
  return {{"PPTDocName", rest}};
}

OutlookTitle outlookTitleKeys(const std::string& title) {
  const TitleDashes d = findTitleDashes(title);
  OutlookTitle result;
  if (d.last > 0 && title.compare(d.last, std::string::npos, "- Microsoft Outlook") == 0) {
    result.window = OutlookWindow::kMain;
    result.keys = {{"OutlookView", "main"}, {"OutlookFolder", textBeforeDash(title, d.last)}};
  } else if (d.last > 0 && startsWith(title, d.last, kMessageTail)) {
    // "- Message (HTML)" and the like count too.
    result.window = OutlookWindow::kMessage;
    result.keys = {{"OutlookView", "message"}, {"OutlookSubject", textBeforeDash(title, d.last)}};
  } else {
    result.keys = {{"OutlookView", "neither"}};
  }
  return result;
}

std::string baseUrlOf(const std::string& address) {
  const size_t colon = address.find(':');
  if (colon == std::string::npos || !startsWith(address, colon + 1, "//")) return std::string();
  const size_t hostStart = colon + 3;
  return address.substr(0, address.find('/', hostStart));
}

}  // namespace tracker
