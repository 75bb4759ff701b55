// The work log in the host: the add-in loaded from its registration in a
// temporary system root, granule files in its data folder and a stopped
// clock at 18:00 on 11 March 2024; sessions played by outlook-host.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/value_bound.h"
#include "platform/locale/utf8.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/sqlite_db.h"
#include "platform/win/folder_lock.h"
#include "tests/addin_shared/installed_addin_test.h"
#include "tests/support/running_tracker.h"

namespace {

namespace fs = std::filesystem;

class WorkLogEndToEndTest : public InstalledAddInTest {
 protected:
  // Today's file is written by the tracker's granularizer throughout: the
  // last granule of a file it is writing waits for a later import. A test
  // of the file at rest lets it go.
  WorkLogEndToEndTest() { writing_.emplace(); }

  static std::string Line(int start, int end, const std::string& document, const std::string& more = "") {
    return "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(end) +
           "</EndTime><AppType>2</AppType><KeyEntry>1</KeyEntry><WordDocName>" + document + "</WordDocName>" + more +
           "</slot>\n";
  }
  void Granules(const std::string& day, const std::string& lines, bool append = false) {
    std::ofstream out(Data("tracker_granules" + day + ".out"), append ? std::ios::app : std::ios::trunc);
    if (!append) out << "<header></header>\n";
    out << lines;
  }

  std::string EnterAndDump() { return Play("start\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n"); }
  std::optional<testing_support::GranularizerWriting> writing_;
  // The import's bookkeeping file gone, as a user or a crash may leave it.
  void ForgetImports() { fs::remove(Data("TallyvaneHistory.out")); }

  // `lines` followed by the first line of a granule at 10:00, which the
  // tracker's granularizer is still writing: the import leaves it to a
  // later run, and takes every granule of `lines` whole.
  static std::string StillWritten(const std::string& lines) {
    return lines + "<slot><StartTime>36000</StartTime><EndTime>36300</EndTime><AppType>8</AppType><KeyEntry>1</KeyEntry>"
                   "<WindowText>still written - Notepad</WindowText></slot>\n";
  }

  // Every item of the work log in store order, as the sessions left it in
  // the store: subject, times, body, the subject's copies and every user
  // property.
  static std::string StoredItems() {
    auto app = platform::outlook::Application::Open("Default");
    auto items = app->GetNamespace("MAPI")->GetDefaultFolder(9)->Folders()->Item("Tallyvane")->Items();
    std::string text;
    for (int i = 1; i <= items->Count(); ++i) {
      auto item = platform::outlook::AsAppointmentItem(items->Item(i));
      if (item == nullptr) continue;
      text += item->Subject() + " | " + std::to_string(item->Start()) + " | " + std::to_string(item->End()) + " | " +
              item->Body() + " | " + item->Mileage() + " | " + item->BillingInformation();
      auto properties = item->UserProperties();
      for (int p = 1; p <= properties->Count(); ++p) {
        auto property = properties->Item(p);
        text += " | " + property->Name() + "=" + platform::outlook::VariantText(property->Value());
      }
      text += "\n";
    }
    return text;
  }

  // The items of a dump as "subject | start | end", sorted: its columns are
  // parted by runs of spaces, and its first line names them.
  static std::vector<std::string> Items(const std::string& dump) {
    std::vector<std::string> items;
    std::istringstream lines(dump);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::vector<std::string> columns;
      for (size_t at = 0; at < line.size() && columns.size() < 3;) {
        size_t gap = line.find("  ", at);
        columns.push_back(line.substr(at, gap - at));
        if (gap == std::string::npos) break;
        at = line.find_first_not_of(' ', gap);
      }
      if (columns.size() == 3) items.push_back(columns[0] + " | " + columns[1] + " | " + columns[2]);
    }
    std::sort(items.begin(), items.end());
    return items;
  }
};

TEST_F(WorkLogEndToEndTest, EnteringTheLogImportsTheDayOnce) {
  constexpr int kNine = 9 * 3600;
  Granules("20240311", Line(kNine, kNine + 300, "Plan.doc") +
                           Line(kNine + 300, kNine + 600, "Plan.doc", "<Continuation>1</Continuation>") +
                           Line(kNine + 900, kNine + 1200, "Notes.doc"));
  // The file's last granule may not be whole yet: it waits.
  std::string first = EnterAndDump();
  EXPECT_EQ(Count(first, "Microsoft Word, \"Plan.doc\""), 1) << first;
  EXPECT_EQ(Count(first, "Microsoft Word, \"Notes.doc\""), 0) << first;
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33000");
  EXPECT_NE(Read(Data("WorkLogTrace1.out")).find("the granule ending at 33600 may not be whole yet: its 1 lines are left"),
            std::string::npos);

  // Appended lines: the next session imports them alone.
  Granules("20240311", Line(kNine + 1200, kNine + 1500, "Notes.doc", "<Continuation>1</Continuation>"), true);
  std::string second = EnterAndDump();
  EXPECT_EQ(Count(second, "Microsoft Word, \"Notes.doc\" "), 1) << second;
  EXPECT_EQ(Count(second, "Microsoft Word, \"Plan.doc\""), 1) << second;
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33600");

  // The next day retires yesterday's file, its last granule taken.
  SetDay(1);
  Granules("20240312", Line(kNine, kNine + 300, "Tuesday.doc") + Line(kNine + 300, kNine + 600, "Later.doc"));
  std::string third = EnterAndDump();
  EXPECT_EQ(Count(third, "Microsoft Word, \"Tuesday.doc\""), 1) << third;
  EXPECT_EQ(Count(third, "Microsoft Word, \"Notes.doc\"    2024-03-11 09:15  2024-03-11 09:25"), 1) << third;
  EXPECT_FALSE(fs::exists(Data("tracker_granules20240311.out")));
  EXPECT_TRUE(fs::exists(Data("tracker_granules(done)20240311.out")));
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240312_32700");
}

// A file whose last line was cut short (a full disk, a tracker killed in a
// write): the line may be part of the granule before it, here its detail.
// Neither is taken, and the mark stays before them, also when no tracker
// writes; once the line is whole, the granule comes with its detail. Cut
// before its line end, or ended but no whole slot (a later start ends a
// cut line before it appends).
class CutLastLineEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<bool> {};

TEST_P(CutLastLineEndToEndTest, AGranuleWaitsForItsCutLine) {
  writing_.reset();
  const bool ended = GetParam();
  const std::string detail =
      "<slot><StartTime>33300</StartTime><EndTime>33600</EndTime><Detail>1</Detail><AppType>3</AppType>"
      "<ExcelDocName>Sums.xls</ExcelDocName></slot>\n";
  const std::string whole = Line(32400, 32700, "Plan.doc") + Line(32400, 33000, "Plan.doc", "<Continuation>1</Continuation>") +
                            Line(33300, 33600, "Notes.doc");
  Granules("20240311", whole + detail.substr(0, detail.size() - 20) + (ended ? "\n" : ""));
  const std::string first = EnterAndDump();
  EXPECT_EQ(Count(first, "Microsoft Word, \"Plan.doc\"  2024-03-11 09:00  2024-03-11 09:10"), 1) << first;
  EXPECT_EQ(Count(first, "Notes.doc"), 0) << first;
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33000");

  Granules("20240311", whole + detail);
  const std::string second = EnterAndDump();
  EXPECT_EQ(Count(second, "Microsoft Word, including: \"Sums.xls\"  2024-03-11 09:15  2024-03-11 09:20"), 1)
      << second;
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33600");
}

INSTANTIATE_TEST_SUITE_P(Import, CutLastLineEndToEndTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "EndedButNoWholeSlot" : "WithoutItsLineEnd");
                         });

// Today's last granule is taken as soon as it is whole: while a tracker
// runs, once its granularizer has written its batch; while it writes one,
// the granule waits for a later import.
class TodaysLastGranuleEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<bool> {};

TEST_P(TodaysLastGranuleEndToEndTest, IsTakenUnlessTheGranularizerIsWritingIt) {
  writing_.reset();
  const bool writing = GetParam();
  Granules("20240311", Line(32400, 32700, "Plan.doc") + Line(33300, 33600, "Notes.doc"));
  {
    testing_support::RunningTracker tracker;
    ASSERT_TRUE(tracker.held());
    std::optional<testing_support::GranularizerWriting> batch;
    if (writing) {
      ASSERT_TRUE(batch.emplace().held());
    }
    const std::string dump = EnterAndDump();
    EXPECT_EQ(Count(dump, "Microsoft Word, \"Plan.doc\""), 1) << dump;
    EXPECT_EQ(Count(dump, "Microsoft Word, \"Notes.doc\"  2024-03-11 09:15  2024-03-11 09:20"), writing ? 0 : 1)
        << dump;
    EXPECT_EQ(Read(Data("TallyvaneHistory.out")), writing ? "20240311_32700" : "20240311_33600");
  }
  const std::string after = EnterAndDump();
  EXPECT_EQ(Count(after, "Microsoft Word, \"Notes.doc\"  2024-03-11 09:15  2024-03-11 09:20"), 1) << after;
}

INSTANTIATE_TEST_SUITE_P(Import, TodaysLastGranuleEndToEndTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WhileItsBatchIsWritten" : "BetweenBatches");
                         });

// Granules of one or two activities, imported in one session or over two (the
// first granule alone first, then what the user did in the work log):
// each activity keeps its own item, read off the lines by hand.
struct ShapeCase {
  const char* name;
  std::string first;  // lines imported by an earlier session, or none
  const char* between;  // that session's own script after the import
  std::string lines;    // the whole file at the last session
  std::vector<std::string> expected;
  const char* fault = "";  // a failed call in the last session, before a clean one
};
std::ostream& operator<<(std::ostream& out, const ShapeCase& c) { return out << c.name; }

class GranuleShapeEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<ShapeCase> {};

std::string ShapeLine(int start, int end, const std::string& kind, const std::string& activity) {
  return "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(end) + "</EndTime>" +
         kind + "<KeyEntry>1</KeyEntry>" + activity + "</slot>\n";
}
const std::string kContinued = "<Continuation>1</Continuation>";
const std::string kPlan = "<AppType>2</AppType><WordDocName>Plan.doc</WordDocName>";
std::string Window(int n) { return kPlan + "<WindowText>Plan.doc " + std::to_string(n) + "</WindowText>"; }
std::string Note(const std::string& file) { return "<AppType>8</AppType><WindowText>" + file + " - Notepad</WindowText>"; }

TEST_P(GranuleShapeEndToEndTest, EachActivityKeepsItsOwnItem) {
  const ShapeCase& shape = GetParam();
  if (!shape.first.empty()) {
    Granules("20240311", StillWritten(shape.first));
    Play(std::string("start\nexplorer folder Tallyvane\n") + shape.between + "quit\n");
  }
  Granules("20240311", StillWritten(shape.lines));
  if (*shape.fault != '\0') Play(std::string(shape.fault) + "start\nexplorer folder Tallyvane\nquit\n");
  const std::string dump = EnterAndDump();
  EXPECT_EQ(Items(dump), shape.expected) << dump;
}

const std::string kTwoWindows = ShapeLine(32400, 32700, "", Window(1)) + ShapeLine(32400, 32700, "", Window(2));
const std::string kWordAndNote = ShapeLine(32400, 32700, "", kPlan) + ShapeLine(32400, 32700, "", Note("todo.txt"));
const std::string kPlan1 = ShapeLine(32400, 32700, "", kPlan);
const std::string kNoteDetail = ShapeLine(32700, 33000, "<Detail>1</Detail>", Note("n1"));
constexpr char kHandMade[] = "appointment add subject=\"Call with Ann\" start=\"2024-03-11 09:05\" end=\"2024-03-11 09:10\" "
                         "class=IPM.Appointment.TLActivity1 folder=Tallyvane\n";
