// Activity items: their fields and subject, the detail merge, and what
// follows once a project is set on one.
#include <gtest/gtest.h>

#include "platform/locale/date_format.h"
#include "platform/office/automation_error.h"
#include "platform/outlook/session.h"
#include "tests/addin_worklog/work_log_fixture.h"

namespace {

using ActivityItemTest = WorkLogTest;
using platform::outlook::AppointmentItem;
using platform::outlook::VariantText;

std::string Property(const std::shared_ptr<AppointmentItem>& item, const char* name) {
  auto property = item->UserProperties()->Item(name);
  return property ? VariantText(property->Value()) : "<none>";
}

TEST_F(ActivityItemTest, SubjectsJoinProjectApplicationAndDescription) {
  struct Case {
    const char *project, *application, *description, *subject;
  } cases[] = {
      {"Acme", "Microsoft Word", "Report", "[Acme] Microsoft Word, Report"},
      {"No Project", "Microsoft Word", "None", "Microsoft Word"},
      {"Acme", "", "Report", "[Acme] Report"},
      {"Acme", "", "", "[Acme] "},
      {"", "", "", ""},
  };
  // The last two cases show that the bracketed project and its trailing space appear only when a
  // project is named. With "No Project" and "None", only the application is left.
  for (const auto& c : cases) EXPECT_EQ(work_log->CreateSubject(c.project, c.application, c.description), c.subject);
  // The input 45 gives half a minute while 50 gives one, and a whole result drops its decimal.
  EXPECT_EQ(work_log->CreateDurationString(45), "(0.5 min)");
  EXPECT_EQ(work_log->CreateDurationString(630), "(10.5 min)");
  EXPECT_EQ(work_log->CreateDurationString(50), "(1 min)");
}

TEST_F(ActivityItemTest, ANewItemCarriesItsFieldsAndProperties) {
  hub->projects["Acme"] = {"report"};
  // The project is empty, so it is taken from the hub. Acme's keyword "report" matches the
  // description "Report.doc".
  auto item = work_log->CreateCalendarItem("", "\"Report.doc\"", "Microsoft Word", "Ann", 6, At(Day(2024, 5, 3), 23, 59),
                                           At(Day(2024, 5, 4), 0, 5), "body text");
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->EntryID().empty());
  EXPECT_EQ(item->Subject(), "[Acme] Microsoft Word, \"Report.doc\"");
  // Mileage carries the project and BillingInformation the description, as the next line shows.
  EXPECT_EQ(item->Mileage(), "Acme");
  EXPECT_EQ(item->BillingInformation(), "\"Report.doc\"");
  EXPECT_EQ(item->Body(), "body text");
  EXPECT_FALSE(item->ReminderSet());
  EXPECT_EQ(Property(item, "Type"), "Microsoft Word");
  // The item runs past midnight, but Day holds the start's date, 3 May, and StartTime is 23:59.
  EXPECT_EQ(std::get<platform::outlook::VariantDate>(item->UserProperties()->Item("Day")->Value()).serial, Day(2024, 5, 3));
  EXPECT_EQ(Property(item, "StartTime"), "23:59");
  EXPECT_EQ(Property(item, "People"), "Ann");
  EXPECT_EQ(Property(item, "Keyword"), "<word or phrase to match an activity to this project>");
  EXPECT_EQ(Property(item, "ApplyPast"), "False");
  EXPECT_EQ(work_log->IsOurItem(item), true);
}

TEST_F(ActivityItemTest, UpdatesKeepAProjectAndRespectOpenWindowsAndFailures) {
  hub->projects["Beta"] = {"report"};
  auto item = work_log->CreateCalendarItem("Acme", "\"Report.doc\"", "Microsoft Word", "", 5, At(today(), 9, 0),
                                           At(today(), 9, 5), "");
  item->SetReminderPlaySound(true);
  // Beta's keyword also matches, yet an empty project in the update leaves Acme in place. The
  // update also clears the reminder sound.
  EXPECT_EQ(work_log->UpdateCalendarItem(item, "", "\"Report.doc\"", "Microsoft Word", "", 10, At(today(), 9, 0),
                                         At(today(), 9, 10), "", false, true),
            kItemWritten);
  EXPECT_EQ(Property(item, "Project"), "Acme");
  EXPECT_FALSE(item->ReminderPlaySound());

  // While the item is open in a window, the update returns a status and leaves the item alone, so
  // Duration keeps 10.
  hub->open_ids.insert(item->EntryID());
  EXPECT_EQ(work_log->UpdateCalendarItem(item, "", "x", "y", "", 15, At(today(), 9, 0), At(today(), 9, 15), "", false,
                                         true),
            kItemOpenInWindow);
  EXPECT_EQ(item->Duration(), 10);
  hub->open_ids.clear();

  // Fault::Once fails just the next Save. Only this update sees the failure, and it is logged.
  app->Faults().Inject("AppointmentItem", "Save", platform::outlook::Fault::Once(440, "disk full"));
  EXPECT_EQ(work_log->UpdateCalendarItem(item, "", "x", "y", "", 15, At(today(), 9, 0), At(today(), 9, 15), "", false,
                                         true),
            kItemSaveFailed);
  EXPECT_TRUE(hub->Logged("save failed "));
}

