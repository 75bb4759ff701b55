#include "common/granule.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "common/settings.h"
#include "common/trace.h"
#include "tests/common/test_folder.h"

namespace {

using testing_support::ptrOf;

// An active slot of application `app` in window `window`.
SlotPtr activity(int start, int end, const char* app, const char* window) {
  SlotPtr slot = ptrOf({{"AppName", app}, {"AppType", "2"}, {"HWND", window}, {"KeyEntry", "x"}, {"WindowText", window}});
  slot->setNumber("StartTime", start);
  slot->setNumber("EndTime", end);
  return slot;
}

// A record's value of the key, empty when it lacks the key.
std::string field(const SlotMap& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() ? std::string() : it->second;
}

std::vector<SlotMap> records(const std::string& text) {
  std::vector<SlotMap> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(Slot(line));
  return result;
}

class GranuleTest : public ::testing::Test {
 protected:
  GranuleTest() {
    Slot::setKeyFile(std::nullopt);
    granularizerSettings = GranularizerSettings();
    forgetPreviousGranules();
  }
  ~GranuleTest() override { granularizerSettings = GranularizerSettings(); }

  std::string run(SlotList& list, bool holdBack) {
    std::ostringstream out;
    granularize(list, 300, holdBack, out);
    return out.str();
  }
};

// The worked example: P in two windows and Q; level 2 wins, with details.
TEST_F(GranuleTest, WorkedExampleOfTwoGranules) {
  SlotList list{activity(32400, 32580, "P", "T1"), activity(32580, 32640, "P", "T2"),
                activity(32640, 32700, "Q", "Q1"), activity(32700, 32850, "P", "T1"),
                activity(32850, 32970, "P", "T2"), activity(32970, 33000, "Q", "Q1")};
  EXPECT_EQ(run(list, false),
            "<slot><StartTime>32400</StartTime><EndTime>32700</EndTime><AppName>P</AppName><AppType>2</AppType>"
            "<Duration>240</Duration><KeyEntry>x</KeyEntry><Specificity>2</Specificity></slot>\n"
            "<slot><StartTime>32400</StartTime><EndTime>32700</EndTime><Detail>1</Detail><AppName>P</AppName>"
            "<AppType>2</AppType><Duration>180</Duration><HWND>T1</HWND><KeyEntry>x</KeyEntry>"
            "<WindowText>T1</WindowText></slot>\n"
            "<slot><StartTime>32400</StartTime><EndTime>32700</EndTime><Detail>1</Detail><AppName>P</AppName>"
            "<AppType>2</AppType><Duration>60</Duration><HWND>T2</HWND><KeyEntry>x</KeyEntry>"
            "<WindowText>T2</WindowText></slot>\n"
            "<slot><StartTime>32400</StartTime><EndTime>33000</EndTime><Continuation>1</Continuation>"
            "<AppName>P</AppName><AppType>2</AppType><Duration>510</Duration><KeyEntry>x</KeyEntry>"
            "<Specificity>2</Specificity></slot>\n"
            "<slot><StartTime>32700</StartTime><EndTime>33000</EndTime><Detail>1</Detail><AppName>P</AppName>"
            "<AppType>2</AppType><Duration>150</Duration><HWND>T1</HWND><KeyEntry>x</KeyEntry>"
            "<WindowText>T1</WindowText></slot>\n"
            "<slot><StartTime>32700</StartTime><EndTime>33000</EndTime><Detail>1</Detail><AppName>P</AppName>"
            "<AppType>2</AppType><Duration>120</Duration><HWND>T2</HWND><KeyEntry>x</KeyEntry>"
            "<WindowText>T2</WindowText></slot>\n");
  EXPECT_TRUE(list.empty());
}

TEST_F(GranuleTest, HoldBackKeepsTheGranuleThatMayStillGrow) {
  SlotList list{activity(0, 100, "P", "T"), activity(100, 400, "P", "T")};
  std::vector<SlotMap> written = records(run(list, true));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0]["Duration"], "300");
  EXPECT_EQ(written[0]["Specificity"], "3");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ((*list.front())["StartTime"], "300");  // moved up to the granule in progress

  written = records(run(list, false));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], (SlotMap{{"StartTime", "0"}, {"EndTime", "600"}, {"Continuation", "1"}, {"AppName", "P"},
                                 {"AppType", "2"}, {"Duration", "400"}, {"HWND", "T"}, {"KeyEntry", "x"},
                                 {"Specificity", "3"}, {"WindowText", "T"}}));
  EXPECT_TRUE(list.empty());
}