const std::vector<std::string> kDetailed = {"Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:05",
                                            "including: \"n1\" | 2024-03-11 09:05 | 2024-03-11 09:10"};

INSTANTIATE_TEST_SUITE_P(
    Shapes, GranuleShapeEndToEndTest,
    testing::Values(
        // The first continued in the next granule, the second not.
        ShapeCase{"OneContinued", "", "",
                  kWordAndNote + ShapeLine(32700, 33000, kContinued, kPlan) +
                      ShapeLine(32700, 33000, "", Note("notes.txt")),
                  {"Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                   "Notepad, \"notes.txt\" | 2024-03-11 09:05 | 2024-03-11 09:10",
                   "Notepad, \"todo.txt\" | 2024-03-11 09:00 | 2024-03-11 09:05"}},
        // One document in two windows, each continued: two items, neither
        // split, whether the import runs once or stops between them.
        ShapeCase{"OneDocumentTwice", "", "",
                  kTwoWindows + ShapeLine(32400, 33000, kContinued, Window(1)) +
                      ShapeLine(32400, 33000, kContinued, Window(2)),
                  {"Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                   "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10"}},
        ShapeCase{"OneDocumentTwiceOverTwoSessions", kTwoWindows, "",
                  kTwoWindows + ShapeLine(32400, 33000, kContinued, Window(1)) +
                      ShapeLine(32400, 33000, kContinued, Window(2)),
                  {"Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                   "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10"}},
        // The note's item deleted by the user before its continuation is
        // read: the continuation starts an item of its own, and the other
        // activity's item is left to its own line.
        ShapeCase{"ItsOwnItemDeleted", kWordAndNote, "item delete \"Notepad, \\\"todo.txt\\\"\" folder=Tallyvane\n",
                  kWordAndNote + ShapeLine(32400, 33000, kContinued, Note("todo.txt")) +
                      ShapeLine(32400, 33000, kContinued, kPlan),
                  {"Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                   "Notepad, \"todo.txt\" | 2024-03-11 09:05 | 2024-03-11 09:10"}},
        // One activity a granule, its continuation read by a later session
        // whose look-up for the item fails once: the activity stays whole.
        ShapeCase{"LookUpFailsOnce", ShapeLine(32400, 32700, "", kPlan), "",
                  ShapeLine(32400, 32700, "", kPlan) + ShapeLine(32400, 33000, kContinued, kPlan),
                  {"Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10"},
                  "fail Items Find times=1\n"},
        ShapeCase{"LookUpRestrictFailsOnce", ShapeLine(32400, 32700, "", kPlan), "",
                  ShapeLine(32400, 32700, "", kPlan) + ShapeLine(32400, 33000, kContinued, kPlan),
                  {"Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10"},
                  "fail Items Restrict times=1\n"},
        // A granule of a detail alone, over an activity the user made by
        // hand: the detail goes into the item ending with it, whose look-up
        // fails once: the import stops before the granule, not dropping the
        // detail for good.
        ShapeCase{"DetailLookUpControl", kPlan1, kHandMade, kPlan1 + kNoteDetail, kDetailed},
        ShapeCase{"DetailLookUpFailsOnce", kPlan1, kHandMade, kPlan1 + kNoteDetail, kDetailed,
                  "fail Items Find times=1\n"}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// A day's file read by imports while it is written, the file being cut at
// each of `cuts` bytes of its lines (inside a line, or at a line's end),
// and once more the next day, which finishes and retires it: the work log
// is the one a single import of the finished file gives, and the items
// written by hand from the lines.
struct MomentsCase {
  const char* name;
  const char* zone;  // of the day
  std::string lines;
  std::vector<size_t> cuts;
  std::vector<std::string> expected;
};
std::ostream& operator<<(std::ostream& out, const MomentsCase& c) { return out << c.name; }

class ImportMomentsEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<MomentsCase> {
 protected:
  // The next day's import, with the next day's file begun.
  std::string FinishTheDay() {
    SetDay(1);
    Granules("20240312", "");
    const std::string dump = EnterAndDump();
    SetDay(0);
    return dump;
  }
};

TEST_P(ImportMomentsEndToEndTest, ImportsWhileTheFileIsWrittenEndAsOneImport) {
  const MomentsCase& day = GetParam();
  ::setenv("TZ", day.zone, 1);
  Granules("20240311", day.lines);
  const std::vector<std::string> once = Items(FinishTheDay());
  EXPECT_EQ(once, day.expected);

  fs::remove_all(root_ + "/profiles");
  for (const char* name : {"TallyvaneHistory.out", "tracker_granules(done)20240311.out", "tracker_granules20240312.out"}) {
    fs::remove(Data(name));
  }
  for (size_t cut : day.cuts) {
    SCOPED_TRACE(cut);
    Granules("20240311", day.lines.substr(0, cut));
    EnterAndDump();
  }
  Granules("20240311", day.lines);
  EXPECT_EQ(Items(FinishTheDay()), once);
}

std::string Sheet(const std::string& file) { return "<AppType>3</AppType><ExcelDocName>" + file + "</ExcelDocName>"; }
std::string Document(const std::string& file) { return "<AppType>2</AppType><WordDocName>" + file + "</WordDocName>"; }

// The ends of each line of `lines`, and `inside` bytes into each.
std::vector<size_t> EveryLine(const std::string& lines, size_t inside = 0) {
  std::vector<size_t> cuts;
  for (size_t end = lines.find('\n'); end != std::string::npos; end = lines.find('\n', end + 1)) {
    if (inside != 0 && end + 1 + inside < lines.size()) cuts.push_back(end + 1 + inside);
    cuts.push_back(end + 1);
  }
  return cuts;
}

// Two lines of a granule of two activities, cut between and inside them.
const std::string kTwoActivities = ShapeLine(32400, 32700, "", kPlan) + ShapeLine(32400, 32700, "", Sheet("X.xls")) +
                                   ShapeLine(32400, 33000, kContinued, kPlan) +
                                   ShapeLine(32400, 33000, kContinued, Sheet("X.xls"));
// Excel from 09:40, continued by a tracker started again, while the one
// before it wrote its last granule at its old place in the file: after NUL
// bytes, over the end of a line, and as a whole line. (The tracker no longer
// lets two copies write a day's files.) The broken lines are passed over;
// the whole one reads as lines after a clock set back, whose earlier times
// are no sign that they were imported: it is taken, in every import alike.
std::string TwoTrackers() {
  std::string lines = ShapeLine(34800, 35100, "", Sheet("Beta.xls"));
  for (int end = 35400; end <= 37200; end += 300) lines += ShapeLine(34800, end, kContinued, Sheet("Beta.xls"));
  const std::string stale = ShapeLine(36600, 36900, "", Document("Alpha.doc"));
  return lines + std::string(6, '\0') + stale + "ame>Beta.xls</ExcelDocName></slot>" + stale + stale +
         ShapeLine(34800, 37500, kContinued, Sheet("Beta.xls"));
}
// Summer time ends at 11:00, back to 10:00: Word to 11:00, then Excel in the
// hour shown again.
const std::string kHourShownTwice = ShapeLine(32400, 39300, "", kPlan) + ShapeLine(32400, 39600, kContinued, kPlan) +
                                    ShapeLine(36000, 36300, "", Sheet("X.xls")) +
                                    ShapeLine(36000, 36600, kContinued, Sheet("X.xls")) +
                                    ShapeLine(36600, 36900, "", Note("n1"));
// The clock set back at 09:10 to 09:00: Word, then Excel over the same ten
// minutes of the clock, then Notepad.
const std::string kClockSetBack = ShapeLine(32400, 32700, "", kPlan) + ShapeLine(32400, 33000, kContinued, kPlan) +
                                  ShapeLine(32400, 32700, "", Sheet("X.xls")) +
                                  ShapeLine(32400, 33000, kContinued, Sheet("X.xls")) +
                                  ShapeLine(33000, 33300, "", Note("n1"));
// The clock set back at 09:10 to 09:00: Word, then Excel, each for the
// granule to 09:05; Excel is continued beside a note, and Word's item ends
// where Excel's does.
const std::string kContinuedAfterSetBack =
    ShapeLine(32400, 32700, "", kPlan) + ShapeLine(32700, 33000, "", Note("n2")) +
    ShapeLine(32400, 32700, "", Sheet("X.xls")) + ShapeLine(32700, 33000, "", Note("n1")) +
    ShapeLine(32400, 33000, kContinued, Sheet("X.xls"));
// Summer time ends at 11:00, back to 10:00, and the clock is set back at
// 23:40 to 22:40: Word to 23:40, then Excel to 23:05 and two notes, whose
// lines follow the day's end by more than the hour shown twice.
std::string SetBackLateOnTheDaySummerTimeEnds() {
  std::string lines = ShapeLine(84600, 84900, "", kPlan) + ShapeLine(84600, 85200, kContinued, kPlan) +
                      ShapeLine(81600, 81900, "", Sheet("X.xls"));
  for (int end = 82200; end <= 83100; end += 300) lines += ShapeLine(81600, end, kContinued, Sheet("X.xls"));
  return lines + ShapeLine(83100, 83400, "", Note("n1")) + ShapeLine(83400, 83700, "", Note("n2"));
}
// Summer time starts at 02:00, on to 03:00.
const std::string kHourSkipped = ShapeLine(6600, 6900, "", kPlan) + ShapeLine(6600, 7200, kContinued, kPlan) +
                                 ShapeLine(6600, 11100, kContinued, kPlan) + ShapeLine(6600, 11400, kContinued, kPlan) +
                                 ShapeLine(11400, 11700, "", Sheet("X.xls"));

// Lines of any length: a mail to 1,500 recipients written for ten minutes,
// one whose subject is a megabyte (cut to the bound of any one value).
std::string Mail(int start, int end, const std::string& kind, const std::string& subject, const std::string& to) {
  return ShapeLine(start, end, kind,
                   "<AppType>5</AppType><OutlookDirection>composed</OutlookDirection><OutlookSubject>" + subject +
                       "</OutlookSubject><OutlookTo>" + to + "</OutlookTo>");
}
// As a slot line holds them (escaped), or as read.
std::string Recipients(const std::string& open = "<") {
  std::string to;
  for (int n = 0; n < 1500; ++n) {
    to += (n == 0 ? "Recipient " : "; Recipient ") + std::to_string(10000 + n) + " " + open + "r" + std::to_string(n) +
          "@example.com>";
  }
  return to;
}
const std::string kLongLines = Mail(32400, 32700, "", "Budget", Recipients("&lt;")) +
                               Mail(32400, 33000, kContinued, "Budget", Recipients("&lt;")) +
                               Mail(33000, 33300, "", std::string(1 << 20, 'S'), "ann@example.com") +
                               ShapeLine(33300, 33600, "", kPlan);

INSTANTIATE_TEST_SUITE_P(
    Moments, ImportMomentsEndToEndTest,
    testing::Values(
        MomentsCase{"GranuleCutBetweenItsLines", "UTC", kTwoActivities, EveryLine(kTwoActivities, 60),
                    {"Microsoft Excel, \"X.xls\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                     "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10"}},
        MomentsCase{"TwoTrackersWroteTheFile", "UTC", TwoTrackers(), EveryLine(TwoTrackers()),
                    {"Microsoft Excel, \"Beta.xls\" | 2024-03-11 09:40 | 2024-03-11 10:25",
                     "Microsoft Word, \"Alpha.doc\" | 2024-03-11 10:10 | 2024-03-11 10:15"}},
        MomentsCase{"SummerTimeEnds", "XST-1XDT,M10.1.0/2,M3.2.1/11", kHourShownTwice, EveryLine(kHourShownTwice),
                    {"Microsoft Excel, \"X.xls\" | 2024-03-11 10:00 | 2024-03-11 10:10",
                     "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 11:00",
                     "Notepad, \"n1\" | 2024-03-11 10:10 | 2024-03-11 10:15"}},
        MomentsCase{"LinesOfAnyLength", "UTC", kLongLines, EveryLine(kLongLines, 70000),
                    {"Microsoft Outlook (writing), \"Budget\" - " + Recipients() + " | 2024-03-11 09:00 | 2024-03-11 09:10",
                     "Microsoft Outlook (writing), \"" + std::string(kValueBound - kValueCutMark.size(), 'S') +
                         std::string(kValueCutMark) + "\" - ann@example.com | 2024-03-11 09:10 | 2024-03-11 09:15",
                     "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:15 | 2024-03-11 09:20"}},
        MomentsCase{"ClockSetBack", "UTC", kClockSetBack, EveryLine(kClockSetBack, 60),
                    {"Microsoft Excel, \"X.xls\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                     "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                     "Notepad, \"n1\" | 2024-03-11 09:10 | 2024-03-11 09:15"}},
        MomentsCase{"ContinuedAfterASetBack", "UTC", kContinuedAfterSetBack, EveryLine(kContinuedAfterSetBack, 60),
                    {"Microsoft Excel, \"X.xls\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                     "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:05",
                     "Notepad, \"n1\" | 2024-03-11 09:05 | 2024-03-11 09:10",
                     "Notepad, \"n2\" | 2024-03-11 09:05 | 2024-03-11 09:10"}},
        MomentsCase{"SetBackLateOnTheDaySummerTimeEnds", "XST-1XDT,M10.1.0/2,M3.2.1/11",
                    SetBackLateOnTheDaySummerTimeEnds(), EveryLine(SetBackLateOnTheDaySummerTimeEnds()),
                    {"Microsoft Excel, \"X.xls\" | 2024-03-11 22:40 | 2024-03-11 23:05",
                     "Microsoft Word, \"Plan.doc\" | 2024-03-11 23:30 | 2024-03-11 23:40",
                     "Notepad, \"n1\" | 2024-03-11 23:05 | 2024-03-11 23:10",
                     "Notepad, \"n2\" | 2024-03-11 23:10 | 2024-03-11 23:15"}},
        MomentsCase{"SummerTimeStarts", "XST-1XDT,M3.2.1/2,M10.1.0/3", kHourSkipped, EveryLine(kHourSkipped),
                    {"Microsoft Excel, \"X.xls\" | 2024-03-11 03:10 | 2024-03-11 03:15",
                     "Microsoft Word, \"Plan.doc\" | 2024-03-11 01:50 | 2024-03-11 02:00",
                     "Microsoft Word, \"Plan.doc\" | 2024-03-11 03:00 | 2024-03-11 03:10"}}),
    [](const testing::TestParamInfo<MomentsCase>& info) { return std::string(info.param.name); });

// The clock set back after midnight into the day's last granule, once an
// import had taken that granule as whole (the next day's file retired the
// day, or no tracker ran): the tracker writes the day again, the granule
// sampled again after a line of no length. Excel is imported beside Word,
// as one import of the whole file takes them, and nothing is booked twice.
class SampledAgainEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<bool> {};

TEST_P(SampledAgainEndToEndTest, TheDaysLastGranuleSampledAgainIsImported) {
  const bool retired = GetParam();
  const std::string word = ShapeLine(86100, 86400, "", kPlan);
  const std::string again =
      word + "<slot><StartTime>86100</StartTime><EndTime>86100</EndTime></slot>\n" + ShapeLine(86100, 86400, "", Sheet("X.xls"));
  const std::vector<std::string> both = {"Microsoft Excel, \"X.xls\" | 2024-03-11 23:55 | 2024-03-12 00:00",
                                         "Microsoft Word, \"Plan.doc\" | 2024-03-11 23:55 | 2024-03-12 00:00"};
  SetDay(1);
  Granules("20240311", word);
  if (retired) Granules("20240312", "");
  EXPECT_EQ(Items(EnterAndDump()), std::vector<std::string>{both[1]});
  EXPECT_EQ(fs::exists(Data("tracker_granules(done)20240311.out")), retired);

  Granules("20240311", again);
  EXPECT_EQ(Items(EnterAndDump()), both);
  EXPECT_EQ(Items(EnterAndDump()), both);

  fs::remove_all(root_ + "/profiles");
  for (const char* name : {"TallyvaneHistory.out", "tracker_granules(done)20240311.out"}) fs::remove(Data(name));
  Granules("20240311", again);
  EXPECT_EQ(Items(EnterAndDump()), both);
}

INSTANTIATE_TEST_SUITE_P(Day, SampledAgainEndToEndTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Retired" : "NoTrackerRan");
                         });

// The clock set back into the granule in progress, Word on either side:
// the granule is written, then written again after a line of no length,
// and the Word sampled again goes on in the next granules. Its
// continuations carry on the item of the granule sampled again (the chain
// that starts at 09:00), never the item from before the set-back that ends
// at the same time, whether one import reads the lines or they are read
// over two, cut at any granule.
TEST_F(WorkLogEndToEndTest, AGranuleSampledAgainIsCarriedOnByItsOwnContinuations) {
  const std::vector<std::string> lines = {
      ShapeLine(32100, 32400, "", kPlan), ShapeLine(32100, 32700, kContinued, kPlan),
      "<slot><StartTime>32400</StartTime><EndTime>32400</EndTime></slot>\n", ShapeLine(32400, 32700, "", kPlan),
      ShapeLine(32400, 33000, kContinued, kPlan), ShapeLine(32400, 33300, kContinued, kPlan)};
  const std::vector<std::string> expected = {"Microsoft Word, \"Plan.doc\" | 2024-03-11 08:55 | 2024-03-11 09:05",
                                             "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:15"};
  // The lines the first import finds, its last granule left for the next.
  for (size_t first : {size_t{0}, size_t{2}, size_t{4}, size_t{5}}) {
    SCOPED_TRACE("first import of " + std::to_string(first) + " lines");
    fs::remove_all(root_ + "/profiles");
    ForgetImports();
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i == first && first > 0) {
        Granules("20240311", text);
        EnterAndDump();
      }
      text += lines[i];
    }
    Granules("20240311", StillWritten(text));
    EXPECT_EQ(Items(EnterAndDump()), expected);
  }
}

// The clock set back at 09:10 to 09:00 while the tracker wrote granules of
// five minutes; one import reads Excel's first two granules, then the
// tracking period becomes six minutes and the next import reads the rest:
// the lines after the set back keep their places, none is taken twice.
TEST_F(WorkLogEndToEndTest, ATrackingPeriodChangedBetweenImportsMovesNoLine) {
  const std::string read_first = ShapeLine(32400, 32700, "", kPlan) + ShapeLine(32400, 33000, kContinued, kPlan) +
                                 ShapeLine(32400, 32700, "", Sheet("X.xls")) +
                                 ShapeLine(32400, 33000, kContinued, Sheet("X.xls"));
  Granules("20240311", StillWritten(read_first));
  EnterAndDump();
  SetProductText(HKEY_CURRENT_USER, "Granule Size", "360");
  Granules("20240311", StillWritten(read_first + ShapeLine(33000, 33300, "", Note("n1"))));
  EXPECT_EQ(Items(EnterAndDump()), (std::vector<std::string>{
                                       "Microsoft Excel, \"X.xls\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                                       "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10",
                                       "Notepad, \"n1\" | 2024-03-11 09:10 | 2024-03-11 09:15"}));
}

// A granule line of an older file whose address is twenty megabytes: the
// import cuts it as it reads it, as the granularizer now writes it, and the
// store grows by the cut address, not by the line.
TEST_F(WorkLogEndToEndTest, AnAddressOfMegabytesFromAnOlderFileIsCutAsItIsRead) {
  const std::string address = "https://example.com/?" + std::string(20 << 20, 'q');
  const std::string cut = address.substr(0, kValueBound - kValueCutMark.size()) + std::string(kValueCutMark);
  const auto page = [&](const std::string& url) {
    return "<AppType>6</AppType><URL>" + url + "</URL><WindowText>Huge - Mozilla Firefox</WindowText>";
  };
  Granules("20240311", StillWritten(ShapeLine(32400, 32700, "", page(address)) +
                                    ShapeLine(32400, 33000, kContinued, page(address))));
  EXPECT_EQ(Items(EnterAndDump()),
            std::vector<std::string>{"Mozilla Firefox, \"Huge\" (" + cut + ") | 2024-03-11 09:00 | 2024-03-11 09:10"});
  uintmax_t stored = 0;
  for (const auto& file : fs::directory_iterator(root_ + "/profiles/Default")) {
    if (file.is_regular_file()) stored += file.file_size();
  }
  EXPECT_LT(stored, uintmax_t{4} << 20);
}

// Two profiles on one data folder, on the day summer time ends (at 11:00,
// back to 10:00). The second profile imports first, into the hour shown
// again; the Default profile, whose store never met a mark, reads the
// bookkeeping after it as it stands: it goes on from there, passing over
// nothing of the hour after the mark.
TEST_F(WorkLogEndToEndTest, ASecondProfilesMarksInTheHourShownTwiceAreReadAsTheyWereWritten) {
  ::setenv("TZ", "XST-1XDT,M10.1.0/2,M3.2.1/11", 1);
  const std::string first = ShapeLine(32400, 39300, "", kPlan) + ShapeLine(32400, 39600, kContinued, kPlan) +
                            ShapeLine(36000, 36300, "", Sheet("X.xls")) + ShapeLine(36000, 36600, kContinued, Sheet("X.xls"));
  Granules("20240311", first);
  Play("quit\n");  // the Default profile made, its store empty
  Play("start\nexplorer folder Tallyvane\nquit\n", nullptr, "Second");
  // Excel to 10:05 of the hour shown again; its granule to 10:10 waits.
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311m39900");

  Granules("20240311", first + ShapeLine(36600, 36900, "", Note("n1")) + ShapeLine(39600, 39900, "", Note("n2")) +
                           ShapeLine(39600, 40200, kContinued, Note("n2")));
  const std::string dump = EnterAndDump();
  EXPECT_EQ(Items(dump), (std::vector<std::string>{
                                       "Microsoft Excel, \"X.xls\" | 2024-03-11 10:05 | 2024-03-11 10:10",
                                       "Notepad, \"n1\" | 2024-03-11 10:10 | 2024-03-11 10:15",
                                       "Notepad, \"n2\" | 2024-03-11 11:00 | 2024-03-11 11:05"}))
      << dump;
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311m43500");
}

// The same day after an upgrade: the build before kept moments in the
// plain form, and its import in the other profile marked Excel's 10:05 of
// the hour shown again. This profile's store never met a mark. Read as a
// time of the day the mark would be 11:05 after the change, which no line
// of the file ends at; as the moment it is, it ends the sheet's first
// granule of the hour shown again. The lines after it are this profile's.
TEST_F(WorkLogEndToEndTest, AnEarlierBuildsMomentInTheHourShownTwiceIsNotTakenForALaterTimeOfTheDay) {
  ::setenv("TZ", "XST-1XDT,M10.1.0/2,M3.2.1/11", 1);
  Granules("20240311", ShapeLine(32400, 39300, "", kPlan) + ShapeLine(32400, 39600, kContinued, kPlan) +
                           ShapeLine(36000, 36300, "", Sheet("X.xls")) +
                           ShapeLine(36000, 36600, kContinued, Sheet("X.xls")) + ShapeLine(36600, 36900, "", Note("n1")) +
                           ShapeLine(36900, 37200, "", Note("n2")));
  std::ofstream(Data("TallyvaneHistory.out")) << "20240311_39900";
  const std::string dump = EnterAndDump();
  EXPECT_EQ(Items(dump), (std::vector<std::string>{"Microsoft Excel, \"X.xls\" | 2024-03-11 10:05 | 2024-03-11 10:10",
                                                   "Notepad, \"n1\" | 2024-03-11 10:10 | 2024-03-11 10:15"}))
      << dump;
}

// Marks an earlier build kept as moments in the plain form, in the other
// orders of the same day, read by a profile whose store never met a mark:
// the import goes on from the line the mark ends.
struct EarlierMomentCase {
  const char* name;
  std::string day;   // the day's file
  const char* mark;  // the earlier build's bookkeeping
  std::vector<std::string> expected;
};
std::ostream& operator<<(std::ostream& out, const EarlierMomentCase& c) { return out << c.name; }

class EarlierMomentEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<EarlierMomentCase> {};

TEST_P(EarlierMomentEndToEndTest, TheImportGoesOnFromTheLineTheMarkEnds) {
  const EarlierMomentCase& c = GetParam();
  ::setenv("TZ", "XST-1XDT,M10.1.0/2,M3.2.1/11", 1);
  Granules("20240311", c.day);
  std::ofstream(Data("TallyvaneHistory.out")) << c.mark;
  const std::string dump = EnterAndDump();
  EXPECT_EQ(Items(dump), c.expected) << dump;
}

INSTANTIATE_TEST_SUITE_P(
    EarlierMoments, EarlierMomentEndToEndTest,
    testing::Values(
        // 10:05 of the first pass: the sheet from then and the first note,
        // the second time at 10:00, are this profile's.
        EarlierMomentCase{"InTheFirstPass",
                          ShapeLine(35700, 36000, "", kPlan) + ShapeLine(35700, 36300, kContinued, kPlan) +
                              ShapeLine(36300, 36600, "", Sheet("X.xls")) + ShapeLine(36000, 36300, "", Note("n1")) +
                              ShapeLine(36300, 36600, "", Note("n2")),
                          "20240311_36300",
                          {"Microsoft Excel, \"X.xls\" | 2024-03-11 10:05 | 2024-03-11 10:10",
                           "Notepad, \"n1\" | 2024-03-11 10:00 | 2024-03-11 10:05"}},
        // 11:05 after the hour, the note's first granule. Read as a time of
        // the day it would be 12:05, where a line ends too: the earlier
        // passes over nothing.
        EarlierMomentCase{"AfterTheHour",
                          ShapeLine(39000, 39300, "", kPlan) + ShapeLine(39000, 39600, kContinued, kPlan) +
                              ShapeLine(36000, 36300, "", Sheet("X.xls")) + ShapeLine(39600, 39900, "", Note("n1")) +
                              ShapeLine(39600, 40200, kContinued, Note("n1")) + ShapeLine(43200, 43500, "", Note("n2")) +
                              ShapeLine(43200, 43800, kContinued, Note("n2")) + ShapeLine(43800, 44100, "", Note("n3")),
                          "20240311_43500",
                          {"Notepad, \"n1\" | 2024-03-11 11:05 | 2024-03-11 11:10",
                           "Notepad, \"n2\" | 2024-03-11 12:00 | 2024-03-11 12:10"}}),
    [](const testing::TestParamInfo<EarlierMomentCase>& info) { return std::string(info.param.name); });

// A bookkeeping file written when marks were times of the day, met on the
// day summer time ended (at 11:00, back to 10:00): the store holds what that
// build took of the day's file, in file order, each line only when it ended
// after the mark. The import goes on from there: nothing of the store again,
// nothing after the mark passed over. (Lines of the hour shown twice ending
// at or before the mark that build held were never taken: they stay out.)
struct OldMarkCase {
  const char* name;
  std::string taken;  // the lines that build took, as they reach the store
  std::string day;    // the day's file
  const char* mark;   // that build's bookkeeping
  std::vector<std::string> expected;
};
std::ostream& operator<<(std::ostream& out, const OldMarkCase& c) { return out << c.name; }

class OldMarkEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<OldMarkCase> {};

TEST_P(OldMarkEndToEndTest, TheRepeatedHourIsNeitherLostNorBookedTwice) {
  const OldMarkCase& c = GetParam();
  ::setenv("TZ", "XST-1XDT,M10.1.0/2,M3.2.1/11", 1);
  SetDay(1);
  Granules("20240311", c.taken);
  EnterAndDump();
  // The store and its file as that build left them.
  Granules("20240311", c.day);
  std::ofstream(Data("TallyvaneHistory.out")) << c.mark;
  {
    platform::outlook::Database store(root_ + "/profiles/Default/store.sqlite");
    store.Exec("DELETE FROM records WHERE name = 'TallyvaneHistory.out in moments'");
    auto& record = store.Prepare("UPDATE records SET value = ?1 WHERE name LIKE 'TallyvaneHistory.out%'");
    record.Bind(1, std::string_view(c.mark)).Run();
  }
  EXPECT_EQ(Items(EnterAndDump()), c.expected);
}

const std::string kWordFrom0955 = ShapeLine(35700, 36000, "", kPlan) + ShapeLine(35700, 36300, kContinued, kPlan) +
                                  ShapeLine(35700, 36600, kContinued, kPlan);
const std::string kWiki = "<AppType>6</AppType><URL>https://wiki.example.com/apollo/Plan</URL>"
                          "<WindowText>Project wiki - Mozilla Firefox</WindowText>";
const std::string kSheetShownTwice =
    ShapeLine(36000, 36300, "", Sheet("X.xls")) + ShapeLine(36000, 36600, kContinued, Sheet("X.xls"));

INSTANTIATE_TEST_SUITE_P(
    OldMarks, OldMarkEndToEndTest,
    testing::Values(
        // The mark in the first pass of the hour: Word to 10:10 was taken.
        OldMarkCase{"InTheFirstPass", kWordFrom0955,
                    kWordFrom0955 + ShapeLine(35700, 36900, kContinued, kPlan) + kSheetShownTwice, "20240311_36600",
                    {"Microsoft Excel, \"X.xls\" | 2024-03-11 10:00 | 2024-03-11 10:10",
                     "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:55 | 2024-03-11 10:15"}},
        // The first pass ended at 10:10; the mark in the second pass, past
        // it: the note from 10:10 was taken.
        OldMarkCase{"InTheSecondPass", kWordFrom0955 + ShapeLine(36600, 36900, "", Note("n1")),
                    kWordFrom0955 + kSheetShownTwice + ShapeLine(36600, 36900, "", Note("n1")) +
                        ShapeLine(36600, 37200, kContinued, Note("n1")),
                    "20240311_36900",
                    {"Microsoft Word, \"Plan.doc\" | 2024-03-11 09:55 | 2024-03-11 10:10",
                     "Notepad, \"n1\" | 2024-03-11 10:10 | 2024-03-11 10:20"}},
        // The mark after the hour: the note from 11:00, the second time.
        OldMarkCase{"AfterTheHour",
                    ShapeLine(39000, 39300, "", kPlan) + ShapeLine(39000, 39600, kContinued, kPlan) +
                        ShapeLine(39600, 39900, "", Note("n1")),
                    ShapeLine(39000, 39300, "", kPlan) + ShapeLine(39000, 39600, kContinued, kPlan) +
                        ShapeLine(36000, 36300, "", Sheet("X.xls")) + ShapeLine(39600, 39900, "", Note("n1")) +
                        ShapeLine(39600, 40200, kContinued, Note("n1")),
                    "20240311_39900",
                    {"Microsoft Word, \"Plan.doc\" | 2024-03-11 10:50 | 2024-03-11 11:00",
                     "Notepad, \"n1\" | 2024-03-11 11:00 | 2024-03-11 11:10"}},
        // The page from 10:00 in the hour shown again was taken, though the
        // document's lines of the first pass end at the mark too: the work
        // log holds the page's item ending then, not the document's. The
        // note from 10:10, the second time, follows.
        OldMarkCase{"InTheSecondPassWhileTheFirstEndsThereToo",
                    ShapeLine(35700, 36000, "", kPlan) + ShapeLine(36000, 36300, "", kWiki) +
                        ShapeLine(36000, 36600, kContinued, kWiki),
                    kWordFrom0955 + ShapeLine(36000, 36300, "", kWiki) + ShapeLine(36000, 36600, kContinued, kWiki) +
                        ShapeLine(36600, 36900, "", Note("n1")) + ShapeLine(36600, 37200, kContinued, Note("n1")),
                    "20240311_36600",
                    {"Microsoft Word, \"Plan.doc\" | 2024-03-11 09:55 | 2024-03-11 10:00",
                     "Mozilla Firefox, \"Project wiki\" (https://wiki.example.com/apollo/Plan) | 2024-03-11 10:00 | "
                     "2024-03-11 10:10",
                     "Notepad, \"n1\" | 2024-03-11 10:10 | 2024-03-11 10:20"}}),
    [](const testing::TestParamInfo<OldMarkCase>& info) { return std::string(info.param.name); });

// The user changes the description of an activity still going on, in its
// window or in the list, between two imports: the later lines extend the
// activity and keep the user's text, the subject built from it.
struct EditCase {
  const char* name;
  std::string edit;  // the user's, after the first import
  std::string first;  // lines of the first import
  std::string more;  // lines added for the second
  std::vector<std::string> expected;
};
std::ostream& operator<<(std::ostream& out, const EditCase& c) { return out << c.name; }

class EditedDescriptionEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EditedDescriptionEndToEndTest, LaterLinesKeepTheUsersDescription) {
  const EditCase& edit = GetParam();
  Granules("20240311", StillWritten(edit.first));
  Play("start\nexplorer folder Tallyvane\n" + edit.edit + "quit\n");
  Granules("20240311", StillWritten(edit.first + edit.more));
  const std::string dump = EnterAndDump();
  EXPECT_EQ(Items(dump), edit.expected) << dump;
  // The user's text in the column "Description", between runs of spaces.
  const bool edited = !edit.edit.empty();
  EXPECT_EQ(Count(dump, "  Budget memo for Ann  "), edited ? 1 : 0) << dump;
}

const std::string kAlpha = "\"Microsoft Word, \\\"Alpha.doc\\\"\"";
const std::string kInWindow = "inspector open " + kAlpha + " folder=Tallyvane\n" +
                              "inspector edit SubjectBox \"Budget memo for Ann\"\nclick \"&Save and Close1\"\n";
const std::string kInList = "item set " + kAlpha + " Description \"Budget memo for Ann\" folder=Tallyvane\n";
const std::string kAlphaLine = ShapeLine(32400, 32700, "", Document("Alpha.doc"));
const std::string kAlphaGoesOn = ShapeLine(32400, 33000, kContinued, Document("Alpha.doc"));
const std::vector<std::string> kMemo = {"Microsoft Word, Budget memo for Ann | 2024-03-11 09:00 | 2024-03-11 09:10"};

INSTANTIATE_TEST_SUITE_P(
    Edits, EditedDescriptionEndToEndTest,
    testing::Values(
        EditCase{"NoEdit", "", kAlphaLine, kAlphaGoesOn,
                 {"Microsoft Word, \"Alpha.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10"}},
        EditCase{"InTheWindow", kInWindow, kAlphaLine, kAlphaGoesOn, kMemo},
        EditCase{"InTheList", kInList, kAlphaLine, kAlphaGoesOn, kMemo},
        // A detail joins the body and leaves the user's description.
        EditCase{"ThenADetail", kInWindow, kAlphaLine,
                 kAlphaGoesOn + ShapeLine(32700, 33000, "<Detail>1</Detail>", Note("n1")), kMemo},
        // Two activities a granule: the edited one is still told by the
        // import's own text.
        EditCase{"BesideAnotherActivity", kInList, kAlphaLine + ShapeLine(32400, 32700, "", Note("todo.txt")),
                 kAlphaGoesOn + ShapeLine(32400, 33000, kContinued, Note("todo.txt")),
                 {"Microsoft Word, Budget memo for Ann | 2024-03-11 09:00 | 2024-03-11 09:10",
                  "Notepad, \"todo.txt\" | 2024-03-11 09:00 | 2024-03-11 09:10"}}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });


// A day of two and three activities a granule: the same application with
// two documents in one granule, details after a coarse primary, a
// continuation whose previous granule lacks its activity, a granule missing
// in between and a coarse continuation described again by its detail. The
// items are read off the lines by hand. The day comes out the same
// imported at once, after an import that ended the program after some
// saves or failed to save a detail merge, and over two sessions with the
// file growing between them.
TEST_F(WorkLogEndToEndTest, ADayOfSeveralActivitiesAGranuleGivesItsItemsWrittenByHand) {
  auto slot = [](int start, int end, const std::string& kind, const std::string& elements) {
    return "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(end) +
           "</EndTime>" + kind + "<KeyEntry>1</KeyEntry>" + elements + "</slot>\n";
  };
  const std::string c = "<Continuation>1</Continuation>", d = "<Detail>1</Detail>";
  auto word = [](const std::string& file) { return "<AppType>2</AppType><WordDocName>" + file + "</WordDocName>"; };
  auto sheet = [](const std::string& file) { return "<AppType>3</AppType><ExcelDocName>" + file + "</ExcelDocName>"; };
  auto note = [](const std::string& file) { return "<AppType>8</AppType><WindowText>" + file + " - Notepad</WindowText>"; };
  const std::string first = slot(32400, 32700, "", word("A.doc")) + slot(32400, 32700, "", sheet("X.xls")) +
                            slot(32400, 32700, "", note("n1"));
  const std::string middle =
      slot(32400, 33000, c, sheet("X.xls")) + slot(32700, 33000, "", word("B.doc")) +
      slot(32400, 33000, c, word("A.doc")) +
      slot(33000, 33300, "", "<AppType>2</AppType>") + slot(32400, 33300, c, note("n1")) +
      slot(33000, 33300, d, word("C.doc")) + slot(33000, 33300, d, word("D.doc")) +
      // 09:15 to 09:20 has no granule.
      slot(32400, 33900, c, word("A.doc")) + slot(33600, 33900, "", "<AppType>8</AppType>") +
      slot(33600, 33900, d, note("n5"));
  const std::string last = StillWritten(slot(33600, 34200, c, word("A.doc")) +
                                        slot(33600, 34200, c, "<AppType>8</AppType>") + slot(33900, 34200, d, note("n6")));
  const std::vector<std::string> expected = {
      "Microsoft Excel, \"X.xls\" | 2024-03-11 09:00 | 2024-03-11 09:10",
      "Microsoft Word, \"A.doc\" | 2024-03-11 09:00 | 2024-03-11 09:10",
      "Microsoft Word, \"A.doc\" | 2024-03-11 09:20 | 2024-03-11 09:30",
      "Microsoft Word, \"B.doc\" | 2024-03-11 09:05 | 2024-03-11 09:10",
      "Microsoft Word, including: \"C.doc\" | 2024-03-11 09:10 | 2024-03-11 09:15",
      "Notepad, \"n1\" | 2024-03-11 09:00 | 2024-03-11 09:05",
      "Notepad, \"n1\" | 2024-03-11 09:10 | 2024-03-11 09:15",
      "Notepad, including: \"n6\" | 2024-03-11 09:20 | 2024-03-11 09:30"};
  auto restart = [&] {
    fs::remove_all(root_ + "/profiles");
    fs::remove(Data("TallyvaneHistory.out"));
  };

  Granules("20240311", first + middle + last);
  EXPECT_EQ(Items(EnterAndDump()), expected);
  // Bodies and properties too: a detail merge shows in the body alone.
  const std::string stored = StoredItems();

  // The 17th and 19th saves are the first granule's detail merges (C.doc
  // and D.doc), the 25th and 31st the later ones' (n5, n6).
  for (int saves : {2, 7, 12, 17, 31}) {
    SCOPED_TRACE(saves);
    restart();
    int code = 0;
    Play("start\nfail AppointmentItem Save exit from=" + std::to_string(saves) + "\nexplorer folder Tallyvane\nquit\n",
         &code);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(Items(EnterAndDump()), expected);
    EXPECT_EQ(StoredItems(), stored);
  }

  // A detail merge that cannot be saved stops the import before its
  // granule, which the next session imports whole.
  for (int saves : {17, 19, 25, 31}) {
    SCOPED_TRACE("failed save " + std::to_string(saves));
    restart();
    Play("start\nfail AppointmentItem Save from=" + std::to_string(saves) +
         " times=1\nexplorer folder Tallyvane\nquit\n");
    EXPECT_NE(Read(Data("TallyvaneHistory.out")), "20240311_34200");
    EXPECT_EQ(Items(EnterAndDump()), expected);
    EXPECT_EQ(StoredItems(), stored);
  }

  // An item whose end, folder or body cannot be read when a line looks for
  // the item it continues or details stops the import there: never a
  // second item of the same activity, never a detail left out of its body.
  // So does an item whose properties cannot all be written.
  for (const char* rule : {"AppointmentItem End from=2", "AppointmentItem End from=4", "AppointmentItem Parent from=1",
                           "AppointmentItem Parent from=2", "MAPIFolder EntryID from=6",
                           "MAPIFolder EntryID from=10", "AppointmentItem Body from=1",
                           "AppointmentItem Body from=3", "AppointmentItem UserProperties from=3",
                           "AppointmentItem UserProperties from=5", "UserProperty Value from=30",
                           "UserProperty Value from=45", "UserProperties Item from=40"}) {
    SCOPED_TRACE(rule);
    restart();
    Play(std::string("start\nfail ") + rule + " times=1\nexplorer folder Tallyvane\nquit\n");
    EXPECT_EQ(Items(EnterAndDump()), expected);
    EXPECT_EQ(StoredItems(), stored);
  }

  // A read that fails every time stops every import at the same line, and
  // the debug log says where and why; once it reads, the day comes in whole.
  restart();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    fs::remove(Data("WorkLogTrace1.out"));
    Play("start\nfail AppointmentItem Body\nexplorer folder Tallyvane\nquit\n");
    EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_32700");
    const std::string log = Read(Data("WorkLogTrace1.out"));
    EXPECT_NE(log.find("import stopped at line 5 of "), std::string::npos) << log;
    EXPECT_NE(log.find("tracker_granules20240311.out: the item it continues could not be read"), std::string::npos);
  }
  EXPECT_EQ(Items(EnterAndDump()), expected);
  EXPECT_EQ(StoredItems(), stored);

  restart();
  Granules("20240311", first);
  EnterAndDump();
  Granules("20240311", middle, true);
  ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(kMonday18h + 3600)).c_str(), 1);
  EnterAndDump();
  Granules("20240311", last, true);
  ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(kMonday18h + 7200)).c_str(), 1);
  EXPECT_EQ(Items(EnterAndDump()), expected);
}