// Whether an item is an activity rests on its class (and EntryID): the
// subject, read for the log line only, decides nothing, and a class that
// cannot be read leaves the answer open rather than saying no.
TEST_F(ActivityItemTest, WhetherOursRestsOnTheClass) {
  auto item = work_log->CreateCalendarItem("", "d", "a", "", 5, At(today(), 9, 0), At(today(), 9, 5), "");
  // A failed Subject read still gives the answer, because the subject decides nothing.
  app->Faults().Inject("AppointmentItem", "Subject", platform::outlook::Fault::Once(440, "busy"));
  EXPECT_EQ(work_log->IsOurItem(item), true);
  app->Faults().Inject("AppointmentItem", "MessageClass", platform::outlook::Fault::Once(440, "busy"));
  // A failed class read gives no answer at all. The next call, with the fault spent, answers
  // again.
  EXPECT_EQ(work_log->IsOurItem(item), std::nullopt);
  EXPECT_EQ(work_log->IsOurItem(item), true);
}

// A property the item lacks is empty and no failure; one that could not be
// read raises, at whichever of its three reads, instead of passing for it.
TEST_F(ActivityItemTest, AnUnreadPropertyIsNoMissingOne) {
  auto item = work_log->CreateCalendarItem("", "d", "Microsoft Word", "", 5, At(today(), 9, 0), At(today(), 9, 5), "");
  EXPECT_EQ(VariantText(work_log->GetAttribute("Type", item)), "Microsoft Word");
  // Duration is no user property of the item. It comes back as the empty alternative, index 0,
  // without an error being logged.
  EXPECT_EQ(work_log->GetAttribute("Duration", item).index(), 0u);
  EXPECT_FALSE(hub->Logged("getattribute error"));
  // Each of the three reads on the way to a property's value is failed once in turn. The call
  // after each one succeeds, because the fault is spent.
  for (const auto& [kind, member] : {std::pair{"AppointmentItem", "UserProperties"}, {"UserProperties", "Item"},
                                     {"UserProperty", "Value"}}) {
    SCOPED_TRACE(member);
    app->Faults().Inject(kind, member, platform::outlook::Fault::Once(440, "busy"));
    EXPECT_THROW(work_log->GetAttribute("Type", item), platform::office::AutomationError);
    EXPECT_EQ(VariantText(work_log->GetAttribute("Type", item)), "Microsoft Word");
  }
  EXPECT_TRUE(hub->Logged("getattribute error busy"));
}

// A body the guard refuses is an answer (there is none to be had); one
// whose read failed otherwise is not known, and leaves the guard alone.
TEST_F(ActivityItemTest, EmptyIdsNeverMatchAndGuardedBodiesAreNotRead) {
  auto plain = platform::outlook::AsAppointmentItem(Folder()->Items()->Add("IPM.Appointment"));
  EXPECT_EQ(work_log->IsOurItem(plain), false);  // unsaved: its id is empty, as the kept one
  auto item = work_log->CreateCalendarItem("", "d", "a", "", 5, At(today(), 9, 0), At(today(), 9, 5), "secret");
  // Returns whether the body is known, together with its text.
  auto body = [&] {
    const ItemBody read = work_log->GetBody(item);
    return std::pair{read.known, read.text};
  };
  EXPECT_EQ(body(), std::pair(true, std::optional<std::string>("secret")));
  app->Faults().Inject("AppointmentItem", "Body", platform::outlook::Fault::Once(440, "busy"));
  // A failed read is not known and sets no security-popup flag.
  EXPECT_EQ(body(), std::pair(false, std::optional<std::string>()));
  EXPECT_FALSE(hub->mSecurityPopups);
  app->SetGuard({true, 1});
  // With the guard on, the read counts as known but has no text. The popup is recorded and logged,
  // and a second read gives the same answer.
  EXPECT_EQ(body(), std::pair(true, std::optional<std::string>()));
  EXPECT_TRUE(hub->mSecurityPopups);
  EXPECT_TRUE(hub->Logged("security popup seen!"));
  EXPECT_EQ(body(), std::pair(true, std::optional<std::string>()));
}