TEST_F(GranuleTest, SlotSpanningGranulesCountsInEachAndEmptyGranulesBreakChains) {
  SlotList list{activity(200, 700, "P", "T"), activity(1300, 1400, "P", "T")};
  std::vector<SlotMap> written = records(run(list, false));
  ASSERT_EQ(written.size(), 4u);
  std::vector<std::string> summary;
  for (const SlotMap& r : written) summary.push_back(field(r, "StartTime") + "-" + field(r, "EndTime") + ":" + field(r, "Duration") + (r.count("Continuation") ? "c" : ""));
  EXPECT_EQ(summary, (std::vector<std::string>{"0-300:100", "0-600:400c", "0-900:500c", "1200-1500:100"}));
}

TEST_F(GranuleTest, TimeGoingBackWritesTheGranuleInProgressAndKeepsTheRest) {
  SlotList list{activity(600, 700, "P", "T"), activity(100, 200, "Q", "T")};
  std::vector<SlotMap> written = records(run(list, false));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0]["StartTime"], "600");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ((*list.front())["AppName"], "Q");
}

// Set back by more than a granule, the clock repeats granules already
// written: after a while without activity, the granule sampled again may be
// the one written last, and is written twice. A line of no length goes
// before the second one, which a reader could not tell from the first by
// its times; a granule of another period after a step back needs none.
TEST_F(GranuleTest, AGranuleWrittenAgainFollowsALineOfNoLength) {
  SlotPtr away = activity(300, 700, "P", "T");
  away->erase("KeyEntry");
  SlotList list{activity(0, 300, "P", "T"), away, activity(250, 400, "Q", "U")};
  std::string text;
  for (bool holdBack : {true, true, false}) text += run(list, holdBack);
  std::vector<std::string> summary;
  for (const SlotMap& r : records(text)) summary.push_back(field(r, "StartTime") + "-" + field(r, "EndTime") + field(r, "AppName"));
  EXPECT_EQ(summary, (std::vector<std::string>{"0-300P", "0-0", "0-300Q", "0-600Q"}));
  EXPECT_TRUE(list.empty());
}

// Set back by less than a granule into the granule in progress, the
// clock's seconds fold into it: the granule is written once, with no line of
// no length, and a later step back by more than a granule still writes the
// granule it reaches.
TEST_F(GranuleTest, ASetBackWithinTheGranuleInProgressWritesItOnce) {
  SlotList list{activity(600, 700, "P", "T"), activity(700, 850, "Q", "U"), activity(650, 900, "P", "T"),
                activity(100, 200, "P", "T")};
  std::string text;
  for (bool holdBack : {true, true, false}) text += run(list, holdBack);
  std::vector<std::string> summary;
  for (const SlotMap& r : records(text)) summary.push_back(field(r, "StartTime") + "-" + field(r, "EndTime") + field(r, "AppName"));
  EXPECT_EQ(summary, (std::vector<std::string>{"600-900P", "0-300P"}));
  EXPECT_TRUE(list.empty());
}

// What the user did, as the slots of a clock set back tell it, against the
// granules written: (application, start, end) in the order sampled, and
// the seconds the clock went back in all.
struct Lived {
  const char* app;
  int start;
  int end;
};
struct SetBackCase {
  const char* name;
  std::vector<Lived> slots;
  int wentBack;
  // As the next day's slot file tells it; none without that file.
  std::optional<int64_t> depthPastMidnight = std::nullopt;
};

// The granules a granule file books, [EndTime - G, EndTime) for each record
// that is not a detail, with its application.
std::vector<std::pair<std::string, int>> bookedGranules(const std::string& text, int G) {
  std::vector<std::pair<std::string, int>> booked;
  for (const SlotMap& r : records(text)) {
    if (r.count("Detail") != 0 || field(r, "StartTime") == field(r, "EndTime")) continue;
    booked.emplace_back(field(r, "AppName"), std::stoi(field(r, "EndTime")) - G);
  }
  return booked;
}

