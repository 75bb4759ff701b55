// Sent mails as .eml files, read back by a strict reader (Python's email
// package with its strict policy): no defect, and what a mail program would
// show is what was written.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/outlook/attachments.h"
#include "platform/outlook/mail_log.h"
#include "platform/outlook/profile_address.h"
#include "platform/outlook/recipients.h"
#include "platform/win/win32_registry.h"
#include "tests/platform_outlook/outlook_fixture.h"
#include "tests/support/strict_mail_reader.h"

namespace platform::outlook::testing {
namespace {

// A file to attach: it is written under root_ with these bytes before it is added by path.
struct Attached {
  std::string file_name;
  std::string bytes;
};

// One mail to send and the strict reader's expected printout; in the cases, an empty body or HTML
// text leaves out that part.
struct MailCase {
  const char* what;
  std::string profile_address;  // empty: the setting is not there
  std::vector<std::string> to;  // as typed
  std::string subject;
  std::string body;
  std::string html;
  std::vector<Attached> attachments;
  std::string shown;  // what the strict reader prints
};

class EmlTest : public OutlookTest {
 protected:
  void SetProfileAddress(const std::string& address) {
    HKEY key = nullptr;
    const std::string name = std::string(kProfilesKey) + "\\Test";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Email Address", 0, REG_SZ, reinterpret_cast<const BYTE*>(address.c_str()),
                             static_cast<DWORD>(address.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    Reopen();
  }

  // Sends the mail as the add-ins do; returns the path of its .eml file.
  std::string Send(const MailCase& c) {
    auto mail = AsMailItem(app_->CreateItem(kOlMailItem));
    for (const std::string& typed : c.to) mail->Recipients()->Add(typed);
    mail->SetSubject(c.subject);
    mail->SetBody(c.body);
    mail->SetHTMLBody(c.html);
    for (const Attached& a : c.attachments) {
      const std::string path = root_ + "/" + a.file_name;
      std::ofstream(path, std::ios::binary) << a.bytes;
      mail->Attachments()->Add(path);
    }
    mail->Send();
    // The last log entry is the mail just sent.
    return app_->MailLog().back().eml_path;
  }

  // Returns the whole Message-ID line, including any trailing \r that getline leaves, or "" if
  // none is found; rfind with position 0 tests the line's start.
  static std::string MessageId(const std::string& eml_path) {
    std::ifstream in(eml_path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Message-ID: ", 0) == 0) return line;
    }
    return "";
  }
};

// A subject of `words` words of `length` letters each, blank-separated.
std::string Words(int words, int length) {
  std::string text;
  for (int i = 0; i < words; ++i) text += (i ? " " : "") + std::string(length, static_cast<char>('a' + i % 26));
  return text;
}

TEST_F(EmlTest, AStrictReaderFindsNoDefectAndShowsWhatWasWritten) {
  const std::string csv = "Project,Minutes\r\nAcme,30\r\n";
  const std::string long_subject = Words(120, 9);  // 1,199 characters
  const std::string one_word = Words(1, 1100);
  const std::string long_name = Words(110, 9);  // 1,099 characters
  const MailCase cases[] = {
      {"plain text", "", {"boss@example.com"}, "Daily report", "See attached.\r\nBye", "", {},
       "from: user@localhost\n"
       "to: boss@example.com\n"
       "subject: Daily report\n"
       "part: text/plain; charset=utf-8: See attached.\\r\\nBye\n"},
      {"HTML with a CSV attachment, to a name typed with its address", "", {"Jürgen Groß <boss@example.com>"},
       "Weekly report", "", "<html><body><p>Hours</p></body></html>", {{"report.csv", csv}},
       "from: user@localhost\n"
       "to: Jürgen Groß <boss@example.com>\n"
       "subject: Weekly report\n"
       "part: text/html; charset=utf-8: <html><body><p>Hours</p></body></html>\n"
       "part: text/csv; charset=utf-8; file report.csv: Project,Minutes\\r\\nAcme,30\\r\\n\n"},
      {"non-ASCII subject, names and attachment name, from the profile's address", "me@example.org",
       {"\"Groß, Jürgen\" <juergen@example.com>", "Ann Lee <ann@example.com>", "bo@example.com"},
       "Stunden für März – Übersicht der Woche mit allen Projekten", "Die Stunden.",
       "<p>Die Stunden.</p>", {{"Stunden März.csv", csv}, {"notes.bin", std::string("\x00\xff", 2)}},
       "from: me@example.org\n"
       "to: Groß, Jürgen <juergen@example.com>, Ann Lee <ann@example.com>, bo@example.com\n"
       "subject: Stunden für März – Übersicht der Woche mit allen Projekten\n"
       "part: text/plain; charset=utf-8: Die Stunden.\n"
       "part: text/html; charset=utf-8: <p>Die Stunden.</p>\n"
       "part: text/csv; charset=utf-8; file Stunden März.csv: Project,Minutes\\r\\nAcme,30\\r\\n\n"
       "part: application/octet-stream; file notes.bin: 2 bytes\n"},
      {"names typed quoted with quoted pairs and an angle bracket", "",
       {"\"Jo \\\"JJ\\\" Doe\" <jo@example.com>", "\"Back\\\\slash <x>\" <bs@example.com>"}, "Report", "x", "", {},
       "from: me@example.org\n"
       "to: Jo \"JJ\" Doe <jo@example.com>, Back\\slash <x> <bs@example.com>\n"
       "subject: Report\n"
       "part: text/plain; charset=utf-8: x\n"},
      {"a sender typed with a name beyond ASCII, a subject too long for one line", "Jürgen Groß <jg@example.de>",
       {"boss@example.com"}, long_subject, "x", "", {},
       "from: jg@example.de\nto: boss@example.com\nsubject: " + long_subject + "\npart: text/plain; charset=utf-8: x\n"},
      {"a subject of one word too long for a line", "", {"boss@example.com"}, one_word, "x", "", {},
       "from: jg@example.de\nto: boss@example.com\nsubject: " + one_word + "\npart: text/plain; charset=utf-8: x\n"},
      {"plain names too long for a line, the sender's and a recipient's", Words(8, 9) + " <me@example.org>",
       {long_name + " <boss@example.com>"}, "Report", "x", "", {},
       "from: me@example.org\nto: " + long_name + " <boss@example.com>\nsubject: Report\n"
       "part: text/plain; charset=utf-8: x\n"},
  };
  std::set<std::string> message_ids;
  for (const MailCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.profile_address.empty()) SetProfileAddress(c.profile_address);
    const std::string eml = Send(c);
    std::string shown;
    // ReadMailStrictly returns 0 when it finds no defect; its printout is shown when it fails.
    EXPECT_EQ(testing_support::ReadMailStrictly(eml, shown), 0) << shown;
    EXPECT_EQ(shown, c.shown);
    message_ids.insert(MessageId(eml));
    std::ifstream in(eml, std::ios::binary);
    // The file is read in binary, so header lines keep their \r and the blank line that ends the
    // headers reads as "\r".
    for (std::string line; std::getline(in, line) && line != "\r";) {
      // 79 allows 78 characters plus the \r that getline leaves.
      EXPECT_LE(line.size(), 79u) << "a header line over 78 characters: " << line;
    }
  }
  // Every sent mail must have a distinct Message-ID line.
  EXPECT_EQ(message_ids.size(), std::size(cases)) << "under a stopped clock too";
}

// Each row has either an "Email Address" setting that is not an address or a recipient whose
// address is not ASCII; sending must throw, and the message must name the reason.
TEST_F(EmlTest, WhatNoReaderWouldTakeIsRefusedWithTheReason) {
  const struct {
    const char* profile_address;
    const char* to;
    const char* says;
  } cases[] = {
      {"Jürgen Groß", "boss@example.com", "\"Email Address\" \"Jürgen Groß\" is not a mail address"},
      {"me at example.org", "boss@example.com", "\"Email Address\" \"me at example.org\" is not a mail address"},
      {"me@example.org", "Jürgen <jürgen@example.de>", "the address \"jürgen@example.de\" is not ASCII"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile_address);
    SetProfileAddress(c.profile_address);
    try {
      Send({"refused", c.profile_address, {c.to}, "Report", "x", "", {}, ""});
      // Reached only if Send returned instead of throwing.
      ADD_FAILURE() << "sent";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace platform::outlook::testing