TEST_F(ActivityItemTest, TheFirstDetailRewritesTheItemAndLaterOnesOnlyItsBody) {
  hub->projects["Beta"] = {"budget"};
  auto item = work_log->CreateCalendarItem("Acme", "\"Report.doc\"", "Microsoft Word", "Ann", 5, At(today(), 9, 0),
                                           At(today(), 9, 5), "");
  std::string project;
  // The detail's "Budget.xls" matches Beta's "budget". That project is written back through the
  // out argument and onto the item.
  work_log->ExtraCalendarItemInfo(item, "\"Budget.xls\"", "Microsoft Excel", project, "Bob", 0, 0,
                                  std::string("\r\n\"Budget.xls\"\r\n"));
  EXPECT_EQ(project, "Beta");
  // The body is a fixed prefix followed by the body text passed in.
  EXPECT_EQ(item->Body(), "Your activities include: \r\n\r\n\"Budget.xls\"\r\n");
  EXPECT_EQ(Property(item, "Description"), "including: \"Budget.xls\"");
  // The detail's people come first, joined by a semicolon.
  EXPECT_EQ(Property(item, "People"), "Bob;Ann");
  EXPECT_EQ(Property(item, "Project"), "Beta");
  EXPECT_EQ(item->Mileage(), "Beta");
  EXPECT_EQ(item->Subject(), "[Beta] Microsoft Word, including: \"Budget.xls\"");

  std::string second;
  // The item already has a detail. This second one changes only the body, while Description and
  // People stay as the first detail set them.
  work_log->ExtraCalendarItemInfo(item, "\"Notes.txt\"", "Notepad", second, "Cy", 0, 0,
                                  std::string("\r\n\"Budget.xls\"\r\n\"Notes.txt\"\r\n"));
  EXPECT_EQ(Property(item, "Description"), "including: \"Budget.xls\"");
  EXPECT_EQ(Property(item, "People"), "Bob;Ann");
  EXPECT_EQ(item->Body(), "Your activities include: \r\n\r\n\"Budget.xls\"\r\n\"Notes.txt\"\r\n");

  // A body the import could not read is left alone.
  work_log->ExtraCalendarItemInfo(item, "\"Other\"", "Notepad", second, "", 0, 0, std::nullopt);
  EXPECT_EQ(item->Body(), "Your activities include: \r\n\r\n\"Budget.xls\"\r\n\"Notes.txt\"\r\n");

  // An item with nobody yet takes the detail's people alone, without a separator.
  auto nobody = work_log->CreateCalendarItem("Acme", "\"Plan.doc\"", "Microsoft Word", "", 5, At(today(), 10, 0),
                                             At(today(), 10, 5), "");
  // An empty body string, unlike nullopt, is written.
  work_log->ExtraCalendarItemInfo(nobody, "\"Mail\"", "Microsoft Outlook", second, "Bob", 0, 0, std::string());
  EXPECT_EQ(Property(nobody, "People"), "Bob");
}

// A browser page keeps its description, the address in it, through its
// details, whether the page is secure or not; only the body lists them.
TEST_F(ActivityItemTest, ABrowserPageKeepsItsDescriptionThroughDetails) {
  for (const std::string address : {"http://intranet.example.com/budget?id=7&view=2", "https://wiki.example.com/a"}) {
    SCOPED_TRACE(address);
    const std::string description = "\"Budget plan\" (" + address + ")";
    // The page address is passed as the body, and the description holds it in parentheses.
    auto item = work_log->CreateCalendarItem("", description, "Mozilla Firefox", "", 5, At(today(), 9, 0),
                                             At(today(), 9, 5), address);
    std::string project;
    work_log->ExtraCalendarItemInfo(item, "\"Notes.txt\"", "Notepad", project, "Bob", 0, 0,
                                    address + "\r\n\"Notes.txt\"\r\n");
    EXPECT_EQ(Property(item, "Description"), description);
    // People stays empty even though the detail names Bob.
    EXPECT_EQ(Property(item, "People"), "");
    // Nothing matched a project, so the subject has no bracketed project.
    EXPECT_EQ(item->Subject(), "Mozilla Firefox, " + description);
    // No blank line follows the prefix, because the body passed in starts with the address and not
    // with CR LF.
    EXPECT_EQ(item->Body(), "Your activities include: \r\n" + address + "\r\n\"Notes.txt\"\r\n");
  }
}

