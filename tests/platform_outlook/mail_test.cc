/*
 * Tests mail items. Send writes an .eml file to the profile's outbox, records a MailLog entry,
 * stores the mail in a default folder and leaves the live object unusable. Display opens an
 * inspector and is logged as well. The fixture helpers create a new mail, write a file under the
 * test root and read a file back whole. Further tests cover property-change events, a guard that
 * refuses certain members from a given call onward, replies, and recipient lines replaced by type.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/events/event_queue.h"
#include "platform/outlook/attachments.h"
#include "platform/outlook/error.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/recipients.h"
#include "platform/win/clock.h"
#include "tests/platform_outlook/outlook_fixture.h"
#include "tests/support/planted_path.h"

namespace platform::outlook::testing {
namespace {

class MailTest : public OutlookTest {
 protected:
  // CreateItem returns a general item, which AsMailItem casts to the mail type.
  std::shared_ptr<MailItem> NewMail() { return AsMailItem(app_->CreateItem(kOlMailItem)); }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = root_ + "/" + name;
    // Binary mode keeps CRLF line ends as written, which the attachment byte checks rely on.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(MailTest, SendWritesAnEmlMovesToSentItemsAndReleasesTheMail) {
  auto mail = NewMail();
  // An unsent mail's SentOn lies far in the future, so a year past 2100 marks it as not yet sent.
  EXPECT_GT(platform::locale::Split(mail->SentOn()).year, 2100);  // unsent
  EXPECT_EQ(mail->EntryID(), "");
  mail->Recipients()->Add("boss@example.com");
  // The subject holds a CRLF followed by a header line, so the written file can be checked for a
  // header that should not be there.
  mail->SetSubject("Daily report\r\nBcc: intruder@example.com");
  mail->SetBody("See attached.");
  std::string csv = WriteFile("report.csv", "Project,Minutes\r\nAcme,30\r\n");
  mail->Attachments()->Add(csv);
  std::filesystem::remove(csv);  // copied at Add
  auto sent_items = ns_->GetDefaultFolder(5)->Items();
  int added = 0;
  auto on_add = sent_items->OnItemAdd.Subscribe([&](const std::shared_ptr<Item>& i) {
    ++added;
    // The stored item keeps the subject unchanged; only the header written to the file must not
    // break into a new line.
    EXPECT_EQ(i->Subject(), "Daily report\r\nBcc: intruder@example.com");
  });
  mail->Send();
  // Send releases the live object, so reading from it now raises.
  EXPECT_THROW(mail->Subject(), Error);
  // The ItemAdd from Send is only queued, so Drain must run before the count is checked.
  platform::events::Drain();
  EXPECT_EQ(added, 1);

  ASSERT_EQ(app_->MailLog().size(), 1u);
  const MailLogEntry& sent = app_->MailLog()[0];
  EXPECT_EQ(sent.kind, MailLogEntry::Kind::kSent);
  ASSERT_EQ(sent.attachments.size(), 1u);
  EXPECT_EQ(std::string(sent.attachments[0].bytes.begin(), sent.attachments[0].bytes.end()),
            "Project,Minutes\r\nAcme,30\r\n");
  // The file lands in the outbox folder under the test profile.
  EXPECT_EQ(std::filesystem::path(sent.eml_path).parent_path(), std::filesystem::path(root_) / "profiles/Test/outbox");
  std::string eml = Read(sent.eml_path);
  EXPECT_NE(eml.find("To: boss@example.com\r\n"), std::string::npos);
  EXPECT_NE(eml.find("filename=\"report.csv\""), std::string::npos);
  // The line break in the subject cannot start a header of its own.
  EXPECT_EQ(eml.find("\r\nBcc:"), std::string::npos);

  auto stored = AsMailItem(sent_items->Item(1));
  EXPECT_LT(platform::locale::Split(stored->SentOn()).year, 2100);
  // 26 is the byte length of the CSV text above: 17 for the first line and 9 for the second, CRLFs
  // included.
  EXPECT_EQ(stored->Attachments()->Item(1)->Size(), 26);
}

TEST_F(MailTest, AnEmlNeverGoesThroughWhatIsPlantedAtItsNameAndIsTheOwnersOnly) {
  const std::string outbox = root_ + "/profiles/Test/outbox";
  std::filesystem::create_directories(outbox);
  // A clock-based name in the outbox, at which each kind of planted entry is placed in turn.
  const std::string name = outbox + "/mail-" + std::to_string(platform::win::clock::NowMicros()) + ".eml";
  // For each planted kind, the mail must go to a different path, hold its subject, be readable and
  // writable by its owner alone, and leave the planted entry as it was.
  for (auto planted : testing_support::kEveryPlanted) {
    testing_support::PlantedPath place(planted, name, root_);
    auto mail = NewMail();
    mail->Recipients()->Add("boss@example.com");
    mail->SetSubject("Daily report");
    mail->Send();
    const std::string written = app_->MailLog().back().eml_path;
    EXPECT_NE(written, name);
    EXPECT_NE(Read(written).find("Subject: Daily report"), std::string::npos);
    // Masking with perms::all drops the special bits, so only the owner, group and other bits are
    // compared.
    EXPECT_EQ(std::filesystem::status(written).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    place.ExpectUntouched();
  }
}

TEST_F(MailTest, SendNeedsARecipientAndAttachingNeedsAFile) {
  auto mail = NewMail();
  // With no recipient Send raises, and a missing attachment file raises already at Add; neither
  // call leaves a log entry.
  EXPECT_THROW(mail->Send(), Error);
  EXPECT_THROW(mail->Attachments()->Add(root_ + "/missing.csv"), Error);
  EXPECT_TRUE(app_->MailLog().empty());
}

TEST_F(MailTest, DisplayOpensAMailWindowAndRecordsIt) {
  auto mail = NewMail();
  mail->Recipients()->Add("me@example.com");
  // Display both opens an inspector window and logs a kDisplayed entry with the recipients.
  auto window = mail->Display();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(app_->Inspectors()->Count(), 1);
  ASSERT_EQ(app_->MailLog().size(), 1u);
  EXPECT_EQ(app_->MailLog()[0].kind, MailLogEntry::Kind::kDisplayed);
  EXPECT_EQ(app_->MailLog()[0].recipients.at(0).address, "me@example.com");
}

TEST_F(MailTest, PropertyChangeFollowsEveryWrite) {
  auto mail = NewMail();
  std::vector<std::string> changed;
  // Each setter fires OnPropertyChange at once with the member's name, in call order; no Drain is
  // needed here.
  auto sub = mail->OnPropertyChange.Subscribe([&](const std::string& name) { changed.push_back(name); });
  mail->SetSubject("a");
  mail->SetBody("b");
  mail->SetHTMLBody("<p>b</p>");
  EXPECT_EQ(changed, (std::vector<std::string>{"Subject", "Body", "HTMLBody"}));
}

TEST_F(MailTest, TheGuardRefusesEveryGuardedMember) {
  auto received = AsMailItem(ns_->GetDefaultFolder(6)->Items()->Add());
  received->SetSender("Ann", "ann@example.com");
  received->Recipients()->AddResolved("Bob", "/O=ORG/CN=BOB", 2);
  received->Store();
  auto appointment = Appointment("with body", FromParts(2009, 1, 5, 9, 0, 0), 30);
  auto mail = NewMail();
  // Each row calls one guarded member; with the guard refusing from the first call, every row must
  // raise an Error numbered kErrorGuardRefused.
  const struct {
    const char* member;
    std::function<void()> call;
  } guarded[] = {
      {"Recipients.Add", [&] { mail->Recipients()->Add("x@example.com"); }},
      {"Send", [&] { mail->Send(); }},
      {"AppointmentItem.Body", [&] { appointment->Body(); }},
      {"SenderEmailAddress", [&] { received->SenderEmailAddress(); }},
      {"MailItem.EntryID", [&] { received->EntryID(); }},
      {"Recipient.Address", [&] { received->Recipients()->Item(1)->Address(); }},
  };
  // The pair turns the guard on and gives the call from which refusal starts; the next test uses
  // 3.
  app_->SetGuard({true, 1});
  for (const auto& g : guarded) {
    SCOPED_TRACE(g.member);
    try {
      g.call();
      // Reaching this line means the call went through, which counts as a failure.
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), kErrorGuardRefused);
    }
  }
  // Unguarded members go on.
  EXPECT_EQ(received->SenderName(), "Ann");
  EXPECT_EQ(received->Recipients()->Item(1)->Name(), "Bob");
  EXPECT_EQ(received->Recipients()->Item(1)->Type(), 2);
  EXPECT_EQ(appointment->EntryID().empty(), false);
  // Turning the guard off lets the same member through again.
  app_->SetGuard({false, 1});
  EXPECT_EQ(received->SenderEmailAddress(), "ann@example.com");
}

TEST_F(MailTest, TheGuardCanRefuseFromTheKthCall) {
  auto received = AsMailItem(ns_->GetDefaultFolder(6)->Items()->Add());
  received->SetSender("Ann", "ann@example.com");
  app_->SetGuard({true, 3});
  // Calls 1 and 2 pass; call 3 is the first refused.
  EXPECT_NO_THROW(received->SenderEmailAddress());
  EXPECT_NO_THROW(received->SenderEmailAddress());
  EXPECT_THROW(received->SenderEmailAddress(), Error);
}

TEST_F(MailTest, RepliesAreNewUnsentMailsToTheSenderReplyAllToEveryoneElseToo) {
  auto received = AsMailItem(ns_->GetDefaultFolder(6)->Items()->Add());
  received->SetSubject("Budget");
  received->SetSender("Ann", "ann@example.com");
  received->Recipients()->AddResolved("Me", "me@example.com", 1);
  received->Recipients()->AddResolved("Cy", "cy@example.com", 2);
  received->Recipients()->AddResolved("Hidden", "bcc@example.com", 3);
  received->Store();
  // Reads recipients straight from the item's record as type number plus "name <address>".
  auto names = [](const std::shared_ptr<MailItem>& mail) {
    std::vector<std::pair<int, std::string>> list;
    for (const auto& r : mail->record().recipients) list.emplace_back(r.type, r.name + " <" + r.address + ">");
    return list;
  };
  // A reply is a new unsaved, unsent mail in Drafts with an "RE: " subject and the sender as its
  // only type-1 recipient.
  auto reply = received->Reply();
  EXPECT_EQ(reply->Subject(), "RE: Budget");
  EXPECT_EQ(reply->EntryID(), "");
  EXPECT_GT(platform::locale::Split(reply->SentOn()).year, 2100);
  EXPECT_EQ(reply->Parent()->Name(), "Drafts");
  using Names = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(names(reply), (Names{{1, "Ann <ann@example.com>"}}));
  // ReplyAll puts the sender first, then keeps the type-1 and type-2 recipients with their types;
  // the type-3 recipient is left out.
  EXPECT_EQ(names(received->ReplyAll()),
            (Names{{1, "Ann <ann@example.com>"}, {1, "Me <me@example.com>"}, {2, "Cy <cy@example.com>"}}));
}

TEST_F(MailTest, TheUsersSendIsNotRefusedByTheGuardAndClosesTheWindow) {
  auto mail = NewMail();
  mail->Recipients()->AddResolved("Ann", "ann@example.com", 1);
  auto window = mail->Display();
  int closed = 0;
  auto sink = window->OnClose.Subscribe([&] { ++closed; });
  app_->SetGuard({true, 1});
  // Send is refused, but SendAsUser is not. It closes the window once, leaves no inspector open
  // and logs a sent entry.
  EXPECT_THROW(mail->Send(), Error);
  mail->SendAsUser();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(app_->Inspectors()->Count(), 0);
  EXPECT_EQ(app_->MailLog().back().kind, MailLogEntry::Kind::kSent);
}

TEST_F(MailTest, RetypedRecipientLinesReplaceThatTypeAndNameTheirProperty) {
  auto mail = NewMail();
  mail->Recipients()->AddResolved("Ann", "ann@example.com", 1);
  mail->Recipients()->AddResolved("Cy", "cy@example.com", 2);
  std::vector<std::string> changes;
  auto sink = mail->OnPropertyChange.Subscribe([&](const std::string& name) { changes.push_back(name); });
  // An empty list removes every type-2 line; the change names follow the type, CC for 2 and To for
  // 1.
  mail->SetRecipientsOfType(2, {});
  mail->SetRecipientsOfType(1, {{"Bo", "bo@example.com"}, {"Di", "di@example.com"}});
  EXPECT_EQ(changes, (std::vector<std::string>{"CC", "To"}));
  ASSERT_EQ(mail->Recipients()->Count(), 2);
  // The new type-1 list replaces Ann, and with the CC line gone only Bo and Di remain, in the
  // order given.
  EXPECT_EQ(mail->Recipients()->Item(2)->Name(), "Di");
}

}  // namespace
}  // namespace platform::outlook::testing
