// A project put on several items, with one call into the mail program
// failing: every item ends whole, with its subject, "Project" and
// "Description" all as before or all as after the change, and an item left
// as it was is named to the user. Three activities selected in the work
// log, two meetings of the calendar (one a series) and the settings
// dialog's apply to past days; each first runs clean, to learn its calls
// and the two states of every item.
//
// A spread of the calls (a dozen, and every save) fails by default;
// TALLYVANE_EVERY_CALL=1 fails every call in turn (`make assignment-faults`).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/addin_shared/installed_addin_test.h"
#include "tests/addin_shared/product_values.h"

namespace {

constexpr const char* kNotChanged = "The project could not be set on these items.";
constexpr const char* kNothingSelected = "Nothing selected.";

struct Scenario {
  const char* name;
  std::string before_start;  // the store's items before the add-ins come
  std::string setup;         // the session up to the assignment
  std::string act;           // the assignment
  std::string folder;        // where its items are
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

std::vector<Scenario> Scenarios() {
  return {
      {"ThreeActivities", "",
       "explorer folder Tallyvane\n"
       "explorer select \"Microsoft Word, \\\"Quarterly report.doc\\\"\" "
       "\"Mozilla Firefox, \\\"Project wiki\\\" (https://wiki.example.com/apollo/Plan)\" "
       "\"Microsoft Excel, \\\"Budget 2024.xls\\\"\"\n",
       "pick \"&Project: \" Gemini\n", "Tallyvane"},
      {"TwoMeetings",
       "appointment add subject=\"Design review\" start=\"2024-03-11 14:00\" end=\"2024-03-11 15:00\"\n"
       "appointment add subject=\"Weekly sync\" start=\"2024-03-04 16:00\" end=\"2024-03-04 16:30\" "
       "recurs=weekly days=Monday\n",
       "explorer folder Calendar\nexplorer select \"Design review\" \"Weekly sync\"\n", "pick \"&Project: \" Gemini\n",
       "Calendar"},
      {"ApplyToPastDays", "",
       "explorer folder Tallyvane\n"
       "click \"Se&ttings...\"\n"
       "dialog pick ProjectComboBox Gemini\n"
       "dialog type SubjectText \"quarterly, wiki\"\n"
       "dialog tick ApplyPastCheck\n",
       "dialog click SaveandCloseButton\n", "Tallyvane"},
  };
}

// One row of a `dump`, its columns cut where the header's names start; the
// empty ones left out.
using Row = std::map<std::string, std::string>;

// The rows of the last `dump` in `output`, keyed by their start.
std::map<std::string, Row> Rows(const std::string& output) {
  const std::string text = "\n" + output;
  size_t at = text.rfind("\nsubject ");
  std::map<std::string, Row> rows;
  if (at == std::string::npos) return rows;
  std::istringstream lines(text.substr(at + 1));
  std::string header;
  std::getline(lines, header);
  std::vector<std::pair<size_t, std::string>> columns;
  for (size_t from = 0; from < header.size();) {
    size_t end = header.find("  ", from);  // a name holds one blank at most
    std::string name = header.substr(from, end == std::string::npos ? std::string::npos : end - from);
    columns.emplace_back(from, name);
    if (end == std::string::npos) break;
    from = header.find_first_not_of(' ', end);
  }
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    Row row;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].first >= line.size()) continue;  // empty to the end
      size_t end = i + 1 < columns.size() ? columns[i + 1].first : std::string::npos;
      std::string value = line.substr(columns[i].first, end == std::string::npos ? end : end - columns[i].first);
      value.erase(value.find_last_not_of(' ') + 1);
      // An empty cell is left out: a column another dump lacks is empty.
      if (!value.empty()) row[columns[i].second] = value;
    }
    rows[row["start"]] = row;
  }
  return rows;
}

std::string Text(const Row& row) {
  std::string text;
  for (const auto& [name, value] : row) text += name + "=" + value + "; ";
  return text;
}

// The calls made between two `calls` listings: kind and member, and how
// many. Each listing is sorted, so the second begins where the order does.
std::map<std::string, int> CallsBetween(const std::string& output) {
  std::map<std::string, int> listings[2];
  int at = 0;
  std::string previous;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("call ", 0) != 0) continue;
    size_t last = line.rfind(' ');
    std::string call = line.substr(5, last - 5);
    if (call <= previous) at = 1;
    previous = call;
    listings[at][call] = std::stoi(line.substr(last + 1));
  }
  std::map<std::string, int> made;
  for (const auto& [call, n] : listings[1]) {
    auto before = listings[0].find(call);
    int d = n - (before == listings[0].end() ? 0 : before->second);
    if (d > 0) made[call] = d;
  }
  return made;
}