TEST_F(ActivityItemTest, DuplicatesTakeTheProjectOutOfTheSubject) {
  struct Case {
    const char* subject;
    const char* project;  // null: no such property
    const char* description;
    const char* kept_project;
  } cases[] = {
      {"[Acme] Planning", "Acme", "Planning", "Acme"},
      {"Budget talk", nullptr, "Budget talk", "Beta"},
      {"Hi", "Acme", "Hi", "Acme"},
  };
  hub->projects["Beta"] = {"budget"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    // A plain calendar item stands in for what the user made, and it is saved before it is
    // duplicated.
    auto source = platform::outlook::AsAppointmentItem(app->GetNamespace("MAPI")->GetDefaultFolder(9)->Items()->Add());
    source->SetSubject(c.subject);
    source->SetStart(At(today(), 10, 0));
    source->SetDuration(45);
    source->SetBody("notes");
    if (c.project) source->UserProperties()->Add("Project", 1)->SetValue(std::string(c.project));
    source->Save();
    auto copy = work_log->CreateCalendarDuplicate(source, false, true);
    ASSERT_NE(copy, nullptr);
    // The "[Acme] " prefix is stripped only in the first case. "Budget talk" has no project
    // property, so Beta is found by its keyword "budget".
    EXPECT_EQ(Property(copy, "Description"), c.description);
    EXPECT_EQ(Property(copy, "Project"), c.kept_project);
    EXPECT_EQ(copy->Duration(), 45);
    EXPECT_EQ(copy->Body(), "notes");
  }
}

TEST_F(ActivityItemTest, LearnsARuleOnlyForNamedOfficeDocuments) {
  struct Case {
    const char* application;
    const char* description;
    bool sent;
    // Sent means a rule went to the hub. Learned means the hub then holds it as the project's
    // rule.
    bool learned;
  } cases[] = {
      {"Microsoft Word", "\"Report.doc\"", true, true},
      {"Microsoft Excel", "\"Book 123\"", true, true},
      {"Microsoft Powerpoint", "\"Presentation123\"", true, true},
      {"Microsoft Word", "\"Document 1\"", false, false},
      {"Microsoft Excel", "\"Book 3\"", false, false},
      {"Microsoft Word", "\"Untitled long name\"", false, false},
      {"Microsoft Powerpoint", "\"Presentation12\"", false, false},
      {"Microsoft Word", "Report.doc - Microsoft Word", false, false},
      {"microsoft word", "\"Report.doc\"", false, false},
      {"Notepad", "\"todo.txt\"", false, false},
      {"Microsoft Word", "\"a, b; c.doc\"", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    // The projects are cleared each time, so a rule learned in one case cannot hold back the next.
    hub->projects.clear();
    hub->sent_rules.clear();
    auto item = work_log->CreateCalendarItem("Acme", c.description, c.application, "", 5, At(today(), 9, 0),
                                             At(today(), 9, 5), "");
    // The rule is the application and description, joined by a comma and wrapped in quotes.
    std::string keyword = "\"" + std::string(c.application) + ", " + c.description + "\"";
    // Defaults like "Document 1", "Book 3" and "Presentation12" send nothing, while "Book 123" and
    // "Presentation123" do. A bare title or a lowercase application name also sends nothing.
    EXPECT_EQ(hub->sent_rules.size(), c.sent ? 1u : 0u);
    EXPECT_EQ(hub->GetProjectSubRule("Acme") == keyword, c.learned);
    // "a, b; c.doc" is sent but refused. The refusal is logged with the keyword.
    if (c.sent && !c.learned) {
      EXPECT_TRUE(hub->Logged("rule not learned: " + keyword));
    }
    // The same item again: a keyword the project has is not sent again.
    hub->sent_rules.clear();
    work_log->HandleProjectSetorChange(item, "Acme");
    // Only a rule that was refused, and so is still missing from the project, is sent again.
    EXPECT_EQ(hub->sent_rules.size(), c.sent && !c.learned ? 1u : 0u);
  }
  // No project, or a name the store refuses: nothing is learned.
  hub->sent_rules.clear();
  auto item = work_log->CreateCalendarItem("", "\"Report.doc\"", "Microsoft Word", "", 5, At(today(), 9, 0),
                                           At(today(), 9, 5), "");
  // The item has no project, and the name "a|b" is refused, so nothing is sent.
  work_log->HandleProjectSetorChange(item, "a|b");
  EXPECT_TRUE(hub->sent_rules.empty());
}

TEST_F(ActivityItemTest, ApplyProjectToItemSetsOnlyAMatchingProject) {
  hub->projects["Acme"] = {"report"};
  hub->projects["Beta"] = {"budget"};
  auto item = work_log->CreateCalendarItem("", "\"Report.doc\"", "Microsoft Word", "", 5, At(today(), 9, 0),
                                           At(today(), 9, 5), "");
  // Acme was already picked at creation by "report", so applying it again changes nothing.
  EXPECT_FALSE(work_log->ApplyProjectToItem("Acme", item));  // has it already
  EXPECT_FALSE(work_log->ApplyProjectToItem("Beta", item));  // no match
  hub->projects["Beta"].push_back("report");
  // Beta matches only once "report" is among its keywords. It then replaces the project, Mileage
  // and the subject's bracket.
  EXPECT_TRUE(work_log->ApplyProjectToItem("Beta", item));
  EXPECT_EQ(Property(item, "Project"), "Beta");
  EXPECT_EQ(item->Mileage(), "Beta");
  EXPECT_EQ(item->Subject(), "[Beta] Microsoft Word, \"Report.doc\"");
}

}  // namespace

