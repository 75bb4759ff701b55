/*
 * Tests single items in the fixture's calendar folder. They cover how Start, End and Duration move
 * together, and that one store entry has a single live object whether reached through Items,
 * Restrict or GetItemFromID. They also check when entry IDs appear and stop working, and how Save,
 * Close and an OnWrite veto decide what reaches the store. Several tests call Reopen between
 * writing and reading, so values must come from the store and not from a live object. ItemAdd
 * events are queued and reach subscribers only when platform::events::Drain runs.
 */
#include "platform/events/event_queue.h"
#include "platform/outlook/error.h"
#include "platform/outlook/recurrence_pattern.h"
#include "platform/outlook/user_properties.h"
#include "tests/platform_outlook/outlook_fixture.h"

namespace platform::outlook::testing {
namespace {

using platform::locale::AddMinutes;

class ItemTest : public OutlookTest {};

TEST_F(ItemTest, StartEndAndDurationStayCoupled) {
  // Every expected time below is an offset in minutes from this base.
  const Date nine = FromParts(2009, 1, 5, 9, 0, 0);
  auto item = AsAppointmentItem(calendar_->Items()->Add());
  item->SetStart(nine);
  item->SetDuration(45);
  // The steps act on one item in order, so each row's expectations follow from the row before it;
  // reordering rows changes every later expectation.
  const struct {
    const char* step;
    std::function<void()> act;
    Date start, end;
    long duration;
  } steps[] = {
      {"Start keeps Duration and moves End", [&] { item->SetStart(AddMinutes(nine, 60)); }, AddMinutes(nine, 60),
       AddMinutes(nine, 105), 45},
      {"End recomputes Duration", [&] { item->SetEnd(AddMinutes(nine, 90)); }, AddMinutes(nine, 60),
       AddMinutes(nine, 90), 30},
      {"Duration moves End", [&] { item->SetDuration(10); }, AddMinutes(nine, 60), AddMinutes(nine, 70), 10},
      {"seconds are dropped", [&] { item->SetStart(FromParts(2009, 1, 5, 11, 0, 59)); }, AddMinutes(nine, 120),
       AddMinutes(nine, 130), 10},
      {"End before Start gives a negative Duration", [&] { item->SetEnd(nine); }, AddMinutes(nine, 120), nine, -120},
      // The import's order: Duration, Start, End.
      {"Duration, Start, End", [&] {
         // Trace from Start at base+120: Duration 5 puts End at base+125, Start at base keeps 5
         // and puts End at base+5, then End at base+25 recomputes Duration as 25.
         item->SetDuration(5);
         item->SetStart(nine);
         item->SetEnd(AddMinutes(nine, 25));
       }, nine, AddMinutes(nine, 25), 25},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_DOUBLE_EQ(item->Start(), s.start);
    EXPECT_DOUBLE_EQ(item->End(), s.end);
    EXPECT_EQ(item->Duration(), s.duration);
  }
}

TEST_F(ItemTest, OneLiveObjectPerStoredItem) {
  auto item = Appointment("meeting", FromParts(2009, 1, 5, 9, 0, 0), 30);
  item->SetSubject("edited, not saved");
  auto items = calendar_->Items();
  // Every lookup path returns the very same shared pointer, which is why the unsaved subject edit
  // shows through Items.Item below.
  EXPECT_EQ(items->Item(1), item);
  EXPECT_EQ(items->GetFirst(), item);
  EXPECT_EQ(items->Restrict("[IsRecurring] = False")->Item(1), item);
  // The lookup takes both the entry ID and the store ID.
  EXPECT_EQ(ns_->GetItemFromID(item->EntryID(), calendar_->StoreID()), item);
  EXPECT_EQ(items->Item(1)->Subject(), "edited, not saved");
}

TEST_F(ItemTest, EntryIdIsEmptyUntilSavedThenStableAndNeverReused) {
  auto item = AsAppointmentItem(calendar_->Items()->Add());
  // An unsaved item gives an empty EntryID rather than raising.
  EXPECT_EQ(item->EntryID(), "");
  item->Save();
  std::string id = item->EntryID();
  EXPECT_FALSE(id.empty());
  item->SetSubject("again");
  item->Save();
  EXPECT_EQ(item->EntryID(), id);
  item->Delete();
  // After Delete the object is still held, but members such as EntryID and Subject raise, and the
  // deleted ID can no longer be looked up.
  EXPECT_THROW(item->EntryID(), Error);
  EXPECT_THROW(item->Subject(), Error);
  EXPECT_THROW(ns_->GetItemFromID(id), Error);
  auto next = Appointment("next", FromParts(2009, 1, 5, 9, 0, 0), 30);
  EXPECT_NE(next->EntryID(), id);
  // Lookup is confined to the named store, so a store ID other than this one raises even for a
  // live entry.
  EXPECT_THROW(ns_->GetItemFromID(next->EntryID(), "0000000053FFFFFFFFFFFFFFFF"), Error);  // another store
}

TEST_F(ItemTest, ACancelledWriteStoresNothingAndSaveRaises) {
  auto item = AsAppointmentItem(calendar_->Items()->Add());
  item->SetSubject("draft");
  // Setting cancel makes Save raise and leaves the item without an ID; the subscription lasts
  // until its handle is Reset.
  auto veto = item->OnWrite.Subscribe([](bool& cancel) { cancel = true; });
  EXPECT_THROW(item->Save(), Error);
  EXPECT_EQ(item->EntryID(), "");
  EXPECT_EQ(calendar_->Items()->Count(), 0);
  veto.Reset();
  item->Save();
  EXPECT_EQ(calendar_->Items()->Count(), 1);
}

TEST_F(ItemTest, ItemAddIsQueuedForEveryLiveCollectionOfTheFolder) {
  auto first = calendar_->Items();
  auto second = calendar_->Items();
  // A Restrict result is a collection too, but the expected list below shows it receives no
  // ItemAdd.
  auto restricted = first->Restrict("[IsRecurring] = False");
  std::vector<std::string> seen;
  auto s1 = first->OnItemAdd.Subscribe([&](const std::shared_ptr<Item>& i) { seen.push_back("first " + i->Subject()); });
  auto s2 = second->OnItemAdd.Subscribe([&](const std::shared_ptr<Item>& i) { seen.push_back("second " + i->Subject()); });
  auto s3 = restricted->OnItemAdd.Subscribe([&](const std::shared_ptr<Item>&) { seen.push_back("restricted"); });
  auto item = Appointment("new", FromParts(2009, 1, 5, 9, 0, 0), 30);
  item->Save();  // a second save is no new item
  EXPECT_TRUE(seen.empty());  // queued, not yet delivered
  // Drain delivers the queued event once for each plain Items collection, in subscription order,
  // and the second Save adds no entry.
  platform::events::Drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"first new", "second new"}));
}