// A clock corrected by seconds or a minute books no second twice: its
// seconds fold into the granule they fall in, or into the one in progress
// where the granule they fall in was written. Set back by whole granules
// (summer time's hour), the granules lived again are booked again, never
// more than the clock went back. Each application keeps its seconds to
// within a granule, and no line lacks an application.
TEST_F(GranuleTest, AClockSetBackBooksNoElapsedSecondTwice) {
  const int G = 300;
  const std::vector<SetBackCase> cases = {
      {"ten seconds within a granule", {{"N", 32700, 32790}, {"N", 32780, 33000}, {"E", 33000, 33300}}, 10},
      {"a minute at 09:09", {{"N", 32400, 32940}, {"N", 32880, 33600}, {"E", 33600, 34200}}, 60},
      {"half a minute at 09:12", {{"N", 32400, 33120}, {"N", 33090, 33600}, {"E", 33600, 33900}}, 30},
      {"half a minute onto a granule's end", {{"W", 32410, 32700}, {"N", 32670, 33000}}, 30},
      {"half a minute just past a granule's end", {{"W", 32400, 32710}, {"N", 32680, 33000}}, 30},
      {"four minutes back over a granule's end", {{"W", 32400, 33060}, {"N", 32820, 33300}}, 240},
      {"a granule's end set back again", {{"W", 32400, 32700}, {"N", 32690, 32710}, {"N", 32700, 33000}}, 10},
      {"a whole granule onto its end", {{"W", 32400, 33000}, {"N", 32700, 33300}}, 300},
      {"ten minutes onto granule ends", {{"W", 32400, 33000}, {"N", 32400, 33300}}, 600},
      {"half a minute before midnight", {{"W", 85800, 86400}, {"N", 86370, 86400}}, 30, 0},
      {"a minute before midnight", {{"W", 85800, 86340}, {"N", 86280, 86399}}, 60},
      {"across midnight, back into the day left", {{"W", 85800, 86399}, {"N", 86040, 86399}}, 660},
      {"summer time's hour", {{"W", 7200, 10800}, {"N", 7200, 8400}, {"E", 8400, 9000}}, 3600},
  };
  for (const SetBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    forgetPreviousGranules();
    SlotList list;
    for (const Lived& l : c.slots) list.push_back(activity(l.start, l.end, l.app, l.app));
    std::ostringstream out;
    for (size_t left = list.size() + 1; !list.empty() && list.size() < left;) {
      left = list.size();
      granularize(list, G, false, out, nullptr, [&c] { return c.depthPastMidnight; });
    }
    for (const SlotMap& r : records(out.str())) EXPECT_NE(field(r, "AppName"), "") << field(r, "StartTime");

    std::map<int, int> lived, booked;  // per second of the clock, how often
    std::map<std::string, int> livedBy, bookedBy;
    int elapsed = 0;
    for (const Lived& l : c.slots) {
      for (int t = l.start; t < l.end; ++t) ++lived[t];
      livedBy[l.app] += l.end - l.start;
      elapsed += l.end - l.start;
    }
    const auto granules = bookedGranules(out.str(), G);
    for (const auto& [app, start] : granules) {
      for (int t = start; t < start + G; ++t) ++booked[t];
      bookedBy[app] += G;
    }
    int bookedAgain = 0;
    for (const auto& [second, times] : booked) bookedAgain += times - 1;
    EXPECT_LE(bookedAgain, c.wentBack);
    EXPECT_LE(static_cast<int>(granules.size()) * G, elapsed + G);
    for (const auto& [app, seconds] : livedBy) EXPECT_NEAR(bookedBy[app], seconds, G) << app;
  }
}

// The applications booked for each granule, by its start, in file order.
std::map<int, std::vector<std::string>> bookedBy(const std::string& text, int G) {
  std::map<int, std::vector<std::string>> booked;
  for (const auto& [app, start] : bookedGranules(text, G)) booked[start].push_back(app);
  return booked;
}

// Folds the slots as the tracker does, its progress carried from call to
// call: passes that keep the granule in progress back while the file grows
// slot by slot, then the passes at its end.
std::string foldAsTheTrackerDoes(const std::vector<Lived>& lived, int G, bool slotBySlot) {
  forgetPreviousGranules();
  SlotList file, read;
  for (const Lived& l : lived) file.push_back(activity(l.start, l.end, l.app, l.app));
  FoldProgress progress;
  std::ostringstream out;
  if (!slotBySlot) read.swap(file);
  while (!file.empty()) {
    read.splice(read.end(), file, file.begin());
    granularize(read, G, true, out, &progress);
  }
  for (size_t left = read.size() + 1; !read.empty() && read.size() < left;) {
    left = read.size();
    granularize(read, G, false, out, &progress);
  }
  return out.str();
}

struct GranuleBackCase {
  const char* name;
  int G;
  std::vector<Lived> slots;
  // The applications booked for each granule, by its start, in file order:
  // a granule the clock passed again is real time again; the one it left
  // books no application twice.
  std::map<int, std::vector<std::string>> booked;
};

// The case's slots folded as the tracker does, slot by slot and in one
// pass, the same, with the applications booked that the case expects.
std::string expectBooked(const GranuleBackCase& c) {
  const std::string once = foldAsTheTrackerDoes(c.slots, c.G, false);
  EXPECT_EQ(bookedBy(once, c.G), c.booked) << once;
  EXPECT_EQ(foldAsTheTrackerDoes(c.slots, c.G, true), once);
  return once;
}

