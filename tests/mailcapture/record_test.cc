// The e-mail record line, byte for byte, and how it reads back through the
// slot reader the granularizer uses; the duplicate test; the record file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "common/slot.h"
#include "common/value_bound.h"
#include "platform/locale/automation_date.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/items.h"
#include "platform/win/clock.h"
#include "tests/mailcapture/mailsnap_fixture.h"

namespace mailcapture::testing {
namespace {

using platform::locale::FromParts;
using Keys = std::map<std::string, std::string>;

Keys SlotKeys(const std::string& line) {
  Slot slot(line);
  return Keys(slot.begin(), slot.end());
}

TEST_F(MailsnapTest, RecordLinesComeOutByteForByteAndReadBackAsTheirKeys) {
  struct Case {
    const char* what;
    MailSpec mail;
    const char* folder;  // the Inbox renamed; "" keeps "Inbox"
    std::string line_folder, to, cc, from, subject;
  } cases[] = {
      {"To and Cc",
       {"Budget review",
        {{"Ann Lee", "ann@example.com", 1}, {"Bo Chen", "bo@example.com", 1}, {"Cy Diaz", "cy@example.com", 2}},
        "Dee Fox", "dee@example.com"},
       "", "Inbox", "Ann Lee (ann@example.com);Bo Chen (bo@example.com)", "Cy Diaz (cy@example.com)",
       "dee@example.com", "Budget review"},
      {"no Cc", {"One", {{"Ann Lee", "ann@example.com", 1}}, "Dee", "dee@example.com"},
       "", "Inbox", "Ann Lee (ann@example.com)", "", "dee@example.com", "One"},
      {"no recipients", {"Two", {}, "Dee", "dee@example.com"}, "", "Inbox", "", "", "dee@example.com", "Two"},
      {"an address without an at sign",
       {"Three", {{"Ann Lee", "ann@example.com", 1}, {"Ex Change", "/o=Org/cn=Ex", 1}}, "Dee", "dee@example.com"},
       "", "Inbox", "Ann Lee (ann@example.com);Ex Change", "", "dee@example.com", "Three"},
      {"a sender without an at sign", {"Four", {}, "Dee Fox", "/o=Org/cn=Dee"}, "", "Inbox", "", "", "Dee Fox",
       "Four"},
      {"a sender with neither", {"Five", {}, "", ""}, "", "Inbox", "", "", "", "Five"},
      {"SentOn on 31 December 2100 keeps the folder", {"Six", {}, "D", "d@x.org", FromParts(2100, 12, 31)}, "",
       "Inbox", "", "", "d@x.org", "Six"},
      {"SentOn in 4501: unsent, no folder", {"Seven", {}, "D", "d@x.org", FromParts(4501, 1, 1)}, "", "", "", "",
       "d@x.org", "Seven"},
      {"line ends and bars in the subject and the folder", {"a\r\nb\nc\rd|e", {}, "D", "d@x.org"}, "In\r\nbox|2",
       "In box 2", "", "", "d@x.org", "a b c d e"},
      {"line ends in names and addresses",
       {"Eight", {{"Ann\nLee", "ann|x@example.com", 1}}, "D\r\nE", "no-at|sign"}, "", "Inbox",
       "Ann Lee (ann x@example.com)", "", "D E", "Eight"},
      {"invalid UTF-8 becomes the replacement character", {"bad \xC3( byte", {}, "D", "d@x.org"}, "", "Inbox", "",
       "", "d@x.org", "bad \xEF\xBF\xBD( byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto folder = inbox_;
    if (*c.folder) folder->SetName(c.folder);
    auto mail = Deliver(c.mail, folder);
    if (!main_->mApplication) Start();
    View(mail, folder);
    folder->SetName("Inbox");
    std::string expected = ExpectedLine(c.line_folder, c.to, c.cc, c.from, c.subject, mail->EntryID());
    ASSERT_FALSE(RecordLines().empty());
    EXPECT_EQ(RecordLines().back(), expected);

    Keys keys{{"StartTime", "32400"},   {"OutlookTo", c.to},           {"OutlookCc", c.cc},
              {"OutlookFrom", c.from},  {"OutlookSubject", c.subject}, {"OutlookEntryID", mail->EntryID()}};
    if (!c.line_folder.empty()) keys["OutlookFolder"] = c.line_folder;
    EXPECT_EQ(SlotKeys(expected), keys);
  }
  // Every line ends in CR LF, nothing else stands between them.
  std::string bytes = RecordBytes();
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(RecordLines().size(), std::size(cases));
}

TEST_F(MailsnapTest, TheSlotReaderTrimsBlanksAroundValues) {
  auto mail = Deliver({"  padded subject  ", {{" Ann ", "ann@example.com", 1}}, "D", "d@x.org"});
  Start();
  View(mail, inbox_);
  std::string line = RecordLines().back();
  EXPECT_NE(line.find("|OutlookSubject:  padded subject  |"), std::string::npos) << line;
  EXPECT_EQ(SlotKeys(line)["OutlookSubject"], "padded subject");
  EXPECT_EQ(SlotKeys(line)["OutlookTo"], "Ann  (ann@example.com)");
}

TEST_F(MailsnapTest, CharactersOutsideTheWesternCodePageBecomeQuestionMarks) {
  platform::locale::Locale western = platform::locale::UsEnglish();
  western.code_page = platform::locale::kCodePageWestern;
  platform::locale::ScopedLocale pinned(western);
  auto mail = Deliver({"Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5", {{"\xE6\x97\xA5 Ito", "ito@example.jp", 1}}, "D",
                       "d@x.org"});
  Start();
  View(mail, inbox_);
  // é and € are in Windows-1252; the CJK character is not.
  EXPECT_EQ(RecordLines().back(),
            ExpectedLine("Inbox", "? Ito (ito@example.jp)", "", "d@x.org", "Caf\xC3\xA9 \xE2\x82\xAC ?",
                         mail->EntryID()));
}

TEST_F(MailsnapTest, OnlyARepeatWithinOneSecondIsDropped) {
  auto budget = Deliver({"Budget", {}, "D", "d@x.org"});
  auto archive = inbox_->Folders()->Add("Archive");
  Start();
  View(budget, inbox_);
  View(budget, inbox_);  // the same second: dropped
  View(budget, archive);  // another folder in the same second: written
  AdvanceSeconds(1);
  View(budget, archive);  // the next second: written
  auto lines = RecordLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], ExpectedLine("Archive", "", "", "d@x.org", "Budget", budget->EntryID()));
  EXPECT_EQ(lines[2], ExpectedLine("Archive", "", "", "d@x.org", "Budget", budget->EntryID(), 32401));
}

TEST_F(MailsnapTest, ATornLastLineIsEndedBeforeTheNewLine) {
  std::filesystem::create_directories(DataFolder());
  std::ofstream(RecordPath(), std::ios::binary) << "|StartTime:1|OutlookSubject:cut of";
  auto mail = Deliver({"Next", {}, "D", "d@x.org"});
  Start();
  View(mail, inbox_);
  EXPECT_EQ(RecordBytes(), "|StartTime:1|OutlookSubject:cut of\r\n" +
                               ExpectedLine("Inbox", "", "", "d@x.org", "Next", mail->EntryID()) + "\r\n");
}

TEST_F(MailsnapTest, AFileThatIsNoRegularFileIsRefusedAndLeftAlone) {
  std::filesystem::create_directories(DataFolder());
  const std::string target = root_ + "/target";
  std::ofstream(target) << "kept\n";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
  } cases[] = {
      {"a link", [&](const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); }},
      {"a link to nothing", [&](const std::string& path) { ASSERT_EQ(symlink((target + "-missing").c_str(), path.c_str()), 0); }},
      {"a FIFO without a reader", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
  };
  auto mail = Deliver({"Refused", {}, "D", "d@x.org"});
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(RecordPath());
    c.plant(RecordPath());
    size_t log_size = LogLines("TallyvaneCommonUtils").size();
    AdvanceSeconds(1);  // a new second: no duplicate
    View(mail, inbox_);
    EXPECT_EQ(LogLines("TallyvaneCommonUtils").size(), log_size + 2);  // tried twice
  }
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(target + "-missing"));
}