TEST_F(ItemTest, CloseDiscardsUnsavedChanges) {
  auto item = Appointment("kept", FromParts(2009, 1, 5, 9, 0, 0), 30);
  item->SetSubject("dropped");
  // Discard restores the last stored subject; Close with kOlSave stores the pending one, which the
  // Reopen then reads back from the store.
  item->Close(kOlDiscard);
  EXPECT_EQ(item->Subject(), "kept");
  item->SetSubject("saved on close");
  item->Close(kOlSave);
  Reopen();
  EXPECT_EQ(calendar_->Items()->Item(1)->Subject(), "saved on close");
}

// An item read from the store keeps no copy of itself until it changes:
// whichever way a change comes, Save stores it and a discard undoes it, also
// after an earlier Save.
TEST_F(ItemTest, EveryChangeOfAReadItemIsStoredOrDiscarded) {
  const Date nine = FromParts(2009, 1, 5, 9, 0, 0);
  // Each case pairs one way of changing the item with a reader that turns the affected value into
  // text, so one loop can compare before and after for all five.
  const struct {
    const char* what;
    std::function<void(AppointmentItem&, int)> change;
    std::function<std::string(AppointmentItem&)> read;
  } cases[] = {
      {"subject", [](AppointmentItem& i, int n) { i.SetSubject("s" + std::to_string(n)); },
       [](AppointmentItem& i) { return i.Subject(); }},
      {"property value",
       [](AppointmentItem& i, int n) { i.UserProperties()->Item("Project")->SetValue("p" + std::to_string(n)); },
       [](AppointmentItem& i) { return VariantText(i.UserProperties()->Item("Project")->Value()); }},
      {"property added", [](AppointmentItem& i, int n) { i.UserProperties()->Add("Extra" + std::to_string(n), kOlText); },
       [](AppointmentItem& i) { return std::to_string(i.UserProperties()->Count()); }},
      {"recurrence", [](AppointmentItem& i, int n) { i.GetRecurrencePattern()->SetInterval(n); },
       [](AppointmentItem& i) { return std::to_string(i.GetRecurrencePattern()->Interval()); }},
      {"start", [&](AppointmentItem& i, int n) { i.SetStart(AddMinutes(nine, n)); },
       [](AppointmentItem& i) { return std::to_string(platform::locale::ToMinutes(i.Start())); }},
  };
  // The stored item starts with a Project property so the property-value case has a value to
  // overwrite.
  auto made = Appointment("read", nine, 30);
  made->UserProperties()->Add("Project", kOlText)->SetValue(std::string("p0"));
  made->Save();
  // Reopening first means each item handed out is freshly read from the store with no pending
  // changes.
  auto read = [&] {
    Reopen();
    return AsAppointmentItem(calendar_->Items()->Item(1));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto item = read();
    const std::string stored = c.read(*item);
    c.change(*item, 1);
    // Change 1 is discarded and must read as stored. Change 2 is saved, then change 3 follows that
    // Save and is saved too, which checks that a second Save of the same read item still stores
    // its newest change.
    item->Close(kOlDiscard);
    EXPECT_EQ(c.read(*item), stored);
    c.change(*item, 2);
    item->Save();
    c.change(*item, 3);
    const std::string last = c.read(*item);
    item->Save();
    // The value is read through a fresh Reopen, so the comparison is against the store, not the
    // live object.
    EXPECT_EQ(c.read(*read()), last);
  }
}