// Browser pages become items described by the quoted title and then the
// address, and keep that description through a detail.
TEST_F(WorkLogEndToEndTest, BrowserPagesShowTheQuotedTitleThenTheAddress) {
  auto page = [](int start, const std::string& type, const std::string& title, const std::string& url) {
    return "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(start + 300) +
           "</EndTime><AppType>" + type + "</AppType><KeyEntry>1</KeyEntry><WindowText>" + title +
           "</WindowText><URL>" + url + "</URL></slot>\n";
  };
  auto detail = [](int start) {
    return "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(start + 300) +
           "</EndTime><AppType>8</AppType><WindowText>todo.txt - Notepad</WindowText><Detail>1</Detail></slot>\n";
  };
  constexpr int kNine = 9 * 3600;
  Granules("20240311",
           page(kNine, "6", "Budget plan - Mozilla Firefox", "http://intranet.example.com/budget?id=7&amp;view=2") +
               detail(kNine) + page(kNine + 600, "1", "News - Windows Internet Explorer", "http://news.example.org/") +
               StillWritten(page(kNine + 1200, "10", "Project wiki - Google Chrome",
                                 "https://wiki.example.com/apollo/Plan") +
                            detail(kNine + 1200)));
  std::string dump = EnterAndDump();
  EXPECT_EQ(Count(dump, "Mozilla Firefox, \"Budget plan\" (http://intranet.example.com/budget?id=7&view=2)"), 1)
      << dump;
  EXPECT_EQ(Count(dump, "Microsoft Internet Explorer, \"News\" (http://news.example.org/)"), 1) << dump;
  EXPECT_EQ(Count(dump, "Google Chrome, \"Project wiki\" (https://wiki.example.com/apollo/Plan)"), 1) << dump;
  EXPECT_EQ(Count(dump, "including:"), 0) << dump;
}