// Set back by a granule or more within the day, the clock leaves the
// granule in progress before its end. Set back by a whole one, it comes to
// that granule again within a granule's time: the granule is held, and
// written once with the seconds of both passes. Set back further, the
// granule is written at the step, before what the clock passes again, as
// the file is read in order; when the clock comes to it again, an
// application written for it then is not booked for it again, and one
// that the granule's selection passes over there does not take its place.
// The granules before it that the clock passes again are booked again;
// set back by a whole granule, the clock lands in the granule just before
// it, and an application written for that one is not booked for it again
// either. So no application is in two items over the granule the clock
// left, nor over the one a whole granule's set-back lands in, every
// one keeps its seconds to within a granule, and the running tracker's
// passes write what one pass over the day writes. Set back by exactly a
// granule onto a granule's end, the clock left no granule in progress,
// and its seconds fold as a correction's do.
TEST_F(GranuleTest, AClockSetBackByAGranuleOrMoreBooksNoApplicationTwiceInTheGranuleItLeft) {
  const std::vector<GranuleBackCase> cases = {
      {"a whole granule from within one, then another application",
       600,
       {{"N", 38400, 39300}, {"E", 38700, 39300}, {"W", 39300, 39600}},
       {{38400, {"N", "E"}}, {39000, {"N"}}}},
      {"a granule and 19 seconds from within one",
       360,
       {{"N", 34800, 35700}, {"W", 35700, 35975}, {"W", 35596, 35979}, {"N", 35979, 36000}},
       {{34560, {"N"}}, {34920, {"N"}}, {35280, {"N", "W"}}, {35640, {"W"}}}},
      {"a whole granule from its middle, the same application after it",
       300,
       {{"W", 32400, 32850}, {"W", 32550, 33000}, {"N", 33000, 33300}},
       {{32400, {"W"}}, {32700, {"W"}}, {33000, {"N"}}}},
      {"a whole granule from within one, the same application on, then another",
       300,
       {{"N", 32400, 33120}, {"N", 32820, 33300}, {"E", 33300, 33900}},
       {{32400, {"N"}}, {32700, {"N"}}, {33000, {"N"}}, {33300, {"E"}}, {33600, {"E"}}}},
      {"a whole granule from within one, another application on",
       300,
       {{"N", 32400, 33120}, {"W", 32820, 33300}},
       {{32400, {"N"}}, {32700, {"N", "W"}}, {33000, {"W"}}}},
      {"two granules and a half",
       300,
       {{"W", 32400, 33150}, {"N", 32400, 33300}},
       {{32400, {"W", "N"}}, {32700, {"W", "N"}}, {33000, {"W", "N"}}}},
      {"a whole granule onto its end, which folds as a correction",
       300,
       {{"W", 32400, 33000}, {"N", 32700, 33300}},
       {{32400, {"W"}}, {32700, {"W"}}, {33000, {"N"}}}},
      {"twice, back into the granule left the first time",
       300,
       {{"W", 32400, 32850}, {"N", 32500, 32800}, {"E", 32450, 33000}},
       {{32400, {"W", "N", "E"}}, {32700, {"W", "N", "E"}}}},
      {"never back to the granule left",
       600,
       {{"E", 36000, 36900}, {"N", 36100, 36200}},
       {{36000, {"E", "N"}}, {36600, {"E"}}}},
  };
  for (const GranuleBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string once = expectBooked(c);
    std::map<std::string, int> livedBy, bookedFor;
    for (const Lived& l : c.slots) livedBy[l.app] += l.end - l.start;
    for (const auto& [app, start] : bookedGranules(once, c.G)) bookedFor[app] += c.G;
    for (const auto& [app, seconds] : livedBy) EXPECT_NEAR(bookedFor[app], seconds, c.G) << app << "\n" << once;
  }
}

// Summer time ends at 11:00 (39600), the clock going on at 10:00 (36000).
// Corrected by seconds afterwards, from just after the end to just before
// it, the clock lives the last seconds of summer time again and passes the
// end once more: those seconds fold as a correction's do, and neither the
// end's granule nor the first after it is written twice. Set forward again
// past the end instead, or without a correction, the fold is as it was:
// summer time's repeated hour is real time.
TEST_F(GranuleTest, ACorrectionAcrossTheEndOfSummerTimeWritesNoGranuleTwice) {
  const std::vector<GranuleBackCase> cases = {
      {"summer time's end",
       300,
       {{"W", 39300, 39600}, {"N", 36000, 36600}},
       {{39300, {"W"}}, {36000, {"N"}}, {36300, {"N"}}}},
      {"half a minute back across it",
       300,
       {{"W", 39300, 39600}, {"W", 36000, 36010}, {"N", 39580, 39600}, {"N", 36000, 36600}},
       {{39300, {"W"}}, {36000, {"N"}}, {36300, {"N"}}}},
      {"half a minute back across it, 7-minute granules",
       420,
       {{"W", 39300, 39600}, {"W", 36000, 36010}, {"N", 39580, 39600}, {"N", 36000, 36600}},
       {{39060, {"W"}}, {39480, {"W"}}, {35700, {"N"}}, {36120, {"N"}}, {36540, {"N"}}}},
      {"a minute back across it, the tracker passing the end in slots of seconds",
       300,
       {{"W", 39300, 39600}, {"W", 36000, 36030}, {"N", 39570, 39571}, {"N", 39571, 39600}, {"N", 36000, 36300}},
       {{39300, {"W"}}, {36000, {"N"}}}},
      {"the hour back at the end, then forward to just before it and on past it",
       300,
       {{"W", 39300, 39600}, {"W", 36000, 36010}, {"N", 39580, 39600}, {"N", 39600, 39900}},
       {{39300, {"W"}}, {36000, {"W"}}, {39600, {"N"}}}},
  };
  for (const GranuleBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const SlotMap& r : records(expectBooked(c))) EXPECT_NE(field(r, "AppName"), "") << field(r, "StartTime");
  }
}