TEST_F(ItemTest, ItemsAddGivesAClassOnlyWhenItIsKnown) {
  auto items = calendar_->Items();
  // Add with no class gives the folder's default class, an unpublished class falls back to it, and
  // a class made known with DefineFixtureClass is kept.
  EXPECT_EQ(items->Add()->MessageClass(), "IPM.Appointment");
  EXPECT_EQ(items->Add("IPM.Appointment.Unpublished")->MessageClass(), "IPM.Appointment");
  app_->DefineFixtureClass("IPM.Appointment.Fixture");
  EXPECT_EQ(items->Add("IPM.Appointment.Fixture")->MessageClass(), "IPM.Appointment.Fixture");
  // This default folder's items take IPM.Activity and cast to JournalItem but not to
  // AppointmentItem.
  auto journal = ns_->GetDefaultFolder(11)->Items();
  EXPECT_EQ(journal->Add()->MessageClass(), "IPM.Activity");
  EXPECT_NE(AsJournalItem(journal->Add()), nullptr);
  EXPECT_EQ(AsAppointmentItem(journal->Add()), nullptr);
}

TEST_F(ItemTest, UserPropertiesAreTypedAndFoundIgnoringCase) {
  auto item = Appointment("props", FromParts(2009, 1, 5, 9, 0, 0), 30);
  auto props = item->UserProperties();
  props->Add("Project", kOlText)->SetValue(std::string("Acme"));
  // A date property accepts text that parses as a date and stores it as a date.
  props->Add("Day", kOlDateTime)->SetValue(std::string("1/5/2009"));
  props->Add("ApplyPast", kOlYesNo)->SetValue(true);
  props->Add("Start", kOlDateTime)->SetValue(FromParts(2009, 1, 7, 17, 0, 0));  // a number, as a date
  // Names clash regardless of letter case, so adding "project" beside "Project" raises.
  EXPECT_THROW(props->Add("project", kOlText), Error);
  EXPECT_THROW(props->Item("Day")->SetValue(std::string("not a date")), Error);
  // Item returns null for an unknown name, while Required raises.
  EXPECT_EQ(props->Item("Missing"), nullptr);
  EXPECT_THROW(props->Required("Missing"), Error);
  item->Save();
  Reopen();
  auto stored = calendar_->Items()->Item(1)->UserProperties();
  EXPECT_EQ(std::get<std::string>(stored->Item("PROJECT")->Value()), "Acme");
  // The date set from text reads back as a VariantDate whose serial is midnight of that day.
  EXPECT_DOUBLE_EQ(std::get<platform::outlook::VariantDate>(stored->Item("Day")->Value()).serial, FromParts(2009, 1, 5));
  EXPECT_TRUE(std::get<bool>(stored->Item("ApplyPast")->Value()));
  // A date reads as a date: its text is the locale's general date.
  EXPECT_EQ(VariantText(stored->Item("Day")->Value()), "1/5/2009");
  // VariantText shows the time of day only when the date has one, while a plain double prints as a
  // number, so 39820.5 stays "39820.5".
  EXPECT_EQ(VariantText(stored->Item("Start")->Value()), "1/7/2009 5:00:00 PM");
  EXPECT_EQ(VariantText(Variant(39820.5)), "39820.5");
  auto fields = calendar_->FolderFields();
  // Four fields are expected, the same number as the user properties this item added.
  ASSERT_EQ(fields.size(), 4u);
}

}  // namespace
}  // namespace platform::outlook::testing