// The day's last granule, which may not be whole yet, is left whole to a
// later import: nothing of it reaches the store, nor the project's rules
// (a document's activity booked to a project teaches it the document).
TEST_F(WorkLogEndToEndTest, TheLastGranuleLeavesNoTraceUntilItIsTaken) {
  SetProductText(HKEY_CURRENT_USER, "ProjectXML",
                 "<project><name>Apollo</name><subjrules></subjrules><peoplerules></peoplerules><notsubjrules>"
                 "</notsubjrules><precedence>2</precedence></project>|");
  constexpr int kNine = 9 * 3600;
  Granules("20240311", Line(kNine, kNine + 300, "Plan.doc") +
                           Line(kNine + 300, kNine + 600, "Budget.doc", "<Project>Apollo</Project>"));
  const std::string first = EnterAndDump();
  EXPECT_EQ(Count(first, "Budget.doc"), 0) << first;
  EXPECT_EQ(Count(ProductText(HKEY_CURRENT_USER, "ProjectXML"), "Budget.doc"), 0);

  SetDay(1);
  Granules("20240312", "");
  const std::string taken = EnterAndDump();
  EXPECT_EQ(Count(taken, "[Apollo] Microsoft Word, \"Budget.doc\""), 1) << taken;
  EXPECT_EQ(Count(ProductText(HKEY_CURRENT_USER, "ProjectXML"), "Budget.doc"), 1);
}

