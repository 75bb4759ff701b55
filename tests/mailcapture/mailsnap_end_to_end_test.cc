// Mailsnap beside the Tallyvane add-in, both registered in a temporary
// system root and loaded by outlook-host, under failed calls into the mail
// program and with its data folder removed while it runs. A faulted
// session's records are compared with those of the same session run clean.
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/addin_shared/in_process_host.h"
#include "tests/addin_shared/installed_addin_test.h"

namespace {

namespace fs = std::filesystem;

// Two mails, Budget with a To and a Cc recipient, delivered once.
constexpr const char* kMails =
    "mail deliver subject=Budget from=\"Ann Lee <ann@example.com>\" to=\"Me <me@example.com>\" "
    "cc=\"Bob Ray <bob@example.com>\"\n"
    "mail deliver subject=Lunch from=dee@example.com to=\"Me <me@example.com>\"\n"
    "quit\n";
// The user reads Budget, Lunch, then Budget again, a minute apart, in a
// second window that then closes, and in the first.
constexpr const char* kReading =
    "start\n"
    "explorer select Budget\n"
    "clock advance 1m\n"
    "explorer open Inbox\n"
    "explorer select Lunch window=explorer:2\n"
    "explorer close 2\n"
    "clock advance 1m\n"
    "explorer select Budget\n"
    "quit\n";

class MailsnapEndToEndTest : public InstalledAddInTest {
 protected:
  MailsnapEndToEndTest() {
    std::string why;
    EXPECT_EQ(platform::office::RegisterLibrary(MAILSNAP_ADDIN_PATH, &why), ERROR_SUCCESS) << why;
  }

