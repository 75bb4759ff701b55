#include <gtest/gtest.h>

#include "addin-shared/product_key.h"
#include "addin/core/progress_bar_form.h"
#include "tests/addin_reports/csv_reader.h"
#include "tests/addin_reports/report_fixture.h"

namespace {

using platform::locale::FromParts;
using platform::outlook::MailLogEntry;

class ReportMailTest : public ReportTest {
 protected:
  // One 30-minute Acme activity, which the report bodies below expect as "0 hours 30 minutes".
  ReportMailTest() { Activity(FromParts(2009, 1, 5, 9, 0, 0), 30, "Acme"); }
  const std::vector<MailLogEntry>& Mails() { return hub_.app->MailLog(); }
  // A by-project report for the single day. With an empty `to` it is displayed; with an address it
  // is sent unless the guard is in the way.
  void MakeReport(const std::string& to) {
    report_.CreateReport(FromParts(2009, 1, 5), FromParts(2009, 1, 5), kReportByProject, true, true, true, false, to,
                         true);
  }
};

TEST_F(ReportMailTest, OnDemandReportIsShownWithItsCsvAndLeavesNoFile) {
  MakeReport("");
  ASSERT_EQ(Mails().size(), 1u);
  const MailLogEntry& mail = Mails()[0];
  EXPECT_EQ(mail.kind, MailLogEntry::Kind::kDisplayed);
  EXPECT_EQ(mail.subject, "Tallyvane Report (By Project) Monday, January 05, 2009");
  EXPECT_NE(mail.html_body.find("Acme - 0 hours 30 minutes"), std::string::npos);
  ASSERT_EQ(mail.attachments.size(), 1u);
  EXPECT_EQ(mail.attachments[0].file_name, "Tallyvane Monday, January 05, 2009.csv");
  const std::string csv(mail.attachments[0].bytes.begin(), mail.attachments[0].bytes.end());
  EXPECT_EQ(ReadCsv(csv).size(), 2u);
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_EQ(hub_.syncs, std::vector<int32_t>{62});
  // The long-run mark is cleared afterwards, so later runs are not held.
  EXPECT_EQ(hub_.mLongRun, LongRun::kNone);
}

// Figures without the days that could not be imported would look
// complete: neither a shown nor an addressed report is made then.
TEST_F(ReportMailTest, NoReportWhenTheWorkLogCouldNotBeBroughtUpToDate) {
  hub_.sync_fails = true;
  // With sync_fails and no shortfall set, neither the shown nor the addressed report is made.
  for (const char* to : {"", "boss@example.com"}) MakeReport(to);
  EXPECT_TRUE(Mails().empty());
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_EQ(hub_.mLongRun, LongRun::kNone);
}

// The user cancelled the import, or another program's import held the
// data folder: the report asked for comes from the work log as it stands.
TEST_F(ReportMailTest, AReportAskedForAfterAnImportNotDoneComesFromTheWorkLogAsItStands) {
  hub_.sync_fails = true;
  // Both shortfalls still make a shown report, so two mails are expected.
  for (const ImportShortfall shortfall : {ImportShortfall::kCancelled, ImportShortfall::kBusy}) {
    hub_.shortfall = shortfall;
    MakeReport("");
  }
  ASSERT_EQ(Mails().size(), 2u);
  EXPECT_NE(Mails()[1].html_body.find("Acme - 0 hours 30 minutes"), std::string::npos);
}

TEST_F(ReportMailTest, AnAddressedReportIsSentUnlessTheGuardStandsInTheWay) {
  const struct {
    const char* name;
    bool guard_flag;
    const char* fail_kind;  // a member that raises
    const char* fail_member;
    long number;
    MailLogEntry::Kind kind;
    bool guard_marked;
  } cases[] = {
      {"sent", false, nullptr, nullptr, 0, MailLogEntry::Kind::kSent, false},
      {"guard known", true, nullptr, nullptr, 0, MailLogEntry::Kind::kDisplayed, false},
      {"287 at Recipients.Add", false, "Recipients", "Add", 287, MailLogEntry::Kind::kDisplayed, true},
      {"287 at Send", false, "MailItem", "Send", 287, MailLogEntry::Kind::kDisplayed, true},
      {"other failure at Send", false, "MailItem", "Send", 440, MailLogEntry::Kind::kDisplayed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub_.mSecurityPopups = c.guard_flag;
    // Each case starts with no guard mark in the machine key.
    RegistryDeleteValue(HKEY_LOCAL_MACHINE, kProductKey, "Outlook Security Popups");
    hub_.app->Faults().Clear();
    if (c.fail_kind) hub_.app->Faults().Inject(c.fail_kind, c.fail_member, platform::outlook::Fault::Once(c.number, "refused"));
    // Counting from before lets each case check exactly one new mail.
    const size_t before = Mails().size();
    MakeReport("boss@example.org");
    ASSERT_EQ(Mails().size(), before + 1);
    EXPECT_EQ(Mails().back().kind, c.kind);
    EXPECT_EQ(Mails().back().attachments.size(), 1u);
    // A 287 refusal marks the guard both on the hub and in the registry. The 440 case falls back
    // to display without marking it.
    EXPECT_EQ(hub_.mSecurityPopups, c.guard_flag || c.guard_marked);
    EXPECT_EQ(RegistryDataText(RegistryRead(HKEY_LOCAL_MACHINE, kProductKey, "Outlook Security Popups", kRegistryAccessAll)) == "true",
              c.guard_marked);
    if (c.kind == MailLogEntry::Kind::kSent) {
      EXPECT_FALSE(Mails().back().eml_path.empty());
    }
    EXPECT_TRUE(DataFiles().empty());
  }
}

TEST_F(ReportMailTest, NoMailWhenCancelledOrWhileAnotherLongRunIsUnderWay) {
  // Escape pressed at the progress form's first pump cancels the first report. The second is
  // refused because an import is marked as running.
  platform::ui::AtPump("ProgressBarForm", 1, [](platform::ui::Form& form) { form.UserPressEscape(); });
  MakeReport("");
  hub_.mLongRun = LongRun::kImport;
  MakeReport("");
  EXPECT_TRUE(Mails().empty());
  EXPECT_TRUE(DataFiles().empty());
}

TEST_F(ReportMailTest, ProblemReport) {
  const std::string body = "it broke";
  // With the last flag true, no mail is made.
  report_.ReportProblem(body, FromParts(2009, 1, 5), false, true);
  EXPECT_TRUE(Mails().empty());

  report_.ReportProblem(body, FromParts(2009, 1, 5), false, false);
  ASSERT_EQ(Mails().size(), 1u);
  EXPECT_EQ(Mails()[0].kind, MailLogEntry::Kind::kDisplayed);
  ASSERT_EQ(Mails()[0].recipients.size(), 1u);
  EXPECT_EQ(Mails()[0].recipients[0].address, hub_.strings.mReportRecip);
  EXPECT_EQ(Mails()[0].body, "it broke");
  EXPECT_EQ(Mails()[0].subject, "Tallyvane Problem Report: Monday, January 05, 2009 2:30:00 PM");

  // Without its recipient (the guard known, or refusing now) the mail
  // says where to send it.
  hub_.app->Faults().Inject("Recipients", "Add", platform::outlook::Fault::Once(287, "refused"));
  report_.ReportProblem(body, FromParts(2009, 1, 5), false, false);
  // The refusal marks the guard, so the next call, without a fault, also leaves the recipient out.
  EXPECT_TRUE(hub_.mSecurityPopups);
  hub_.app->Faults().Clear();
  report_.ReportProblem(body, FromParts(2009, 1, 5), false, false);
  ASSERT_EQ(Mails().size(), 3u);
  for (size_t i : {1u, 2u}) {
    EXPECT_TRUE(Mails()[i].recipients.empty());
    EXPECT_EQ(Mails()[i].body, hub_.strings.mReport2002header + "\r\nit broke");
  }
}

}  // namespace