// A day worked until midnight: its last granule, two lines and a detail,
// ends at 86400. While the tracker that ran over midnight has not moved on
// to the next day's file, it may still be writing that granule: entering
// the log takes it once the next day's file exists, and entering again adds
// nothing of that day.
TEST_F(WorkLogEndToEndTest, ADayWorkedUntilMidnightIsImportedOnce) {
  constexpr int kLast = 86400 - 300;
  Granules("20240311", Line(kLast - 300, kLast, "Late.doc") +
                           Line(kLast, 86400, "Late.doc", "<Continuation>1</Continuation>") +
                           "<slot><StartTime>" + std::to_string(kLast) + "</StartTime><EndTime>86400</EndTime>"
                           "<AppType>8</AppType><KeyEntry>1</KeyEntry><WindowText>todo.txt - Notepad</WindowText>"
                           "</slot>\n"
                           "<slot><StartTime>" + std::to_string(kLast) + "</StartTime><EndTime>86400</EndTime>"
                           "<AppType>3</AppType><ExcelDocName>Sums.xls</ExcelDocName><Detail>1</Detail></slot>\n");
  SetDay(1);
  std::string first;
  {
    testing_support::RunningTracker tracker;
    ASSERT_TRUE(tracker.held());
    first = EnterAndDump();
    EXPECT_EQ(Count(first, "Microsoft Word, \"Late.doc\"  2024-03-11 23:50  2024-03-11 23:55"), 1) << first;
    EXPECT_EQ(Count(first, "Notepad, "), 0) << first;
    EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_86100");
    EXPECT_EQ(EnterAndDump(), first);
  }

  // The next day's file retires the day, its last granule taken; then
  // nothing of it again.
  Granules("20240312", Line(9 * 3600, 9 * 3600 + 300, "Tuesday.doc") + Line(9 * 3600 + 300, 9 * 3600 + 600, "Next.doc"));
  std::string third = EnterAndDump();
  EXPECT_EQ(Count(third, "\n"), Count(first, "\n") + 2) << third;
  EXPECT_EQ(Count(third, "Microsoft Word, including: \"Sums.xls\"  2024-03-11 23:50  2024-03-12 00:00"), 1) << third;
  EXPECT_EQ(Count(third, "Notepad, "), 1) << third;
  EXPECT_EQ(Count(third, "Microsoft Word, \"Tuesday.doc\""), 1) << third;
  EXPECT_TRUE(fs::exists(Data("tracker_granules(done)20240311.out")));
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240312_32700");
  EXPECT_EQ(EnterAndDump(), third);
}