  std::string Records() const { return Read(Data("tracker_email20240311.out")); }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The records of `session` played with `fault` first, from an empty
  // record file and log. With `refused`, a step of the session that the
  // program could not carry out, its own call failed, is told there.
  std::string RecordsUnder(const std::string& fault, const std::string& session, bool* refused = nullptr) {
    fs::remove(Data("tracker_email20240311.out"));
    fs::remove(Data("MailsnapLog1.out"));
    int code = 0;
    const std::string shown = Play(fault + session, refused != nullptr ? &code : nullptr);
    if (refused != nullptr) {
      *refused = code != 0;
      EXPECT_TRUE(code == 0 || shown.find(": injected failure (error 440)") != std::string::npos) << shown;
    }
    return Records();
  }
  // Fails each call of each of `members` that `session` (without its quit)
  // makes, once, in turn: the records must be `clean`. A run in which the
  // program's own call for a step of the user failed is passed over: that
  // step was not made.
  void ExpectRecordsUnderEachFailedCall(const std::string& session, const std::vector<std::string>& members,
                                        const std::string& clean) {
    const std::string calls = Play(session + "calls\nquit\n");
    for (const std::string& member : members) {
      std::smatch made;
      ASSERT_TRUE(std::regex_search(calls, made, std::regex("call " + member + " (\\d+)"))) << calls;
      for (int call = 1; call <= std::stoi(made[1]); ++call) {
        const std::string fault = "fail " + member + " from=" + std::to_string(call) + " times=1\n";
        SCOPED_TRACE(fault);
        bool refused = false;
        const std::string records = RecordsUnder(fault, session + "quit\n", &refused);
        if (!refused) {
          EXPECT_EQ(records, clean) << Read(Data("MailsnapLog1.out"));
        }
      }
    }
  }
};

// A count of the windows, or the list of explorers, that cannot be read
// once is unknown, not nought: Mailsnap runs and records as in the clean
// session, whichever of the session's reads it is (at the connection, at
// the logon, at a window's close).
TEST_F(MailsnapEndToEndTest, OneFailedReadOfTheWindowsSwitchesNothingOff) {
  Play(kMails);
  const std::string clean = RecordsUnder("", kReading);
  ASSERT_EQ(Lines(clean).size(), 3u) << clean;
  // Every count of the explorers in the session; the list of explorers as
  // the two add-ins connect and start (its first read is the program's own).
  std::vector<std::string> faults;
  for (int call = 1; call <= 10; ++call) faults.push_back("fail Explorers Count from=" + std::to_string(call));
  for (int call = 2; call <= 5; ++call) faults.push_back("fail Application Explorers from=" + std::to_string(call));
  for (const std::string& fault : faults) {
    SCOPED_TRACE(fault);
    EXPECT_EQ(RecordsUnder(fault + " times=1\n", kReading), clean) << Read(Data("MailsnapLog1.out"));
  }
}

// A recipient list with a failed read is never written: no name without
// its address, no Cc recipient under To, no empty entry. The list is read
// once more, and the view recorded as in the clean session; a list that
// fails on both walks leaves the view unrecorded, and the add-in goes on,
// so the later views are recorded as in the clean session.
TEST_F(MailsnapEndToEndTest, ARecipientListIsWrittenOnlyAsReadWhole) {
  Play(kMails);
  const std::vector<std::string> clean = Lines(RecordsUnder("", kReading));
  ASSERT_EQ(clean.size(), 3u);
  ASSERT_NE(clean[0].find("|OutlookTo:Me (me@example.com)|OutlookCc:Bob Ray (bob@example.com)|"), std::string::npos)
      << clean[0];
  // The first view's reads: Bob's type while the To list is built; Bob's
  // name, and Me's entry, while the Cc list is.
  for (const char* read : {"Recipient Type from=4", "Recipient Name from=2", "Recipients Item from=3",
                           "Recipient Address from=2"}) {
    for (int failures : {1, 2}) {
      const std::string fault = std::string("fail ") + read + " times=" + std::to_string(failures) + "\n";
      SCOPED_TRACE(fault);
      EXPECT_EQ(Lines(RecordsUnder(fault, kReading)),
                std::vector<std::string>(clean.begin() + (failures - 1), clean.end()));
      EXPECT_EQ(Count(Read(Data("MailsnapLog1.out")), "recipients not read whole: mail not recorded"), failures - 1);
    }
  }
}

// A subject is never written blank for want of a read: the granularizer
// matches the records by subject, so a blank one would pair the view with
// nothing or with another blank. Nor is a sender guessed: the sender's name
// in the place of an address not read would be another value than the
// mail's, one a project's people rule does not know. Nor is a line cut
// short after its folder for want of the identifier, which would leave it
// without its subject. One failed read is read again and the view recorded
// as in the clean session; a value read neither time leaves the view
// unrecorded, and the later views are recorded as in the clean session.
TEST_F(MailsnapEndToEndTest, ARecordIsNeverWrittenWithASubjectSenderOrIdentifierThatWasNotRead) {
  Play(kMails);
  const std::vector<std::string> clean = Lines(RecordsUnder("", kReading));
  ASSERT_EQ(clean.size(), 3u);
  const struct {
    const char* member;
    int calls_per_view;  // the record's read is the view's last one of the member
    const char* unread;
  } reads[] = {
      {"MailItem Subject", 1, "subject not read: mail not recorded"},
      // The guard's probe reads the address first.
      {"MailItem SenderEmailAddress", 2, "sender not read: mail not recorded"},
      // The guard's probe reads the identifier first.
      {"MailItem EntryID", 2, "identifier not read: mail not recorded"},
  };
  for (const auto& read : reads) {
    for (int view = 1; view <= 3; ++view) {
      for (int failures : {1, 2}) {
        const std::string fault = std::string("fail ") + read.member + " from=" +
                                  std::to_string(view * read.calls_per_view) + " times=" +
                                  std::to_string(failures) + "\n";
        SCOPED_TRACE(fault);
        std::vector<std::string> expected = clean;
        if (failures == 2) expected.erase(expected.begin() + (view - 1));
        EXPECT_EQ(Lines(RecordsUnder(fault, kReading)), expected);
        EXPECT_EQ(Count(Read(Data("MailsnapLog1.out")), read.unread), failures - 1);
      }
    }
  }
}

// Each read the e-mail security guard refuses puts its prompt before the
// user, who said no: a refused read is not asked again. Refusing from the
// record's own read of the identifier on (the view's tenth guarded call,
// after the recipients' six addresses, the probe's sender and identifier
// and the sender), the view still gives the line that ends after its
// folder, after one refusal.
TEST_F(MailsnapEndToEndTest, AReadTheGuardRefusedIsNotAskedAgain) {
  Play(kMails);
  EXPECT_EQ(RecordsUnder("", "start\nguard refuse:10\nexplorer select Budget\nquit\n"),
            "|StartTime:64800|OutlookFolder:Inbox\r\n");
  EXPECT_EQ(Count(Read(Data("MailsnapLog1.out")), "refused a guarded call"), 1);
}

// The reads that make a view's record besides the mail's own values: the
// explorer's selection and folder, the folder's name, and whether the mail
// was ever sent (a mail being written has no folder). One failed read among
// them, on the first view of an explorer or the first change of a new mail,
// is read again, and the records are the clean session's.
TEST_F(MailsnapEndToEndTest, OneFailedReadForAViewsFolderOrSelectionCostsNoRecord) {
  Play(kMails);
  const std::string selected = "start\nexplorer select Budget\n";
  const std::string written = "start\nmail new subject=Plan to=ann@example.com\ninspector edit Body \"first line\"\n";
  const struct {
    const std::string& session;
    std::vector<std::string> members;
  } views[] = {
      {selected, {"Explorer Selection", "Selection Item", "Explorer CurrentFolder", "MAPIFolder Name"}},
      {written, {"MailItem SentOn"}},
  };
  for (const auto& view : views) {
    const std::string clean = RecordsUnder("", view.session + "quit\n");
    ASSERT_NE(clean, "");
    ExpectRecordsUnderEachFailedCall(view.session, view.members, clean);
  }
}

// A mail window's item is read, and its type looked at, as the window
// opens, by the program and by each add-in, and again with its folder at
// each change: one failed read among them is read again, so the window's
// changes, edits a minute and two minutes later among them, are recorded as
// in the clean session.
TEST_F(MailsnapEndToEndTest, OneFailedReadOfAMailWindowsItemLeavesItsLaterChangesRecorded) {
  Play(kMails);
  const std::string session = "start\ninspector open Budget folder=Inbox\n"
                              "clock advance 1m\ninspector edit Body \"Figures attached\"\n"
                              "clock advance 1m\ninspector edit Subject \"Budget for April\"\n"
                              "inspector close 1\n";
  const std::string clean = RecordsUnder("", session + "quit\n");
  ASSERT_EQ(Count(clean, "|StartTime:64860|"), 1) << clean;
  ASSERT_EQ(Count(clean, "|OutlookSubject:Budget for April|"), 1) << clean;
  ExpectRecordsUnderEachFailedCall(session, {"Inspector CurrentItem", "MailItem TypeOf", "MailItem Parent"}, clean);
}

// The data folder removed between two views of one session: Mailsnap's
// record file, both add-ins' debug logs and the report's CSV file make it
// again, the owner's only, at their next write. The host is played in this
// program, so that the folder goes between two of the session's steps.
TEST_F(MailsnapEndToEndTest, TheDataFolderRemovedMidSessionIsMadeAgainByEachWriter) {
  Play(kMails);
  const fs::path folder = fs::path(root_) / "tmp" / "Tallyvane";
  std::ostringstream shown;
  {
    InProcessHost host(shown);
    host.Run("start\nexplorer select Budget\n");
    ASSERT_EQ(Count(Records(), "|OutlookSubject:Budget|"), 1) << Records();
    fs::remove_all(folder);
    host.Run("clock advance 1m\n"
        "explorer select Lunch\n"
        "explorer folder Tallyvane\n"
        "click \"Create &Reports...\"\n"
        "dialog click Command1\n"
        "outbox\n"
        "quit\n");
  }
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(Count(Records(), "|OutlookSubject:Lunch|"), 1) << Records();
  EXPECT_EQ(Count(Records(), "|OutlookSubject:Budget|"), 0) << Records();
  const std::string mailsnap_log = Read(Data("MailsnapLog1.out"));
  EXPECT_TRUE(mailsnap_log.starts_with("Tallyvane Version: 1.2.5\r\n")) << mailsnap_log;
  EXPECT_EQ(Count(mailsnap_log, "|OutlookSubject:Budget|"), 0) << mailsnap_log;
  EXPECT_EQ(Count(mailsnap_log, "MailsnapMain Write to file: |StartTime:64860|OutlookFolder:Inbox|"), 1)
      << mailsnap_log;
  EXPECT_EQ(Count(mailsnap_log, "TRACE SESSION STOP"), 1) << mailsnap_log;
  EXPECT_EQ(Count(Read(Data("WorkLogTrace1.out")), "TRACE SESSION STOP"), 1);
  EXPECT_NE(shown.str().find("attachment: Tallyvane Monday, March 11, 2024.csv"), std::string::npos) << shown.str();
  EXPECT_EQ(shown.str().find("could not be made"), std::string::npos) << shown.str();
}

}  // namespace
// The data folder removed just before a report, nothing written in
// between (the debug log looks for its file once a second): the report's
// import makes the folder again and the report is made, instead of
// saying that it could not be made.
TEST_F(MailsnapEndToEndTest, AReportRightAfterTheDataFolderWasRemovedIsMade) {
  Play(kMails);
  const fs::path folder = fs::path(root_) / "tmp" / "Tallyvane";
  std::ostringstream shown;
  {
    InProcessHost host(shown);
    host.Run("start\nexplorer folder Tallyvane\n");
    fs::remove_all(folder);
    host.Run("click \"Create &Reports...\"\ndialog click Command1\noutbox\nquit\n");
  }
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_NE(shown.str().find("attachment: Tallyvane Monday, March 11, 2024.csv"), std::string::npos) << shown.str();
}