TEST_F(MailsnapTest, AnUnwrittenLineIsTriedAgainInTheSameSecond) {
  std::filesystem::create_directories(DataFolder());
  std::filesystem::create_directory(RecordPath());  // in the way
  auto mail = Deliver({"Again", {}, "D", "d@x.org"});
  Start();
  View(mail, inbox_);
  std::filesystem::remove(RecordPath());
  View(mail, inbox_);
  EXPECT_EQ(RecordLines(), std::vector<std::string>{ExpectedLine("Inbox", "", "", "d@x.org", "Again",
                                                                 mail->EntryID())});
}

// A subject of a megabyte is written cut to the bound every value the
// tracker records keeps, with the mark of the cut; the rest of the line as
// it is.
TEST_F(MailsnapTest, AMegabyteSubjectIsWrittenCutToTheBound) {
  const std::string subject(1 << 20, 's');
  auto mail = Deliver({subject, {}, "D", "d@x.org"});
  Start();
  View(mail, inbox_);
  const std::string cut = std::string(kValueBound - kValueCutMark.size(), 's') + std::string(kValueCutMark);
  EXPECT_EQ(RecordBytes(), ExpectedLine("Inbox", "", "", "d@x.org", cut, mail->EntryID()) + "\r\n");
  EXPECT_EQ(SlotKeys(RecordLines().at(0)).at("OutlookSubject"), cut);
}

TEST_F(MailsnapTest, ARecordInTheDaysLastSecondGoesIntoThatDaysFile) {
  platform::win::clock::Set(int64_t{1231199999} * 1000000);  // 2009-01-05 23:59:59 UTC
  auto mail = Deliver({"Late", {}, "D", "d@x.org"});
  Start();
  View(mail, inbox_);
  EXPECT_EQ(RecordLines(),
            std::vector<std::string>{ExpectedLine("Inbox", "", "", "d@x.org", "Late", mail->EntryID(), 86399)});
  EXPECT_TRUE(std::filesystem::exists(DataFolder() + "/tracker_email20090105.out"));
}

}  // namespace
}  // namespace mailcapture::testing