// Monday's file retired by an import just after midnight, then the clock set
// back into Monday: the tracker writes Monday's file again, from its whole
// slot file after a restart (the lines the import took, then the granule
// sampled again), or afresh with the new granules alone. Only the new
// granules are imported, once, and so are Tuesday's, whose mark an import
// on Monday keeps.
struct ComeBackCase {
  const char* name;
  bool whole;  // Monday's file written again whole, not begun afresh
};
std::ostream& operator<<(std::ostream& out, const ComeBackCase& c) { return out << c.name; }

class ComeBackEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<ComeBackCase> {};

TEST_P(ComeBackEndToEndTest, ARetiredDayWrittenAgainBooksOnlyItsNewGranules) {
  const std::string monday = Line(85500, 85800, "Late.doc") + Line(85500, 86100, "Late.doc", kContinued);
  const std::string again = ShapeLine(85800, 86100, "", Note("todo.txt")) + ShapeLine(86100, 86400, "", Sheet("X.xls"));
  const std::string sampled_again = "<slot><StartTime>85800</StartTime><EndTime>85800</EndTime></slot>\n";
  const auto at = [](int seconds_after_18h) {
    ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(kMonday18h + seconds_after_18h)).c_str(), 1);
  };
  const std::string word = "Microsoft Word, \"Late.doc\" | 2024-03-11 23:45 | 2024-03-11 23:55";
  const std::string note = "Notepad, \"todo.txt\" | 2024-03-11 23:50 | 2024-03-11 23:55";
  const std::string tuesday = "Microsoft Word, \"Tuesday.doc\" | 2024-03-12 00:00 | 2024-03-12 00:05";
  Granules("20240311", monday);
  Granules("20240312", Line(0, 300, "Tuesday.doc") + Line(300, 600, "Still.doc"));
  at(6 * 3600 + 600);  // Tuesday 00:10
  EXPECT_EQ(Items(EnterAndDump()), (std::vector<std::string>{word, tuesday}));
  ASSERT_TRUE(fs::exists(Data("tracker_granules(done)20240311.out")));
  ASSERT_EQ(Read(Data("TallyvaneHistory.out")), "20240312_00300");

  at(6 * 3600 - 60);  // Monday 23:59, the clock set back
  Granules("20240311", GetParam().whole ? monday + sampled_again + again : again);
  EXPECT_EQ(Items(EnterAndDump()), (std::vector<std::string>{word, tuesday, note}));

  at(6 * 3600 + 1200);  // Tuesday 00:20, the tracker on Tuesday's file again
  Granules("20240312", Line(0, 300, "Tuesday.doc") + Line(300, 600, "Still.doc"));
  EXPECT_EQ(Items(EnterAndDump()),
            (std::vector<std::string>{"Microsoft Excel, \"X.xls\" | 2024-03-11 23:55 | 2024-03-12 00:00", word,
                                      tuesday, note}));
  EXPECT_FALSE(fs::exists(Data("tracker_granules20240311.out")));
}

INSTANTIATE_TEST_SUITE_P(Midnight, ComeBackEndToEndTest,
                         testing::Values(ComeBackCase{"WrittenAgainWhole", true}, ComeBackCase{"BegunAfresh", false}),
                         [](const testing::TestParamInfo<ComeBackCase>& info) { return std::string(info.param.name); });

// The clock set back across midnight brings the tracker back to Monday after
// it made Tuesday's file: Monday's file, written since, is not retired at
// midnight, when the tracker still owes Monday's last granule (a running
// one writes it as it goes on to Tuesday, one at rest at its next start,
// from the slot file, while Monday's file is there). Once Tuesday's file is
// written again, Monday is retired with that granule.
class WrittenAfterALaterDayTest : public WorkLogEndToEndTest, public testing::WithParamInterface<bool> {};

TEST_P(WrittenAfterALaterDayTest, ADayIsRetiredOnceALaterDaysFileFollowsIt) {
  const bool running = GetParam();
  const std::string tuesday_lines = Line(0, 300, "Tuesday.doc") + Line(300, 600, "Still.doc");
  const std::string late = "Microsoft Word, \"Late.doc\" | 2024-03-11 23:45 | ";
  const std::string tuesday = "Microsoft Word, \"Tuesday.doc\" | 2024-03-12 00:00 | 2024-03-12 00:05";
  Granules("20240312", tuesday_lines);
  Granules("20240311", Line(85500, 85800, "Late.doc") + Line(85500, 86100, "Late.doc", kContinued));
  fs::last_write_time(Data("tracker_granules20240311.out"),
                      fs::last_write_time(Data("tracker_granules20240312.out")) + std::chrono::seconds(1));
  SetDay(1);
  {
    std::optional<testing_support::RunningTracker> tracker;
    if (running) {
      ASSERT_TRUE(tracker.emplace().held());
    }
    EXPECT_EQ(Items(EnterAndDump()),
              (std::vector<std::string>{late + (running ? "2024-03-11 23:50" : "2024-03-11 23:55"), tuesday}));
  }
  ASSERT_TRUE(fs::exists(Data("tracker_granules20240311.out")));

  // Monday's last granule, into the file the tracker writes (retired under
  // it, were it retired), then Tuesday's file begun again.
  const std::string monday = fs::exists(Data("tracker_granules20240311.out")) ? "tracker_granules20240311.out"
                                                                              : "tracker_granules(done)20240311.out";
  std::ofstream(Data(monday), std::ios::app) << Line(85500, 86400, "Late.doc", kContinued);
  Granules("20240312", tuesday_lines);
  fs::last_write_time(Data("tracker_granules20240312.out"), fs::last_write_time(Data(monday)) + std::chrono::seconds(1));
  EXPECT_EQ(Items(EnterAndDump()), (std::vector<std::string>{late + "2024-03-12 00:00", tuesday}));
  EXPECT_FALSE(fs::exists(Data("tracker_granules20240311.out")));
  EXPECT_TRUE(fs::exists(Data("tracker_granules(done)20240311.out")));
}

INSTANTIATE_TEST_SUITE_P(Midnight, WrittenAfterALaterDayTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "TrackerRunning" : "TrackerAtRest");
                         });

// A retired day written anew by the tracker, as when the clock is set back
// onto it, here with another tracking period: granules of two minutes, which
// start where the retired ones did, or of six, whose first starts before
// them. What the retired file held is not booked again, and what the clock
// went back for is.
struct NewPeriodCase {
  const char* name;
  int period;                // seconds
  const char* back;          // the item of the granule sampled again
};
std::ostream& operator<<(std::ostream& out, const NewPeriodCase& c) { return out << c.name; }

class NewPeriodEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<NewPeriodCase> {};

TEST_P(NewPeriodEndToEndTest, ARetiredDayWrittenAgainBooksOnlyWhatCameAfter) {
  Granules("20240311", Line(85800, 86100, "Late.doc") + Line(85800, 86400, "Late.doc", "<Continuation>1</Continuation>"));
  SetDay(1);
  Granules("20240312", Line(0, 300, "Tuesday.doc") + Line(300, 600, "Next.doc"));
  const std::string first = EnterAndDump();
  ASSERT_EQ(Count(first, "Microsoft Word, \"Late.doc\""), 1) << first;
  ASSERT_TRUE(fs::exists(Data("tracker_granules(done)20240311.out")));

  SetDay(0);
  const int period = GetParam().period;
  const int start = 85800 / period * period;
  std::string again;
  for (int end = start + period; end <= 86400; end += period) {
    again += Line(start, end, "Late.doc", end == start + period ? "" : "<Continuation>1</Continuation>");
  }
  Granules("20240311", StillWritten(again + Line(86400 - 2 * period, 86400 - period, "Back.doc")));
  EXPECT_EQ(Items(EnterAndDump()), (std::vector<std::string>{
                                       GetParam().back,
                                       "Microsoft Word, \"Late.doc\" | 2024-03-11 23:50 | 2024-03-12 00:00",
                                       "Microsoft Word, \"Tuesday.doc\" | 2024-03-12 00:00 | 2024-03-12 00:05"}));
}

INSTANTIATE_TEST_SUITE_P(
    Midnight, NewPeriodEndToEndTest,
    testing::Values(NewPeriodCase{"OnTheRetiredGrid", 120, "Microsoft Word, \"Back.doc\" | 2024-03-11 23:56 | 2024-03-11 23:58"},
                    NewPeriodCase{"OffTheRetiredGrid", 360, "Microsoft Word, \"Back.doc\" | 2024-03-11 23:48 | 2024-03-11 23:54"}),
    [](const testing::TestParamInfo<NewPeriodCase>& info) { return std::string(info.param.name); });