// The tracker reads the slot file as it grows and folds at each pass,
// keeping back the granule in progress: whatever slot a pass begins with,
// the clock corrected before it, the granules are those that one pass
// over the whole file writes, as the day rewritten at a start and the
// console granularizer write them.
TEST_F(GranuleTest, PassesOverAGrowingFileWriteWhatOnePassWrites) {
  const std::vector<std::vector<Lived>> days = {
      {{"W", 32410, 32700}, {"N", 32670, 33000}, {"E", 33000, 33100}},
      {{"W", 32400, 32700}, {"N", 32690, 32710}, {"N", 32710, 33000}},
      {{"W", 32400, 33000}, {"N", 32700, 32800}, {"N", 32800, 33300}},
      {{"W", 32400, 33000}, {"N", 32400, 33300}, {"E", 33300, 33400}},
      {{"W", 7200, 10800}, {"N", 7200, 8400}, {"E", 8400, 9000}},
  };
  for (const std::vector<Lived>& day : days) {
    SCOPED_TRACE(day[1].start);
    auto slotsOf = [&day] {
      SlotList slots;
      for (const Lived& l : day) slots.push_back(activity(l.start, l.end, l.app, l.app));
      return slots;
    };
    forgetPreviousGranules();
    SlotList whole = slotsOf();
    std::ostringstream once;
    for (size_t left = whole.size() + 1; !whole.empty() && whole.size() < left;) {
      left = whole.size();
      granularize(whole, 300, false, once);
    }

    forgetPreviousGranules();
    SlotList file = slotsOf(), read;
    FoldProgress progress;
    std::ostringstream passes;
    while (!file.empty()) {
      read.splice(read.end(), file, file.begin());
      granularize(read, 300, true, passes, &progress);
    }
    for (size_t left = read.size() + 1; !read.empty() && read.size() < left;) {
      left = read.size();
      granularize(read, 300, false, passes, &progress);
    }
    EXPECT_EQ(passes.str(), once.str());
  }
}

TEST_F(GranuleTest, BadSlotsAreSkipped) {
  SlotPtr noEnd = activity(100, 200, "Q", "T");
  noEnd->erase("EndTime");
  SlotPtr noStart = activity(200, 250, "Q", "T");
  noStart->erase("StartTime");
  SlotPtr absurd = activity(250, 260, "Q", "T");
  (*absurd)["EndTime"] = "99999999999999999999";
  SlotList list{noStart, activity(0, 100, "P", "T"), noEnd, absurd, activity(260, 300, "P", "T")};
  std::vector<SlotMap> written = records(run(list, false));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0]["AppName"], "P");
  EXPECT_EQ(written[0]["Duration"], "140");
  EXPECT_TRUE(list.empty());

  SlotList timeless{noStart};
  EXPECT_EQ(run(timeless, false), "");
  EXPECT_TRUE(timeless.empty());
}

