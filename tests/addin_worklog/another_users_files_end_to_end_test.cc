// Another user's files in the data folder, planted while the folder was
// open to others: the import reads neither a day's granule file nor the
// bookkeeping of theirs. Played by outlook-host with the add-in loaded
// from its registration.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/addin_shared/installed_addin_test.h"
#include "tests/support/running_tracker.h"
#include "tests/support/second_user.h"

namespace {

namespace fs = std::filesystem;

class AnotherUsersFilesTest : public InstalledAddInTest {
 protected:
  static std::string Line(int start, int end, const std::string& document, const std::string& more = "") {
    return "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(end) +
           "</EndTime><AppType>2</AppType><KeyEntry>1</KeyEntry><WordDocName>" + document + "</WordDocName>" + more +
           "</slot>\n";
  }
  static std::string Day(const std::string& lines) { return "<header></header>\n" + lines; }

  // Writes `text` as `name` in the data folder, opened to everyone first,
  // and hands the file to `owner`.
  void Plant(const std::string& name, const std::string& text, const testing_support::SecondUser& owner) {
    fs::permissions(platform::win::DataFolder(), fs::perms::all);
    std::ofstream(Data(name), std::ios::trunc) << text;
    ASSERT_EQ(::chown(Data(name).c_str(), owner.uid(), owner.gid()), 0);
  }

  std::string EnterAndDump() { return Play("start\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n"); }
  // The tracker's granularizer writes today's file throughout.
  testing_support::GranularizerWriting writing_;
};

constexpr int kEight = 8 * 3600;
constexpr int kNine = 9 * 3600;

TEST_F(AnotherUsersFilesTest, AnotherUsersGranuleFileOrBookkeepingIsNamedAndNotUsed) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  // The user's day: Plan.doc from 09:00 to 09:10, then a granule still
  // written.
  const std::string own = Day(Line(kNine, kNine + 300, "Plan.doc") +
                              Line(kNine + 300, kNine + 600, "Plan.doc", "<Continuation>1</Continuation>") +
                              Line(kNine + 900, kNine + 1200, "Notes.doc"));
  const struct {
    const char* name;
    const char* planted;      // the other user's file
    std::string text;         // its text
    std::string own_granules; // the user's own day, if any
    const char* present;      // in the work log after the import
    const char* absent;       // not in it
  } cases[] = {
      {"a granule file", "tracker_granules20240311.out",
       Day(Line(kEight, kEight + 300, "INJECTED.doc") +
           Line(kEight + 300, kEight + 600, "INJECTED.doc", "<Continuation>1</Continuation>") +
           Line(kEight + 900, kEight + 1200, "Later.doc")),
       "", nullptr, "INJECTED.doc"},
      // Its mark says the user's day was imported past Plan.doc.
      {"the bookkeeping", "TallyvaneHistory.out", "20240311_33000", own, "Microsoft Word, \"Plan.doc\"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ + "/profiles");
    for (const char* name : {"tracker_granules20240311.out", "TallyvaneHistory.out", "WorkLogTrace1.out"}) {
      fs::remove(Data(name));
    }
    if (!c.own_granules.empty()) std::ofstream(Data("tracker_granules20240311.out")) << c.own_granules;
    Plant(c.planted, c.text, other);
    const std::string dump = EnterAndDump();
    if (c.present != nullptr) {
    EXPECT_EQ(Count(dump, c.present), 1) << dump;
    }
    if (c.absent != nullptr) {
    EXPECT_EQ(Count(dump, c.absent), 0) << dump;
    }
    const std::string trace = Read(Data("WorkLogTrace1.out"));
    EXPECT_GE(Count(trace, Data(c.planted) + " belongs to another user"), 1) << trace;
    // The session's messages name the file once at the most.
    EXPECT_LE(Count(dump, Data(c.planted)), 1) << dump;
    // A refused day is not marked as imported.
    if (c.absent != nullptr) {
    EXPECT_EQ(Read(Data("TallyvaneHistory.out")).find("20240311"), std::string::npos);
    }
    struct stat st {};
    if (std::string(c.planted) != "TallyvaneHistory.out") {
      ASSERT_EQ(::stat(Data(c.planted).c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, other.uid()) << "the other user's file was replaced";
    }
  }
}

}  // namespace