// The clock set back across midnight after the later day was imported in
// part: an import on the earlier day keeps the later day's mark, and once
// the clock is there again its lines imported are not booked again.
TEST_F(WorkLogEndToEndTest, ALaterDaysMarkOutlivesAnImportWhileTheClockIsBack) {
  SetDay(1);
  Granules("20240312", Line(0, 300, "Tuesday.doc") + Line(300, 600, "Next.doc"));
  const std::vector<std::string> first = Items(EnterAndDump());
  ASSERT_EQ(first.size(), 1u);

  SetDay(0);
  Granules("20240311", Line(85800, 86100, "Late.doc") + Line(86100, 86400, "Later.doc"));
  EnterAndDump();
  EXPECT_NE(Read(Data("TallyvaneHistory.out")).find("20240312_00300"), std::string::npos);

  SetDay(1);
  EXPECT_EQ(Items(EnterAndDump()), (std::vector<std::string>{
                                       "Microsoft Word, \"Late.doc\" | 2024-03-11 23:50 | 2024-03-11 23:55",
                                       "Microsoft Word, \"Later.doc\" | 2024-03-11 23:55 | 2024-03-12 00:00",
                                       "Microsoft Word, \"Tuesday.doc\" | 2024-03-12 00:00 | 2024-03-12 00:05"}));
}

// The bookkeeping file is lost (a cleaner deleted or emptied it), spoilt,
// or an older copy is put back while the day's file is pending: the marks
// come back from the work log and the store's record, nothing is imported
// twice, and lines added later are imported alone.
TEST_F(WorkLogEndToEndTest, ALostBookkeepingImportsNothingTwice) {
  constexpr int kNine = 9 * 3600;
  const std::string lines = Line(kNine, kNine + 300, "Plan.doc") +
                          Line(kNine + 300, kNine + 600, "Plan.doc", "<Continuation>1</Continuation>") +
                          "<slot><StartTime>" + std::to_string(kNine + 300) + "</StartTime><EndTime>" +
                          std::to_string(kNine + 600) + "</EndTime><AppType>8</AppType><KeyEntry>1</KeyEntry>"
                          "<WindowText>todo.txt - Notepad</WindowText></slot>\n";
  const std::string day = StillWritten(lines);
  const struct {
    const char* how;
    const char* text;  // null: the file is deleted
    const char* logged;
  } cases[] = {
      {"deleted", nullptr, "bookkeeping missing or empty"},
      {"emptied", "", "bookkeeping missing or empty"},
      {"a mark past what a mark holds", "20240311_100000", "malformed bookkeeping"},
      {"an older copy put back", "20240311_32700", "the store's record is ahead of the bookkeeping"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove_all(root_ + "/profiles");
    fs::remove(Data("TallyvaneHistory.out"));
    fs::remove(Data("WorkLogTrace1.out"));
    Granules("20240311", day);
    const std::string imported = EnterAndDump();
    ASSERT_EQ(Count(imported, "Microsoft Word, \"Plan.doc\""), 1) << imported;
    ASSERT_EQ(Count(imported, "Notepad, \"todo.txt\""), 1) << imported;
    if (c.text == nullptr) {
      ForgetImports();
    } else {
      std::ofstream(Data("TallyvaneHistory.out"), std::ios::trunc) << c.text;
    }
    EXPECT_EQ(EnterAndDump(), imported);
    EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33000");
    EXPECT_NE(Read(Data("WorkLogTrace1.out")).find(c.logged), std::string::npos);

    // A NUL in a later line's text is stored as U+FFFD.
    Granules("20240311", StillWritten(lines + Line(kNine + 900, kNine + 1200, std::string("Notes", 5) + '\0' + "v2.doc")));
    const std::string later = EnterAndDump();
    EXPECT_EQ(Count(later, "Microsoft Word, \"Plan.doc\""), 1) << later;
    EXPECT_EQ(Count(later, "Notepad, \"todo.txt\""), 1) << later;
    EXPECT_EQ(Count(later, "Microsoft Word, \"Notes\xEF\xBF\xBDv2.doc\""), 1) << later;
  }
}

// The bookkeeping lost after the clock was set back at 09:10 to 09:00: the
// lines after the set back end earlier than those before it, so the work
// log's ends alone would take Excel's second granule and the note again.
// With the day's items deleted as well, the day is imported afresh, once.
TEST_F(WorkLogEndToEndTest, ALostBookkeepingAfterAClockSetBackBooksNothingTwice) {
  Granules("20240311", StillWritten(kClockSetBack));
  const std::vector<std::string> once = Items(EnterAndDump());
  ASSERT_EQ(once.size(), 3u);
  ForgetImports();
  EXPECT_EQ(Items(EnterAndDump()), once);
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33900");

  Play("start\nitem delete \"Microsoft Word, \\\"Plan.doc\\\"\" folder=Tallyvane\n"
       "item delete \"Microsoft Excel, \\\"X.xls\\\"\" folder=Tallyvane\n"
       "item delete \"Notepad, \\\"n1\\\"\" folder=Tallyvane\nquit\n");
  ForgetImports();
  EXPECT_EQ(Items(EnterAndDump()), once);
}

// Granule lines holding a NUL, bytes of another code page or a control
// byte are imported clean, and the debug log shows them escaped: it stays
// text, every line one line.
TEST_F(WorkLogEndToEndTest, RawBytesOfALineAreEscapedInTheDebugLog) {
  constexpr int kNine = 9 * 3600;
  Granules("20240311", Line(kNine, kNine + 300, std::string("Plan", 4) + '\0' + ".doc") +
                           Line(kNine + 300, kNine + 600, "caf\xE9.doc") + "garbage\x1B\xFF\n");
  const std::string imported = EnterAndDump();
  EXPECT_EQ(Count(imported, "Microsoft Word, \"Plan\xEF\xBF\xBD.doc\""), 1) << imported;
  const std::string log = Read(Data("WorkLogTrace1.out"));
  EXPECT_NE(log.find("load line: <slot>"), std::string::npos);
  EXPECT_NE(log.find("<WordDocName>Plan\\x00.doc</WordDocName>"), std::string::npos);
  EXPECT_NE(log.find("line passed over: garbage\\x1B\\xFF"), std::string::npos);
  for (size_t i = 0; i < log.size();) {
    const auto byte = static_cast<unsigned char>(log[i]);
    const bool line_end = log.compare(i, 2, "\r\n") == 0;
    const size_t length = line_end ? 2 : byte < 0x80 ? 1 : platform::locale::DecodeUtf8At(log, i).length;
    ASSERT_TRUE(line_end || (byte >= 0x20 && byte != 0x7F && length != 0))
        << "byte " << int(byte) << " at " << i << ": " << log.substr(log.rfind('\n', i) + 1, 120);
    i += length;
  }
}

// The work log cannot be read when the lost marks are to be rebuilt from
// it: that run imports nothing rather than the day a second time, and the
// next one rebuilds the marks.
TEST_F(WorkLogEndToEndTest, MarksThatCannotBeRebuiltImportNothing) {
  constexpr int kNine = 9 * 3600;
  Granules("20240311", StillWritten(Line(kNine, kNine + 300, "Plan.doc") + Line(kNine + 300, kNine + 600, "Notes.doc")));
  const std::string imported = EnterAndDump();
  ASSERT_EQ(Count(imported, "Microsoft Word, "), 2) << imported;
  fs::remove(Data("TallyvaneHistory.out"));
  const std::string failed =
      Play("start\nfail Items Restrict times=1\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n");
  EXPECT_EQ(Count(failed, "Microsoft Word, "), 2) << failed;
  EXPECT_FALSE(fs::exists(Data("TallyvaneHistory.out")));
  EXPECT_EQ(EnterAndDump(), imported);
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33000");
}

// A run that could not rebuild its marks leaves yesterday's day pending:
// the next run of the same session imports it.
TEST_F(WorkLogEndToEndTest, APastDayOfARunThatFailedIsImportedByTheNextRun) {
  constexpr int kNine = 9 * 3600;
  Granules("20240311", StillWritten(Line(kNine, kNine + 300, "Plan.doc")));
  SetDay(1);
  const std::string dump = Play("start\nfail Items Restrict times=1\nexplorer folder Tallyvane\n"
                                "explorer folder Inbox\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n");
  EXPECT_EQ(Count(dump, "Microsoft Word, \"Plan.doc\""), 1) << dump;
  EXPECT_NE(Read(Data("WorkLogTrace1.out")).find("rebuild the marks: import skipped"), std::string::npos);
}

// An empty bookkeeping file is also what a run leaves when the day's file
// holds no line yet. An appointment the user then puts into the log later
// in the day must not pass the marks over the lines written meanwhile.
TEST_F(WorkLogEndToEndTest, AnItemMadeInTheLogDoesNotHideLinesFromRebuiltMarks) {
  constexpr int kNine = 9 * 3600;
  Granules("20240311", "");
  Play("start\nexplorer folder Tallyvane\n"
       "appointment add subject=Planning start=\"2024-03-11 14:00\" end=\"2024-03-11 15:00\" folder=Tallyvane\n"
       "quit\n");
  ASSERT_EQ(Read(Data("TallyvaneHistory.out")), "");
  Granules("20240311", StillWritten(Line(kNine, kNine + 300, "Plan.doc") + Line(kNine + 300, kNine + 600, "Notes.doc")),
           true);
  const std::string dump = EnterAndDump();
  EXPECT_EQ(Count(dump, "Microsoft Word, \"Plan.doc\""), 1) << dump;
  EXPECT_EQ(Count(dump, "Microsoft Word, \"Notes.doc\""), 1) << dump;
  EXPECT_EQ(Count(dump, "\nPlanning "), 1) << dump;
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33000");
}

// Another session (here the test) holds the data folder while this one
// enters the log: this one imports nothing and leaves the marks alone; once
// the folder is free, the day comes in once.
TEST_F(WorkLogEndToEndTest, AnImportRunningElsewhereIsNotRepeated) {
  constexpr int kNine = 9 * 3600;
  Granules("20240311", StillWritten(Line(kNine, kNine + 300, "Plan.doc") + Line(kNine + 300, kNine + 600, "Notes.doc")));
  {
    auto other = platform::win::FolderLock::TryHold(platform::win::DataFolder());
    ASSERT_NE(other, nullptr);
    const std::string held = EnterAndDump();
    EXPECT_EQ(Count(held, "Microsoft Word, "), 0) << held;
    EXPECT_FALSE(fs::exists(Data("TallyvaneHistory.out")));
    EXPECT_NE(Read(Data("WorkLogTrace1.out")).find("another import holds"), std::string::npos);
  }
  const std::string imported = EnterAndDump();
  EXPECT_EQ(Count(imported, "Microsoft Word, "), 2) << imported;
  EXPECT_EQ(EnterAndDump(), imported);
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33000");
}

// The last explorer closes at a progress update of the import: the line in
// hand is finished and its mark written before the add-in goes.
TEST_F(WorkLogEndToEndTest, AStopDuringTheImportKeepsWhatWasImported) {
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += Line(28800 + 600 * i, 28800 + 600 * i + 300, "D" + std::to_string(i) + ".doc");
  Granules("20240311", lines + Line(52800, 53100, "Next.doc"));
  Play("start\nat ProgressBarForm 2 explorer close\nexplorer folder Tallyvane\nquit\n");
  std::string marks = Read(Data("TallyvaneHistory.out"));
  ASSERT_EQ(marks.size(), 14u) << marks;
  std::string dump = EnterAndDump();
  EXPECT_EQ(Count(dump, "Microsoft Word, \""), 40) << dump;
}

// Power goes off right after an import replaced the bookkeeping: the store
// keeps what its syncs made durable (its write-ahead log cut to its size at
// the last sync, its shared index gone), the bookkeeping file the marks it
// was given. The next session imports what the store lost.
TEST_F(WorkLogEndToEndTest, APowerLossNeverLeavesTheBookkeepingAheadOfTheStore) {
  constexpr int kNine = 9 * 3600;
  Granules("20240311", Line(kNine, kNine + 300, "Plan.doc") + Line(kNine + 300, kNine + 600, "Notes.doc"));
  EnterAndDump();
  ASSERT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_32700");
  Granules("20240311", Line(kNine + 600, kNine + 900, "Sums.doc") + Line(kNine + 900, kNine + 1200, "Tail.doc"), true);

  // Two groups' saves (the last group, not whole yet, waits) and the marks'
  // record; the program ends right after the bookkeeping file is moved into
  // place.
  const std::string synced = root_ + "/synced.txt";
  ::setenv("LD_PRELOAD", SYNCED_SIZES_PATH, 1);
  ::setenv("TV_SYNCED_SIZES", synced.c_str(), 1);
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = asan != nullptr ? asan : "";
  ::setenv("ASAN_OPTIONS", (asan_options + ":verify_asan_link_order=0").c_str(), 1);
  int code = 0;
  Play("start\nfail File Rename exit\nexplorer folder Tallyvane\nquit\n", &code);
  ::unsetenv("LD_PRELOAD");
  ::unsetenv("TV_SYNCED_SIZES");
  ::setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
  ASSERT_EQ(code, 3);
  ASSERT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33300");

  const std::string store = root_ + "/profiles/Default/store.sqlite";
  uintmax_t kept = 0;
  std::ifstream notes(synced);
  for (std::string size, path; notes >> size >> path;) {
    if (path == fs::canonical(store + "-wal").string()) kept = std::stoull(size);
  }
  fs::resize_file(store + "-wal", std::min(kept, fs::file_size(store + "-wal")));
  fs::remove(store + "-shm");

  const std::vector<std::string> items = Items(EnterAndDump());
  EXPECT_EQ(items, (std::vector<std::string>{"Microsoft Word, \"Notes.doc\" | 2024-03-11 09:05 | 2024-03-11 09:10",
                                             "Microsoft Word, \"Plan.doc\" | 2024-03-11 09:00 | 2024-03-11 09:05",
                                             "Microsoft Word, \"Sums.doc\" | 2024-03-11 09:10 | 2024-03-11 09:15"}));
}

// A worst day: 288 granules of `lines` primary lines each (a document
// continued over three granules, a sheet over four, a note new in each),
// every granule with two details.
std::string WorstDay(int lines) {
  auto line = [](int start, const std::string& elements) {
    return "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(start + 300) +
           "</EndTime><KeyEntry>1</KeyEntry>" + elements + "</slot>\n";
  };
  auto continued = [](int g, int every) { return g % every == 0 ? "" : "<Continuation>1</Continuation>"; };
  std::string text;
  for (int g = 0; g < 288; ++g) {
    int start = g * 300;
    std::string n = std::to_string(g);
    text += line(start, "<AppType>2</AppType><WordDocName>W" + std::to_string(g / 3) + ".doc</WordDocName>" +
                            continued(g, 3));
    if (lines > 1) {
      text += line(start, "<AppType>3</AppType><ExcelDocName>X" + std::to_string(g / 4) + ".xls</ExcelDocName>" +
                              continued(g, 4));
    }
    if (lines > 2) text += line(start, "<AppType>8</AppType><WindowText>n" + n + " - Notepad</WindowText>");
    text += line(start, "<AppType>4</AppType><PPTDocName>P" + std::to_string(g % 7) + ".ppt</PPTDocName>"
                        "<Detail>1</Detail>");
    text += line(start, "<AppType>9</AppType><WindowText>C:\\d" + std::to_string(g % 3) + "</WindowText>"
                        "<Detail>1</Detail>");
  }
  return text;
}

// The items of WorstDay(3), as its lines say: a document an item for
// each three granules, described by the first detail (a presentation) of
// its last granule, since each continuation writes the document back and
// the granule's first detail rewrites it; a sheet an item for each four; a
// note an item for each granule.
std::vector<std::string> WorstDayOfThreeItems() {
  auto at = [](int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "2024-03-%02d %02d:%02d", 11 + minute / 1440, minute % 1440 / 60, minute % 60);
    return std::string(text);
  };
  std::vector<std::string> items;
  auto item = [&](const std::string& subject, int first, int granules) {
    items.push_back(subject + " | " + at(first * 5) + " | " + at((first + granules) * 5));
  };
  for (int k = 0; k < 96; ++k) {
    item("Microsoft Word, including: \"P" + std::to_string((3 * k + 2) % 7) + ".ppt\"", 3 * k, 3);
  }
  for (int k = 0; k < 72; ++k) item("Microsoft Excel, \"X" + std::to_string(k) + ".xls\"", 4 * k, 4);
  for (int g = 0; g < 288; ++g) item("Notepad, \"n" + std::to_string(g) + "\"", g, 1);
  std::sort(items.begin(), items.end());
  return items;
}

