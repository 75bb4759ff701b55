/*
 * Tests the file that keeps the inspector bars between sessions. LoadStoredBars reads it, falling
 * back to the template and reporting a problem; SaveStoredBars writes it; FormatStoredBars and
 * ParseStoredBars convert between bars and text. Each test owns a temporary folder. Session joins
 * loading and saving, so each block that uses it stands for one run of the program. The cases
 * cover round trips, unparsable files set aside as .bad, files that are not the user's own regular
 * file left in place, and saves refused at each step through the write check hook.
 */
#include "platform/office/stored_bar_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/office/automation_error.h"
#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_control.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/inspector_bar_store.h"
#include "platform/win/write_faults.h"
#include "tests/support/second_user.h"

namespace platform::office {
namespace {

// The names of the specs, in order, so that comparisons also check bar order.
std::vector<std::string> BarNames(const std::vector<BarSpec>& bars) {
  std::vector<std::string> names;
  for (const auto& bar : bars) names.push_back(bar.name);
  return names;
}

class StoredBarFileTest : public ::testing::Test {
 protected:
  StoredBarFileTest() {
    // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern must be a
    // writable array, not a string literal.
    char pattern[] = "/tmp/stored_bars_XXXXXX";
    folder_ = mkdtemp(pattern);
    path_ = folder_ + "/inspector-bars.txt";
  }
  // remove_all also clears the FIFOs, links, folders and .bad files the tests leave behind.
  ~StoredBarFileTest() override { std::filesystem::remove_all(folder_); }

  // A session: the store read from the file, every change written back.
  std::shared_ptr<InspectorBarStore> Session() {
    std::string problem;
    auto store = InspectorBarStore::Create(LoadStoredBars(path_, InspectorBarsTemplate(), &problem));
    // In the first session of a test the file does not exist yet, and that is expected to give no
    // problem.
    EXPECT_EQ(problem, "");
    // Every change to the store is saved at once, so the next Session reads it back.
    store->OnChange([this](const std::vector<BarSpec>& bars) { ASSERT_TRUE(SaveStoredBars(path_, bars)); });
    return store;
  }

