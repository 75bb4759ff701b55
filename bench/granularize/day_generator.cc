/*
 * Writes deterministic slot lines drawn from a fixed table of activities, using one Mersenne
 * Twister per call. writeGeneratedDay lays slots back to back from the day's start and may add
 * e-mail records for mail rows. appendGeneratedSlots extends an existing file with one-second
 * slots. Both build each line through makeSlot, which draws from the same generator.
 */
#include "bench/granularize/day_generator.h"

#include <fstream>
#include <random>
#include <vector>

#include "common/slot.h"

namespace {

// One table row: key and value are both set or both null, and only mail rows carry a subject.
struct Activity {
  const char* appName;
  int appType;
  int32_t hwnd;
  const char* windowText;
  const char* key;  // the application's own key, if any
  const char* value;
  const char* subject;  // Outlook mails only
};

const Activity kActivities[] = {
    {"WINWORD", 2, 0x1a2b30, "Quarterly report.doc - Microsoft Word", "WordDocName", "C:\\Documents\\Quarterly report.doc", nullptr},
    {"WINWORD", 2, 0x1a2b44, "Minutes 2010-06-21.doc - Microsoft Word", "WordDocName", "C:\\Documents\\Minutes 2010-06-21.doc", nullptr},
    {"EXCEL", 3, 0x2c0010, "Microsoft Excel - Budget 2010.xls", "ExcelDocName", "C:\\Finance\\Budget 2010.xls", nullptr},
    {"OUTLOOK", 5, 0x3d0020, "Budget review - Message (HTML)", "OutlookFolder", "Inbox", "Budget review"},
    {"OUTLOOK", 5, 0x3d0022, "Project kick-off | agenda - Message", "OutlookFolder", "Inbox", "Project kick-off | agenda"},
    {"OUTLOOK", 5, 0x3d0010, "Inbox - Microsoft Outlook", "OutlookFolder", "Inbox", nullptr},
    {"IEXPLORE", 1, 0x4e0001, "Intranet - Windows Internet Explorer", "BaseURL", "http://intranet.example.com", nullptr},
    {"firefox", 6, 0x4f0002, "Release notes & FAQ - Mozilla Firefox", "BaseURL", "https://docs.example.org", nullptr},
    {"chrome", 10, 0x500003, "Tickets <open> - Google Chrome", "BaseURL", "https://tracker.example.net", nullptr},
    {"notepad", 8, 0x610004, "todo.txt - Notepad", nullptr, nullptr, nullptr},
    {"explorer", 9, 0x720005, "C:\\Projects\\Tallyvane", nullptr, nullptr, nullptr},
};
constexpr int kActivityCount = sizeof(kActivities) / sizeof(kActivities[0]);

// Draws from random in a fixed order: URL page, then the input gate, key entry and mouse counts.
// Reordering these draws changes every later slot for a seed.
Slot makeSlot(const Activity& a, int64_t start, int64_t end, std::mt19937& random) {
  Slot slot;
  slot.setNumber("StartTime", start);
  slot.setNumber("EndTime", end);
  slot["AppName"] = a.appName;
  slot.setNumber("AppType", a.appType);
  slot.setHexNumber("HWND", a.hwnd);
  slot["WindowText"] = a.windowText;
  if (a.key != nullptr) slot[a.key] = a.value;
  if (a.subject != nullptr) slot["OutlookSubject"] = a.subject;
  // Only the rows with a BaseURL value have these types, so a.value is set here; the page number
  // runs from 0 to 39.
  if (a.appType == 1 || a.appType == 6 || a.appType == 10) slot["URL"] = std::string(a.value) + "/page/" + std::to_string(random() % 40);
  // About one slot in eight shows no input: the user read or was away.
  if (random() % 8 != 0) {
    if (random() % 2 == 0) slot["KeyEntry"] = "x";
    slot.setNumber("MouseMoves", static_cast<int64_t>(random() % 60));
    slot.setNumber("MouseMsgs", static_cast<int64_t>(random() % 5));
  }
  return slot;
}

}  // namespace

int64_t writeGeneratedDay(const GeneratedDay& day, const std::string& slotsPath, const std::string& emailPath) {
  std::mt19937 random(day.seed);
  std::ofstream slots(slotsPath, std::ios::binary | std::ios::trunc);
  std::ofstream email;
  if (!emailPath.empty()) email.open(emailPath, std::ios::binary | std::ios::trunc);
  int64_t time = day.start;
  int previous = -1;
  for (int i = 0; i < day.slots; ++i) {
    int which = static_cast<int>(random() % kActivityCount);
    // Steps to the next row on a repeat: with a previous 4 and a draw of 4 the row is 5, and a
    // repeated 10 wraps to 0.
    if (which == previous) which = (which + 1) % kActivityCount;  // like samples were already folded
    previous = which;
    // Each slot lasts 1 to 13 seconds, or exactly 1 second in the one-second shape.
    int64_t length = day.oneSecondSlots ? 1 : 1 + static_cast<int64_t>(random() % 13);
    const Activity& a = kActivities[which];
    slots << makeSlot(a, time, time + length, random) << '\n';
    // random is drawn here only for mail rows with an open e-mail file, so giving or omitting
    // emailPath changes the slot stream for the same seed.
    if (a.subject != nullptr && email.is_open() && random() % 3 == 0) {
      Slot record;
      record.setNumber("StartTime", time);
      record["OutlookFolder"] = "Inbox";
      record["OutlookTo"] = "Me <me@example.com>";
      record["OutlookCc"] = "";
      record["OutlookFrom"] = "Ann Smith <ann@example.com>";
      record["OutlookSubject"] = a.subject;
      record["OutlookEntryID"] = "00000000A1B2C3D4E5F6" + std::to_string(which);
      email << record << "\r\n";
    }
    // Slots meet end to start, so the returned time is the last slot's end.
    time += length;
  }
  return time;
}

void appendGeneratedSlots(const std::string& slotsPath, int64_t start, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::ofstream slots(slotsPath, std::ios::binary | std::ios::app);
  for (int i = 0; i < count; ++i) {
    // Rows cycle from seed mod 11: seed 3 with count 10 gives rows 3 to 10, then 0 and 1.
    slots << makeSlot(kActivities[(seed + i) % kActivityCount], start + i, start + i + 1, random) << '\n';
  }
}