TEST_F(GranuleTest, CrashKeyStopsBeforeItsSlot) {
  granularizerSettings.crashKey = "Boom";
  SlotPtr crash = activity(310, 320, "P", "T");
  (*crash)["Boom"] = "";
  SlotList list{activity(0, 300, "P", "T"), crash};
  std::ostringstream out;
  EXPECT_THROW(granularize(list, 300, false, out), std::runtime_error);
  EXPECT_EQ(records(out.str()).size(), 1u);  // the granule completed before it
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(GranuleTest, OutputSelection) {
  struct Case {
    const char* name;
    std::function<void(GranularizerSettings&)> set;
    std::vector<SlotPtr> slots;
    std::vector<std::string> expected;  // AppName/HWND:Duration:Specificity, "+d" for details
  };
  auto idle = [](int start, int end) {
    SlotPtr slot = ptrOf({{"AppName", "I"}, {"Idle", "Y"}});
    slot->setNumber("StartTime", start);
    slot->setNumber("EndTime", end);
    return slot;
  };
  const std::vector<SlotPtr> example = {activity(0, 180, "P", "T1"), activity(180, 240, "P", "T2"),
                                        activity(240, 300, "Q", "Q1")};
  const Case cases[] = {
      {"one slot fills the granule", nullptr, {activity(0, 300, "P", "T")}, {"P/T:300:3"}},
      {"teeny below 3 seconds", [](GranularizerSettings& s) { s.maxSlotsPerGranule = 2; },
       {activity(0, 2, "Q", "A"), activity(2, 300, "P", "T")}, {"P/T:298:3"}},
      {"3 seconds are not teeny", [](GranularizerSettings& s) { s.maxSlotsPerGranule = 2; },
       {activity(0, 3, "Q", "A"), activity(3, 300, "P", "T")}, {"P/T:297:3", "Q/A:3:3"}},
      {"coverage threshold", [](GranularizerSettings& s) { s.granuleCoveredThresholdPercent = 50; },
       {activity(0, 200, "P", "T1"), activity(200, 260, "P", "T2"), activity(260, 300, "P", "T3")},
       {"P/:300:2", "P/T1:200:+d"}},
      {"all details within the threshold", nullptr,
       {activity(0, 200, "P", "T1"), activity(200, 260, "P", "T2"), activity(260, 300, "P", "T3")},
       {"P/:300:2", "P/T1:200:+d", "P/T2:60:+d", "P/T3:40:+d"}},
      {"no primaries", [](GranularizerSettings& s) { s.maxSlotsPerGranule = 0; }, {activity(0, 300, "P", "T")}, {}},
      {"ties go to the higher level", [](GranularizerSettings& s) { s.specificityScaleFactor = {1, 1, 1, 1}; },
       example, {"P/:240:2", "P/T1:180:+d", "P/T2:60:+d"}},
      {"level 1 chosen shows no details past secondSlotsLevel",
       [](GranularizerSettings& s) {
         s.specificityScaleFactor = {1, 2, 1, 1};
         s.secondSlotsLevel = 0;
       },
       example, {"P/:240:1"}},
      {"idle time is ignored", nullptr, {idle(0, 300)}, {}},
      {"idle time counts when kept", [](GranularizerSettings& s) { s.dropIdle = false; }, {idle(0, 300)},
       {"I/:300:3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    granularizerSettings = GranularizerSettings();
    forgetPreviousGranules();
    if (c.set) c.set(granularizerSettings);
    SlotList list;
    for (const SlotPtr& slot : c.slots) list.push_back(boost::make_shared<Slot>(*slot));
    std::vector<std::string> seen;
    for (const SlotMap& r : records(run(list, false))) {
      seen.push_back(field(r, "AppName") + "/" + field(r, "HWND") + ":" + field(r, "Duration") + ":" +
                     (r.count("Detail") ? "+d" : field(r, "Specificity")));
    }
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(GranuleTest, EachOfSeveralPrimariesMayContinueOnItsOwn) {
  granularizerSettings.maxSlotsPerGranule = 2;
  SlotList list{activity(0, 200, "P", "T"), activity(200, 300, "Q", "U"), activity(300, 500, "P", "T"),
                activity(500, 600, "R", "V")};
  std::vector<std::string> seen;
  for (const SlotMap& r : records(run(list, false))) {
    seen.push_back(field(r, "AppName") + ":" + field(r, "StartTime") + ":" + field(r, "Duration") + (r.count("Continuation") ? "c" : ""));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"P:0:200", "Q:0:100", "P:0:400c", "R:300:100"}));
}

// A key table whose level 0 drops StartTime makes the second granule's
// continuation a record without it (StartTime below its level, "Specificity"
// without a row: both dropped). The third granule's continuation test then
// cannot weigh "Rate" by that record's length: the record is passed over,
// so the third granule starts no chain and the run goes on.
TEST_F(GranuleTest, PreviousPrimaryWithoutItsTimesIsPassedOver) {
  testing_support::writeFile("no_start_keys.txt",
                             "|Key:StartTime|Combo:ignore_keepfirst|SpecificityLevel:1|\n"
                             "|Key:EndTime|Combo:ignore_keeplast|\n"
                             "|Key:Duration|Combo:number_add|\n"
                             "|Key:AppName|\n"
                             "|Key:Rate|Combo:number_average|\n"
                             "|Key:KeyEntry|Combo:ignore_keeplast|ActivityIndicator:y|\n");
  Slot::setKeyFile(std::string("no_start_keys.txt"));
  granularizerSettings.specificityLevel = 0;
  auto rated = [](int start, int end, const char* rate) {
    SlotPtr slot = ptrOf({{"AppName", "P"}, {"KeyEntry", "x"}, {"Rate", rate}});
    slot->setNumber("StartTime", start);
    slot->setNumber("EndTime", end);
    return slot;
  };
  SlotList list{rated(0, 300, "10"), rated(300, 600, "20"), rated(600, 800, "30")};
  std::string written;
  EXPECT_NO_THROW(written = run(list, false));
  Slot::setKeyFile(std::nullopt);
  EXPECT_EQ(written,
            "<slot><StartTime>0</StartTime><EndTime>300</EndTime><AppName>P</AppName><Duration>300</Duration>"
            "<KeyEntry>x</KeyEntry><Rate>10</Rate><Specificity>0</Specificity></slot>\n"
            // (10 x 300 + 20 x 300) / 600 = 15
            "<slot><EndTime>600</EndTime><Continuation>1</Continuation><AppName>P</AppName><Duration>600</Duration>"
            "<KeyEntry>x</KeyEntry><Rate>15</Rate></slot>\n"
            "<slot><StartTime>600</StartTime><EndTime>900</EndTime><AppName>P</AppName><Duration>200</Duration>"
            "<KeyEntry>x</KeyEntry><Rate>30</Rate><Specificity>0</Specificity></slot>\n");
  EXPECT_TRUE(list.empty());
}

// Folding only joins slots: at every level the seconds of the active slots
// of a granule add up to the seconds they cover.
TEST_F(GranuleTest, FoldingPreservesActiveSeconds) {
  std::mt19937 random(17);
  const char* apps[] = {"P", "Q", "R"};
  const char* windows[] = {"A", "B", "C", "D"};
  const KeyInfoPtr table = Slot::keyInfo();
  for (int round = 0; round < 50; ++round) {
    LevelLists levels;
    int64_t covered = 0;
    for (int64_t time = 0; time < 300;) {
      int64_t length = 1 + random() % 40;
      if (time + length > 300) length = 300 - time;
      SlotPtr slot = activity(static_cast<int>(time), static_cast<int>(time + length), apps[random() % 3],
                              windows[random() % 4]);
      if (random() % 3 == 0) (*slot)["MouseMsgs"] = std::to_string(random() % 5);
      slot->clip(0, 300);
      const SlotRows rows(*table, *slot);
      for (int level = 0; level <= 3; ++level) foldInSlot(levels[level], slot, level, rows);
      covered += length;
      time += length;
    }
    for (int level = 0; level <= 3; ++level) {
      int64_t total = 0;
      for (const SlotPtr& slot : levels[level]) total += slot->getDuration();
      ASSERT_EQ(total, covered) << "round " << round << " level " << level;
    }
    ASSERT_LE(levels[0].size(), 3u);
  }
}

// The untraced fold takes shortcuts; what it writes must be what the fully
// traced one writes.
TEST_F(GranuleTest, TracingDoesNotChangeTheGranules) {
  std::mt19937 random(3);
  const char* apps[] = {"P", "Q"};
  const char* windows[] = {"A", "B", "C"};
  SlotList first, second;
  for (int time = 0; time < 900;) {
    int length = 1 + static_cast<int>(random() % 30);
    SlotPtr slot = activity(time, time + length, apps[random() % 2], windows[random() % 3]);
    if (random() % 4 == 0) (*slot)["Idle"] = "Y";
    first.push_back(slot);
    second.push_back(boost::make_shared<Slot>(*slot));
    time += length;
  }
  const int level = TraceOverall::instance().getLevel();
  const std::string quiet = run(first, false);
  forgetPreviousGranules();
  TraceOverall::instance().setLevel(-1);
  const std::string traced = run(second, false);
  TraceOverall::instance().setLevel(level);
  EXPECT_EQ(quiet, traced);
  EXPECT_GT(records(quiet).size(), 3u);
}

// A list that grows while its granules are written, taken in steps, must
// give what one run over the whole list gives: across steps, granules in
// progress, slots that span granules, gaps and steps back in time.
TEST_F(GranuleTest, GranulatorTakenInStepsWritesWhatOneRunWrites) {
  std::mt19937 random(5);
  const char* apps[] = {"P", "Q"};
  const char* windows[] = {"A", "B", "C"};
  std::vector<SlotPtr> day;
  for (int time = 0, i = 0; i < 400; ++i) {
    int length = random() % 20 == 0 ? 700 : 1 + static_cast<int>(random() % 40);
    if (random() % 40 == 0) time -= 500;                // the clock stepped back
    if (random() % 60 == 0) time += 3 * 3600;           // hours away
    if (random() % 50 == 0) day.push_back(ptrOf({{"AppName", "no times"}}));
    day.push_back(activity(time, time + length, apps[random() % 2], windows[random() % 3]));
    time += length;
  }
  auto copyOf = [&day] {
    SlotList copy;
    for (const SlotPtr& slot : day) copy.push_back(boost::make_shared<Slot>(*slot));
    return copy;
  };
  SlotList whole = copyOf();
  std::ostringstream once;
  for (size_t left = whole.size() + 1; !whole.empty() && whole.size() < left;) {
    left = whole.size();
    granularize(whole, 300, false, once);
  }

  for (size_t step : {1, 7, 150}) {
    SCOPED_TRACE(step);
    forgetPreviousGranules();
    SlotList source = copyOf(), list;
    std::ostringstream steps;
    std::optional<Granulator> granulator(std::in_place, list, 300, false, steps);
    while (!source.empty()) {
      for (size_t n = 0; n < step && !source.empty(); ++n) list.splice(list.end(), source, source.begin());
      while (!granulator->advance()) granulator.emplace(list, 300, false, steps);
    }
    granulator->finish();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(steps.str(), once.str());
  }
  EXPECT_GT(records(once.str()).size(), 20u);
}

// A reader of the growing granule file finds every granule a call completed
// once the call returns, whole, before the granulator is done.
TEST_F(GranuleTest, EachCallLeavesTheGranulesItCompletedInTheFile) {
  const std::string path = (testing_support::testFolder() / "growing_granules.out").string();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  SlotList list{activity(0, 300, "P", "T"), activity(300, 400, "Q", "U")};
  Granulator granulator(list, 300, false, file);
  ASSERT_TRUE(granulator.advance());
  EXPECT_EQ(records(testing_support::readFile(path)).size(), 1u);
  list.push_back(activity(400, 700, "Q", "U"));
  ASSERT_TRUE(granulator.advance());
  EXPECT_EQ(records(testing_support::readFile(path)).size(), 2u);
  granulator.finish();
  EXPECT_EQ(records(testing_support::readFile(path)).size(), 3u);
}

// Slots that combine hold the same signature, whatever else they hold; a key
// with an empty value counts as missing.
TEST_F(GranuleTest, SlotsThatCombineHoldTheSameSignature) {
  struct Case {
    SlotPtr a, b;
    int level;
  };
  const Case cases[] = {
      {activity(0, 10, "P", "A"), activity(10, 20, "P", "A"), 3},
      {activity(0, 10, "P", "A"), activity(10, 20, "P", "B"), 0},
      {ptrOf({{"StartTime", "0"}, {"EndTime", "5"}, {"AppName", "P"}, {"WindowText", ""}}),
       ptrOf({{"StartTime", "5"}, {"EndTime", "9"}, {"AppName", "P"}, {"URL", "x"}}), 3},
  };
  const KeyInfoPtr table = Slot::keyInfo();
  for (const Case& c : cases) {
    ASSERT_TRUE(Slot::combineSlots(c.a, c.b, boost::make_shared<Slot>(), true, c.level));
    EXPECT_EQ(identicalKeysSignatures(*c.a, SlotRows(*table, *c.a))[c.level],
              identicalKeysSignatures(*c.b, SlotRows(*table, *c.b))[c.level]);
  }
  const SlotPtr slotA = activity(0, 1, "P", "A"), slotB = activity(0, 1, "P", "B");
  const auto a = identicalKeysSignatures(*slotA, SlotRows(*table, *slotA));
  const auto b = identicalKeysSignatures(*slotB, SlotRows(*table, *slotB));
  EXPECT_EQ(a[0], b[0]);
  EXPECT_NE(a[3], b[3]);
}

// Levels that combine alike share their folding; a table in which level 1
// differs (through a key no slot holds) must give the same granules.
TEST_F(GranuleTest, SharedFoldingOfAlikeLevelsChangesNothing) {
  const char* comboWords[] = {"identical_match", "ignore_keepfirst", "ignore_keeplast", "number_add",
                              "number_average", "string_append", "drop"};
  std::ostringstream keys;
  const KeyInfo builtIn;
  for (const auto& [key, row] : builtIn.rows()) {
    keys << "|Key:" << key << "|Combo:" << comboWords[row.combo] << "|SpecificityLevel:" << row.specificityLevel
         << "|ActivityIndicator:" << (row.activityIndicator ? "y" : "n") << "|InternalOnly:" << (row.internalOnly ? "y" : "n")
         << "|\n";
  }
  keys << "|Key:NoSlotHasThis|SpecificityLevel:1|\n";
  testing_support::writeFile("level_one_keys.txt", keys.str());

  std::mt19937 random(11);
  const char* apps[] = {"P", "Q", "R"};
  const char* windows[] = {"A", "B"};
  SlotList first, second;
  for (int time = 0; time < 3000;) {
    int length = 1 + static_cast<int>(random() % 60);
    SlotPtr slot = activity(time, time + length, apps[random() % 3], windows[random() % 2]);
    if (random() % 5 == 0) slot->erase("KeyEntry");
    first.push_back(slot);
    second.push_back(boost::make_shared<Slot>(*slot));
    time += length;
  }
  granularizerSettings.specificityScaleFactor = {1, 1.3, 1.2, 1};
  const std::string shared = run(first, false);
  forgetPreviousGranules();
  Slot::setKeyFile(std::string("level_one_keys.txt"));
  ASSERT_FALSE(Slot::keyInfo()->combinesAlike(0, 1));
  const std::string separate = run(second, false);
  EXPECT_EQ(shared, separate);
  EXPECT_NE(shared.find("<Specificity>1</Specificity>"), std::string::npos);
}

}  // namespace