  std::string folder_;
  std::string path_;
};

TEST_F(StoredBarFileTest, AStoredBarAddedOrDeletedInOneSessionIsThereOrGoneInTheNext) {
  {
    // The store and window live only in this block; the next block loads the file afresh.
    auto window = Session()->NewInspectorBars();
    window->Item("Standard")->SetVisible(false);
    auto bar = window->Add("Tallyvane");
    bar->Controls()->Add(kControlButton, kIdPrint);
    // This temporary button is not written, so the next session counts two controls.
    bar->Controls()->Add(kControlButton, std::nullopt, std::string("Pro&ject Settings...1"), std::nullopt, true);
    auto combo = bar->Controls()->Add(kControlComboBox);
    combo->SetCaption("Tabs\tcommas, 100% and\nlines");
  }
  {
    auto window = Session()->NewInspectorBars();
    auto bar = window->Item("Tallyvane");
    EXPECT_FALSE(window->Item("Standard")->Visible());
    ASSERT_EQ(bar->Controls()->Count(), 2);  // the temporary button is gone
    EXPECT_EQ(bar->Controls()->Item(1)->Id(), kIdPrint);
    EXPECT_EQ(bar->Controls()->Item(2)->Caption(), "Tabs\tcommas, 100% and\nlines");
    // The deletion is written through, so in the third session Item raises AutomationError.
    bar->Delete();
  }
  auto window = Session()->NewInspectorBars();
  EXPECT_THROW(window->Item("Tallyvane"), AutomationError);
}

TEST_F(StoredBarFileTest, TheTemplateRoundTrips) {
  const auto bars = InspectorBarsTemplate();
  // Parsing and formatting again must give the same text and keep the names in order.
  const auto again = ParseStoredBars(FormatStoredBars(bars));
  EXPECT_EQ(FormatStoredBars(again), FormatStoredBars(bars));
  EXPECT_EQ(BarNames(again), BarNames(bars));
}

TEST_F(StoredBarFileTest, AFileThatDoesNotParseIsSetAsideForTheTemplate) {
  // Each text breaks the line format in its own way; each must yield the template, a problem
  // naming the stored bars line, and the file moved aside to .bad rather than deleted.
  for (const char* text : {"garbage\n", "control\t1\t1\n", "bar\tStandard\t1\t1\t0\ncontrol\t2\t1\t1\t0\t\t\t\t\t1\t1\t0\t0\t0\t0\t\t\t\t\t0\n",
                           "bar\tA%Z\t1\t1\t0\n", "bar\tA\tyes\t1\t0\n"}) {
    SCOPED_TRACE(text);
    std::ofstream(path_) << text;
    std::string problem;
    auto bars = LoadStoredBars(path_, InspectorBarsTemplate(), &problem);
    EXPECT_NE(problem.find("stored bars line"), std::string::npos) << problem;
    EXPECT_EQ(BarNames(bars), BarNames(InspectorBarsTemplate()));
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_TRUE(std::filesystem::exists(path_ + ".bad"));
    std::filesystem::remove(path_ + ".bad");
  }
}

// Only the user's own regular file is read: a FIFO does not hang the
// start, and a link or another user's file, even one that would parse, is
// neither used nor set aside; the bars start from the template and the
// file is named with the reason.
TEST_F(StoredBarFileTest, AFileThatIsNotTheUsersOwnRegularFileIsNamedAndLeftWhereItIs) {
  // Creating the second user needs root; without it ok() is false and the case that needs it is
  // skipped.
  testing_support::SecondUser other;
  auto parsable = InspectorBarsTemplate();
  // The first bar's visibility is flipped, so a file read by mistake would make the formatted
  // result differ from the template.
  parsable.front().visible = !parsable.front().visible;
  const std::string target = folder_ + "/elsewhere.txt";
  std::ofstream(target) << FormatStoredBars(parsable);
  struct Case {
    const char* name;
    const char* reason;
    bool needs_second_user;
    std::function<bool()> plant;
  };
  // Each plant puts a different kind of object at path_; every case expects the template, a
  // problem naming both the path and the reason, and nothing moved.
  const Case cases[] = {
      {"a FIFO", "is a FIFO", false, [&] { return ::mkfifo(path_.c_str(), 0600) == 0; }},
      {"a link to a parsable file", "is a symbolic link", false, [&] { return ::symlink(target.c_str(), path_.c_str()) == 0; }},
      {"a link to no file", "is a symbolic link", false, [&] { return ::symlink("/nonexistent", path_.c_str()) == 0; }},
      {"a folder", "Is a directory", false, [&] { return ::mkdir(path_.c_str(), 0700) == 0; }},
      {"another user's parsable file", "belongs to another user", true,
       [&] {
         std::ofstream(path_) << FormatStoredBars(parsable);
         // Changing the owner to another user works only with privileges, hence needs_second_user.
         return ::chown(path_.c_str(), other.uid(), other.gid()) == 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_second_user && !other.ok()) continue;  // needs root
    ASSERT_TRUE(c.plant());
    std::string problem;
    const auto bars = LoadStoredBars(path_, InspectorBarsTemplate(), &problem);
    EXPECT_EQ(FormatStoredBars(bars), FormatStoredBars(InspectorBarsTemplate()));
    EXPECT_NE(problem.find(path_), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    struct stat st {};
    // lstat does not follow links, so this confirms the link itself, even a dangling one, is still
    // in place.
    EXPECT_EQ(::lstat(path_.c_str(), &st), 0) << "the file was moved";
    EXPECT_FALSE(std::filesystem::exists(path_ + ".bad"));
    // Clears the planted object, a folder included, before the next case; for a link, only the
    // link is removed.
    std::filesystem::remove_all(path_);
  }
}

// A save whose write is refused at any step, as by a full or failing disk,
// leaves the stored bars as they were and no temporary file beside them;
// the new bars reach the file only synced, so a crash of the machine right
// after the save finds them whole.
TEST_F(StoredBarFileTest, ARefusedStepOfTheSaveLeavesTheStoredBarsAsTheyWere) {
  const auto before = InspectorBarsTemplate();
  auto after = before;
  after.front().visible = !after.front().visible;
  // For each step name, the hook returns EIO for that member alone and 0 for the others, so
  // exactly one step of the save fails.
  for (const char* refused : {"Open", "Write", "Sync", "Close", "Rename"}) {
    SCOPED_TRACE(refused);
    // Each round starts from a file holding `before`, written while no hook is set.
    ASSERT_TRUE(SaveStoredBars(path_, before));
    platform::win::SetWriteCheck([refused](std::string_view, std::string_view member) {
      return platform::win::WriteCheckAnswer{member == refused ? EIO : 0, nullptr};
    });
    EXPECT_FALSE(SaveStoredBars(path_, after));
    // The hook is cleared before anything else is saved, so the next round's setup save is not
    // refused.
    platform::win::SetWriteCheck(nullptr);
    std::ifstream in(path_);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), FormatStoredBars(before));
    // The folder must hold only the stored file, so the save's temporary file was removed after
    // the refusal.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1) << "a temporary file was left";
  }
  // With no hook set, the same save succeeds, which shows the refusals came from the refused step.
  ASSERT_TRUE(SaveStoredBars(path_, after));
}

}  // namespace
}  // namespace platform::office
