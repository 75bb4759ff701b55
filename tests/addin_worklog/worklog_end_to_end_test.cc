// The work log in the host: the add-in loaded from its registration in a
// temporary system root, granule files in its data folder and a stopped
// clock at 18:00 on 11 March 2024; sessions played by outlook-host.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/addin_shared/installed_addin_test.h"

namespace {

namespace fs = std::filesystem;

class WorkLogEndToEndTest : public InstalledAddInTest {
 protected:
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
};

TEST_F(WorkLogEndToEndTest, EnteringTheLogImportsTheDayOnce) {
  constexpr int kNine = 9 * 3600;
  Granules("20240311", Line(kNine, kNine + 300, "Plan.doc") +
                           Line(kNine + 300, kNine + 600, "Plan.doc", "<Continuation>1</Continuation>") +
                           Line(kNine + 900, kNine + 1200, "Notes.doc"));
  std::string first = EnterAndDump();
  EXPECT_EQ(Count(first, "Microsoft Word, \"Plan.doc\""), 1) << first;
  EXPECT_EQ(Count(first, "Microsoft Word, \"Notes.doc\""), 1) << first;
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33600");

  // Appended lines: the next session imports them alone.
  Granules("20240311", Line(kNine + 1200, kNine + 1500, "Notes.doc", "<Continuation>1</Continuation>"), true);
  std::string second = EnterAndDump();
  EXPECT_EQ(Count(second, "Microsoft Word, \"Notes.doc\""), 1) << second;
  EXPECT_EQ(Count(second, "Microsoft Word, \"Plan.doc\""), 1) << second;
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240311_33900");

  // The next day retires yesterday's file.
  SetDay(1);
  Granules("20240312", Line(kNine, kNine + 300, "Tuesday.doc"));
  std::string third = EnterAndDump();
  EXPECT_EQ(Count(third, "Microsoft Word, \"Tuesday.doc\""), 1) << third;
  EXPECT_FALSE(fs::exists(Data("tracker_granules20240311.out")));
  EXPECT_TRUE(fs::exists(Data("tracker_granules(done)20240311.out")));
  EXPECT_EQ(Read(Data("TallyvaneHistory.out")), "20240312_32700");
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
               page(kNine + 1200, "10", "Project wiki - Google Chrome", "https://wiki.example.com/apollo/Plan") +
               detail(kNine + 1200));
  std::string dump = EnterAndDump();
  EXPECT_EQ(Count(dump, "Mozilla Firefox, \"Budget plan\" (http://intranet.example.com/budget?id=7&view=2)"), 1)
      << dump;
  EXPECT_EQ(Count(dump, "Microsoft Internet Explorer, \"News\" (http://news.example.org/)"), 1) << dump;
  EXPECT_EQ(Count(dump, "Google Chrome, \"Project wiki\" (https://wiki.example.com/apollo/Plan)"), 1) << dump;
  EXPECT_EQ(Count(dump, "including:"), 0) << dump;
}

// The last explorer closes at a progress update of the import: the line in
// hand is finished and its mark written before the add-in goes.
TEST_F(WorkLogEndToEndTest, AStopDuringTheImportKeepsWhatWasImported) {
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += Line(28800 + 600 * i, 28800 + 600 * i + 300, "D" + std::to_string(i) + ".doc");
  Granules("20240311", lines);
  Play("start\nat ProgressBarForm 2 explorer close\nexplorer folder Tallyvane\nquit\n");
  std::string marks = Read(Data("TallyvaneHistory.out"));
  ASSERT_EQ(marks.size(), 14u) << marks;
  std::string dump = EnterAndDump();
  EXPECT_EQ(Count(dump, "Microsoft Word, \""), 40) << dump;
}

// SIGKILL at moments spread over a worst-day import, restarting each time:
// the work log and the marks end as an uninterrupted import leaves them.
TEST_F(WorkLogEndToEndTest, KilledAtAnyMomentTheImportEndsAsIfUninterrupted) {
  std::string lines;
  for (int g = 0; g < 288; ++g) {
    int start = g * 300;
    lines += Line(start, start + 300, "W" + std::to_string(g / 3) + ".doc",
                  g % 3 == 0 ? "" : "<Continuation>1</Continuation>");
    lines += "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(start + 300) +
             "</EndTime><AppType>8</AppType><WindowText>n" + std::to_string(g % 7) +
             "</WindowText><Detail>1</Detail></slot>\n";
  }
  Granules("20240311", lines);
  std::string script = root_ + "/enter.txt";
  std::ofstream(script) << "start\nexplorer folder Tallyvane\nquit\n";
  // Kill once the marks have passed each of these seconds of the day.
  for (int passed : {0, 7200, 21600, 43200, 64800}) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(OUTLOOK_HOST_PATH, OUTLOOK_HOST_PATH, "--script", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    for (;;) {
      std::string marks = Read(Data("TallyvaneHistory.out"));
      if (marks.size() == 14 && std::stoi(marks.substr(9)) > passed) break;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  std::string killed = EnterAndDump();
  std::string marks = Read(Data("TallyvaneHistory.out"));

  // The same day, uninterrupted, in a profile of its own.
  fs::remove(Data("TallyvaneHistory.out"));
  fs::rename(root_ + "/profiles", root_ + "/profiles-killed");
  std::string whole = EnterAndDump();
  EXPECT_EQ(killed, whole);
  EXPECT_EQ(marks, Read(Data("TallyvaneHistory.out")));
}

}  // namespace