class AssignmentFaultsTest : public InstalledAddInTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  // Every session starts from the same root: the day's file not yet
  // imported, the meetings not yet added.
  AssignmentFaultsTest() : pristine_(root_ + "-pristine") {
    PrepareTheWindowsDay();
    std::filesystem::copy(root_, pristine_, std::filesystem::copy_options::recursive);
  }
  ~AssignmentFaultsTest() override { std::filesystem::remove_all(pristine_); }

  std::string Session(const std::string& fault, const std::string& act, int* code) {
    std::filesystem::remove_all(root_);
    std::filesystem::copy(pristine_, root_, std::filesystem::copy_options::recursive);
    const Scenario& s = GetParam();
    return Play(s.before_start + "start\n" + s.setup + "answer ok ok\n" + fault + act + "fail clear\ndump " +
                    s.folder + "\n",
                code);
  }

  const std::string pristine_;
};

TEST_P(AssignmentFaultsTest, EveryItemIsWrittenWholeOrNotAtAllAndTheUserIsTold) {
  const Scenario& s = GetParam();
  int code = 0;
  const std::map<std::string, Row> before = Rows(Session("", "", &code));
  const std::string clean = Session("calls\n", s.act + "calls\n", &code);
  ASSERT_EQ(code, 0) << clean;
  const std::map<std::string, Row> after = Rows(clean);
  ASSERT_EQ(before.size(), after.size()) << clean;
  int changed = 0;
  for (const auto& [start, row] : before) changed += after.at(start) != row;
  ASSERT_GE(changed, 2) << clean;  // the control: the assignment changes two items at least
  EXPECT_EQ(Count(clean, kNotChanged), 0) << clean;

  // Every call in turn, or by default a spread of a dozen and every save.
  std::vector<std::string> faults;
  for (const auto& [call, n] : CallsBetween(clean)) {
    for (int k = 1; k <= n; ++k) faults.push_back("fail " + call + " from=" + std::to_string(k) + " times=1\n");
  }
  const size_t stride = std::getenv("TALLYVANE_EVERY_CALL") != nullptr ? 1 : (faults.size() + 11) / 12;
  // The host's own call for the command (finding the combo or the button)
  // is no call of the add-in's: the script stops there.
  const std::string host_failed = ": " + s.act.substr(0, s.act.find(' ')) + ": injected failure";
  int runs = 0;
  for (size_t i = 0; i < faults.size(); ++i) {
    const std::string& fault = faults[i];
    if (i % stride != 0 && fault.find(" Save ") == std::string::npos) continue;
    SCOPED_TRACE(fault);
    ++runs;
    const std::string output = Session(fault, s.act, &code);
    if (output.find(host_failed) != std::string::npos) continue;
    EXPECT_EQ(code, 0) << output;
    const std::map<std::string, Row> rows = Rows(output);
    bool left = false;
    for (const auto& [start, row] : before) {
      auto now = rows.find(start);
      ASSERT_NE(now, rows.end()) << output;
      const Row& done = after.at(start);
      EXPECT_TRUE(now->second == row || now->second == done)
          << "item at " << start << " is " << Text(now->second) << "\nbefore: " << Text(row)
          << "\nafter: " << Text(done) << "\n" << output;
      left = left || (now->second == row && row != done);
    }
    if (left) {
      EXPECT_TRUE(output.find(kNotChanged) != std::string::npos ||
                  output.find(kNothingSelected) != std::string::npos)
          << output;
    }
  }
  std::cout << s.name << ": " << runs << " runs\n";
}

// The rule a named document's activity teaches its new project is learned
// though one read of the activity's properties fails: the item is written
// already, and the rule would otherwise be lost without a word.
TEST_P(AssignmentFaultsTest, ARuleIsLearnedThoughOneReadOfTheActivityFails) {
  const Scenario& s = GetParam();
  if (std::string(s.name) != "ThreeActivities") GTEST_SKIP() << "only activities teach rules";
  int code = 0;
  const std::string clean = Session("calls\n", s.act + "calls\n", &code);
  ASSERT_EQ(code, 0) << clean;
  const std::string learned = ProductText(HKEY_CURRENT_USER, "ProjectXML");
  ASSERT_NE(learned.find("Budget 2024.xls"), std::string::npos) << learned;  // the control
  for (const char* call : {"UserProperty Value", "UserProperties Item", "AppointmentItem UserProperties"}) {
    for (int k = 1; k <= CallsBetween(clean)[call]; ++k) {
      const std::string fault = std::string("fail ") + call + " from=" + std::to_string(k) + " times=1\n";
      SCOPED_TRACE(fault);
      const std::string output = Session(fault, s.act, &code);
      if (output.find(kNotChanged) != std::string::npos) continue;  // an item left as it was teaches nothing
      EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML"), learned) << output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, AssignmentFaultsTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