namespace {

// A contact-manager store beside the default one: its business projects and
// its communication history.
class ContactManagerTest : public WorkLogTest {
 protected:
  ContactManagerTest() {
    auto ns = app->GetNamespace("MAPI");
    auto top = ns->AddStore("Business Contact Manager");
    // Two folders, one for projects and one for history. A single project item, "Acme Rollout", is
    // saved in the first.
    projects_ = top->Folders()->Add("Business Projects", 11);
    history_ = top->Folders()->Add("Communication History", 11);
    auto rollout = projects_->Items()->Add();
    rollout->SetSubject("Acme Rollout");
    rollout->Save();
    Restart();  // the work log finds the store at its start
    app->DefineFixtureClass("IPM.Activity.BCM");
    // After Restart, the history folder is looked up again by name through the namespace.
    history_ = app->GetNamespace("MAPI")->Folders()->Item(std::string("Business Contact Manager"))
                   ->Folders()->Item(std::string("Communication History"));
  }
  std::shared_ptr<platform::outlook::MAPIFolder> projects_;
  std::shared_ptr<platform::outlook::MAPIFolder> history_;
};

TEST_F(ContactManagerTest, TheLinkDeletesOnlyItsOwnHistoryItem) {
  // A project from this store creates one history item of the fixture class.
  auto item = work_log->CreateCalendarItem("Acme Rollout (BCM)", "\"Plan.doc\"", "Microsoft Word", "", 5,
                                           At(today(), 9, 0), At(today(), 9, 5), "");
  ASSERT_EQ(history_->Items()->Count(), 1);
  auto history = history_->Items()->Item(1);
  EXPECT_EQ(history->MessageClass(), "IPM.Activity.BCM");
  // The history item links back by the activity's EntryID, and the activity holds the history
  // item's EntryID in NetMeetingDocPathName.
  EXPECT_EQ(VariantText(history->UserProperties()->Item("LinkToOriginal")->Value()), item->EntryID());
  EXPECT_EQ(item->Companies(), "Acme Rollout (BCM)");
  EXPECT_EQ(item->NetMeetingDocPathName(), history->EntryID());

  // The link names something that is not this activity's history item:
  // it stays, and the link is cleared.
  auto foreign = history_->Items()->Add("IPM.Activity.BCM");
  foreign->SetSubject("someone else's");
  foreign->UserProperties()->Add("LinkToOriginal", 1, false)->SetValue(std::string("0000elsewhere"));
  foreign->Save();
  std::string own = item->NetMeetingDocPathName();
  // The link now points at a history item whose LinkToOriginal names some other item.
  item->SetNetMeetingDocPathName(foreign->EntryID());
  work_log->HandleProjectSetorChange(item, "Other");
  // The foreign item survives the project change, and the activity's link is cleared.
  EXPECT_EQ(history_->Items()->Count(), 2);
  EXPECT_EQ(item->NetMeetingDocPathName(), "");

  // Its own history item goes when the project changes.
  item->SetNetMeetingDocPathName(own);
  work_log->HandleProjectSetorChange(item, "Other");
  // With its own link restored, the change deletes that history item. Only the foreign one is
  // left.
  EXPECT_EQ(history_->Items()->Count(), 1);
  EXPECT_EQ(history_->Items()->Item(1)->Subject(), "someone else's");
}

}  // namespace