// A save that fails while the import extends an activity (the 16th and
// 32nd save calls fall on continuations of the day's Word and Excel
// activities), or a new activity's body that cannot be written, beside
// its control without the failure: the session's
// import stops there and leaves the activity's granule to the next one,
// which ends the day as an uninterrupted import does, nothing split or
// booked twice.
struct SaveCase {
  const char* name;
  const char* fault;
};
std::ostream& operator<<(std::ostream& out, const SaveCase& c) { return out << c.name; }

class FailedSaveEndToEndTest : public WorkLogEndToEndTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(FailedSaveEndToEndTest, TheNextSessionEndsTheDayAsIfUninterrupted) {
  PrepareTheWindowsDay();
  Play(std::string(GetParam().fault) + "start\nexplorer folder Tallyvane\nexplorer open Inbox\n");
  // The failed save stopped the import short of the day's end.
  if (*GetParam().fault != '\0') {
    EXPECT_NE(Read(Data("TallyvaneHistory.out")), "20240311_38100");
  }
  // The day's activities, from its granule file.
  EXPECT_EQ(Items(EnterAndDump()),
            (std::vector<std::string>{
                "Microsoft Excel, \"Budget 2024.xls\" | 2024-03-11 10:15 | 2024-03-11 10:35",
                "Microsoft Outlook (reading), \"Budget review\" (Inbox Folder) - Ann Lee | 2024-03-11 09:00 | "
                "2024-03-11 09:10",
                "Microsoft Word, \"Quarterly report.doc\" | 2024-03-11 09:20 | 2024-03-11 10:00",
                "Mozilla Firefox, \"Project wiki\" (https://wiki.example.com/apollo/Plan) | 2024-03-11 10:00 | "
                "2024-03-11 10:10"}));
  // The browser's activity keeps its address in its body.
  EXPECT_NE(StoredItems().find(" | https://wiki.example.com/apollo/Plan | "), std::string::npos) << StoredItems();
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_38100");
}

INSTANTIATE_TEST_SUITE_P(Saves, FailedSaveEndToEndTest,
                         testing::Values(SaveCase{"Control", ""},
                                         SaveCase{"Save16", "fail AppointmentItem Save from=16 times=1\n"},
                                         SaveCase{"Save32", "fail AppointmentItem Save from=32 times=1\n"},
                                         // The body of a new activity not written.
                                         SaveCase{"Body1", "fail AppointmentItem Body from=1 times=1\n"}),
                         [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

class WorkLogKillTest : public WorkLogEndToEndTest {
 protected:
  // Enters the work log in a session that ends the process without any
  // shut-down right after the `saves`-th item save has returned.
  void ExitAfterSave(int saves) {
    int code = 0;
    Play("start\nfail AppointmentItem Save exit from=" + std::to_string(saves) +
             "\nexplorer folder Tallyvane\nquit\n",
         &code);
  }

  // The day's mark as the store records it with each group it keeps; -1
  // before the host made the store and its record. The store is opened
  // only once the host created its file, so that the file is the host's.
  int RecordedMark(std::unique_ptr<platform::outlook::Database>& store) const {
    const std::string path = root_ + "/profiles/Default/store.sqlite";
    if (store == nullptr) {
      if (!fs::exists(path)) return -1;
      store = std::make_unique<platform::outlook::Database>(path);
    }
    std::string marks;
    try {
      auto& read = store->Prepare("SELECT value FROM records WHERE name = 'TallyvaneHistory.out'");
      if (read.Step()) marks = read.Text(0);
      read.Reset();
    } catch (const platform::outlook::Error&) {
      return -1;  // the table is not made yet
    }
    return marks.size() == 14 ? std::stoi(marks.substr(9)) : -1;
  }

  // Enters the work log in a session killed (SIGKILL) once the marks the
  // store records have passed `passed`, a second of the day.
  void KillOnceMarksPass(int passed) {
    std::string script = root_ + "/enter.txt";
    std::ofstream(script) << "start\nexplorer folder Tallyvane\nquit\n";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(OUTLOOK_HOST_PATH, OUTLOOK_HOST_PATH, "--script", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    std::unique_ptr<platform::outlook::Database> store;
    for (;;) {
      if (RecordedMark(store) > passed) break;
      if (::waitpid(pid, &status, WNOHANG) == pid) return;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }

  // After the interruptions, one session finishes the import; the work log
  // and the marks must then be what the same day gives uninterrupted, in a
  // profile of its own. Gives the uninterrupted work log's items. The day
  // is finished by then (the next day's file begun), so that its last
  // granule is taken too.
  std::vector<std::string> ExpectAsIfUninterrupted() {
    SetDay(1);
    Granules("20240312", "");
    Play("start\nexplorer folder Tallyvane\nquit\n");
    const std::string killed = StoredItems();
    const std::string marks = Read(Data("TallyvaneHistory.out"));
    fs::remove(Data("TallyvaneHistory.out"));
    fs::rename(Data("tracker_granules(done)20240311.out"), Data("tracker_granules20240311.out"));
    fs::rename(root_ + "/profiles", root_ + "/profiles-killed");
    const std::string dump = EnterAndDump();
    const std::string whole = StoredItems();
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(killed, whole);
    EXPECT_EQ(marks, Read(Data("TallyvaneHistory.out")));
    return Items(dump);
  }
};

// SIGKILL at moments spread over a worst-day import of one line a granule,
// restarting each time.
TEST_F(WorkLogKillTest, KilledAtAnyMomentTheImportEndsAsIfUninterrupted) {
  Granules("20240311", WorstDay(1));
  for (int passed : {0, 7200, 21600, 43200, 64800}) KillOnceMarksPass(passed);
  ExpectAsIfUninterrupted();
}

// Three lines a granule share each end time. The sessions end after the
// n-th save for each n of the table, in turn, so that the ends fall on
// every place within a granule (after each of its lines and details), and
// later ones are killed once the marks pass moments of the afternoon.
TEST_F(WorkLogKillTest, ThreeLinesAGranuleKilledAnywhereEndAsIfUninterrupted) {
  Granules("20240311", WorstDay(3));
  for (int saves : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16, 19, 23, 27, 32, 38, 45, 53, 62, 72, 83, 95}) {
    ExitAfterSave(saves);
  }
  for (int passed : {54000, 64800, 75600, 85800}) KillOnceMarksPass(passed);
  const std::vector<std::string> items = ExpectAsIfUninterrupted(), expected = WorstDayOfThreeItems();
  std::vector<std::string> unexpected, missing;
  std::set_difference(items.begin(), items.end(), expected.begin(), expected.end(), std::back_inserter(unexpected));
  std::set_difference(expected.begin(), expected.end(), items.begin(), items.end(), std::back_inserter(missing));
  EXPECT_EQ(unexpected, std::vector<std::string>());
  EXPECT_EQ(missing, std::vector<std::string>());
}

}  // namespace
