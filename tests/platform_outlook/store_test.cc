#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/events/event_queue.h"
#include "platform/outlook/error.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/recurrence_pattern.h"
#include "platform/outlook/saved_together.h"
#include "platform/outlook/user_properties.h"
#include "platform/outlook/views.h"
#include "tests/platform_outlook/outlook_fixture.h"
#include "tests/support/second_user.h"

namespace platform::outlook::testing {
namespace {

class StoreTest : public OutlookTest {
 protected:
  std::string StorePath() const { return root_ + "/profiles/Test/store.sqlite"; }
};

// A file nobody may write, not even a user whom permissions do not stop,
// while this lives (or until Undo); made() is false where the file system
// or the user's rights allow no such file.
class ImmutableFile {
 public:
  explicit ImmutableFile(const std::string& path) {
    if (path.empty()) return;
    fd_ = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return;
    flags |= FS_IMMUTABLE_FL;
    made_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ~ImmutableFile() {
    Undo();
    if (fd_ >= 0) ::close(fd_);
  }
  bool made() const { return made_; }
  void Undo() {
    int flags = 0;
    if (!made_ || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return;
    flags &= ~FS_IMMUTABLE_FL;
    if (::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0) made_ = false;
  }

 private:
  int fd_ = -1;
  bool made_ = false;
};

TEST_F(StoreTest, ANewProfileHasTheDefaultFolders) {
  const struct {
    int number;
    const char* name;
    int item_type;
  } defaults[] = {{3, "Deleted Items", 0}, {4, "Outbox", 0},   {5, "Sent Items", 0}, {6, "Inbox", 0},
                  {9, "Calendar", 1},      {10, "Contacts", 2}, {11, "Journal", 4},   {12, "Notes", 5},
                  {13, "Tasks", 3},        {16, "Drafts", 0}};
  for (const auto& d : defaults) {
    SCOPED_TRACE(d.name);
    auto folder = ns_->GetDefaultFolder(d.number);
    EXPECT_EQ(folder->Name(), d.name);
    EXPECT_EQ(folder->DefaultItemType(), d.item_type);
    EXPECT_EQ(folder->FolderPath(), std::string("\\\\Personal Folders\\") + d.name);
  }
  EXPECT_THROW(ns_->GetDefaultFolder(7), Error);
  EXPECT_EQ(ns_->Folders()->Count(), 1);
}

TEST_F(StoreTest, EverythingSurvivesReopeningTheStore) {
  auto worklog = calendar_->Folders()->Add("Work Log", 9);
  std::string worklog_id = worklog->EntryID();
  auto item = AsAppointmentItem(worklog->Items()->Add());
  item->SetSubject("[Acme] Editor, notes");
  item->SetStart(FromParts(2009, 1, 5, 9, 0, 0));
  item->SetDuration(25);
  item->SetIsRecurring(true);
  item->GetRecurrencePattern()->SetDayOfWeekMask(2 | 8);
  item->UserProperties()->Add("Project", kOlText)->SetValue(std::string("Acme"));
  item->Save();
  std::string id = item->EntryID();
  auto view = worklog->Views()->Add("Tallyvane List", kOlTableView, 0);
  view->SetXML("<view><viewname>Tallyvane List</viewname></view>");
  view->Save();
  item.reset();
  worklog.reset();

  Reopen();
  auto found = ns_->GetItemFromID(id);
  auto reopened = AsAppointmentItem(found);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->Subject(), "[Acme] Editor, notes");
  EXPECT_EQ(reopened->Duration(), 25);
  EXPECT_TRUE(reopened->IsRecurring());
  EXPECT_EQ(reopened->GetRecurrencePattern()->DayOfWeekMask(), 10);
  EXPECT_EQ(std::get<std::string>(reopened->UserProperties()->Item("Project")->Value()), "Acme");
  auto folder = reopened->Parent();
  EXPECT_EQ(folder->EntryID(), worklog_id);
  EXPECT_EQ(folder->FolderPath(), "\\\\Personal Folders\\Calendar\\Work Log");
  EXPECT_EQ(folder->Views()->Item("Tallyvane List")->XML(), "<view><viewname>Tallyvane List</viewname></view>");
  EXPECT_EQ(folder->Views()->Item("Day/Week/Month")->ViewType(), kOlCalendarView);
}

// A new item's properties go into the store several rows a statement: each
// count around a statement's rows comes back whole and in order.
TEST_F(StoreTest, ANewItemKeepsEveryPropertyInOrder) {
  for (int count : {1, 16, 17, 33, 400}) {
    SCOPED_TRACE(count);
    auto item = AsAppointmentItem(calendar_->Items()->Add());
    item->SetSubject("Properties " + std::to_string(count));
    for (int i = 0; i < count; ++i) {
      const std::string name = "P" + std::to_string(i);
      if (i % 2 == 0) {
        item->UserProperties()->Add(name, kOlText)->SetValue(name + " value");
      } else {
        item->UserProperties()->Add(name, kOlYesNo)->SetValue(true);
      }
    }
    item->Save();
    const std::string id = item->EntryID();
    item.reset();
    Reopen();
    auto properties = AsAppointmentItem(ns_->GetItemFromID(id))->UserProperties();
    ASSERT_EQ(properties->Count(), count);
    for (int i = 0; i < count; ++i) {
      const std::string name = "P" + std::to_string(i);
      EXPECT_EQ(properties->Item(i + 1)->Name(), name);
      if (i % 2 == 0) {
        EXPECT_EQ(std::get<std::string>(properties->Item(i + 1)->Value()), name + " value");
      }
    }
  }
}

TEST_F(StoreTest, FolderIdsAreStoreLocalAndPathsFollowRenamesAndMoves) {
  auto other = ns_->AddStore("Business Contact Manager");
  auto projects = other->Folders()->Add("Business Projects", 11);
  auto first_default = ns_->Folders()->Item(1)->Folders()->Item(1);
  EXPECT_EQ(projects->EntryID(), first_default->EntryID());  // same number in another store
  EXPECT_NE(projects->StoreID(), first_default->StoreID());
  EXPECT_EQ(ns_->Folders()->Item("business contact manager")->Name(), "Business Contact Manager");
  EXPECT_THROW(ns_->Folders()->Item("Archive"), Error);

  auto log = calendar_->Folders()->Add("Log");
  log->SetName("Work Log");
  log->MoveTo(ns_->GetDefaultFolder(6));
  EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Inbox\\Work Log");
  EXPECT_THROW(ns_->GetDefaultFolder(6)->Folders()->Add("work log"), Error);  // names are unique
  EXPECT_THROW(ns_->Folders()->Add("Top"), Error);                            // stores are not folders
  EXPECT_THROW(log->MoveTo(projects), Error);                                 // nor leave their store
}

// The session keeps its folders' records between calls: what another
// connection commits shows at the next call all the same, also when one of
// the session's own commits came in between.
TEST_F(StoreTest, AFolderChangedByAnotherConnectionShowsAtTheNextCall) {
  auto log = calendar_->Folders()->Add("Log");
  auto unsaved = AsAppointmentItem(log->Items()->Add());
  EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Calendar\\Log");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(StorePath().c_str(), &db), SQLITE_OK);
  const auto other = [&](const char* sql) {
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  };
  other("UPDATE folders SET name = 'Diary' WHERE name = 'Calendar'");
  EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Diary\\Log");
  other("UPDATE folders SET name = 'Work Log' WHERE name = 'Log'");
  unsaved->Save();
  EXPECT_EQ(log->Name(), "Work Log");
  unsaved->Save();
  EXPECT_EQ(log->Name(), "Work Log");
  other("UPDATE folders SET name = 'Journal' WHERE name = 'Work Log'");
  EXPECT_EQ(log->Name(), "Journal");
  log->SetName("Log");
  EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Diary\\Log");
  other("UPDATE folders SET parent_id = (SELECT id FROM folders WHERE name = 'Inbox') WHERE name = 'Log'");
  EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Inbox\\Log");
  other("DELETE FROM folders WHERE name = 'Log'");
  EXPECT_THROW(log->Name(), Error);
  sqlite3_close(db);
}

// The session's WAL hook takes over SQLite's checkpoint after a commit:
// many commits leave a WAL of about the threshold's pages, not of all
// they wrote.
// A save of a stored item writes over the properties that changed, in
// place; the others stay as stored.
TEST_F(StoreTest, ChangedPropertiesOfAStoredItemAreWrittenInPlace) {
  auto item = AsAppointmentItem(calendar_->Items()->Add());
  item->SetSubject("Changed in place");
  for (const char* name : {"A", "B", "C", "D"}) item->UserProperties()->Add(name, kOlText)->SetValue(std::string(name));
  item->Save();
  item->UserProperties()->Item("B")->SetValue(std::string("b changed"));
  item->UserProperties()->Item("D")->SetValue(std::string());
  item->Save();
  const std::string id = item->EntryID();
  item.reset();
  Reopen();
  auto properties = AsAppointmentItem(ns_->GetItemFromID(id))->UserProperties();
  ASSERT_EQ(properties->Count(), 4);
  const char* const names[] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(properties->Item(i + 1)->Name(), names[i]);
  EXPECT_EQ(std::get<std::string>(properties->Item("A")->Value()), "A");
  EXPECT_EQ(std::get<std::string>(properties->Item("B")->Value()), "b changed");
  EXPECT_EQ(std::get<std::string>(properties->Item("C")->Value()), "C");
  EXPECT_EQ(std::get<std::string>(properties->Item("D")->Value()), "");
}

// Rewriting an item's properties asks SQLite for no block as large as a
// page cache's first bulk allocation of 20 pages: made and freed within
// the statement at every such save, it grew and trimmed the heap each time.
TEST_F(StoreTest, RewritingPropertiesTakesNoPageCacheInBulk) {
  auto item = AsAppointmentItem(calendar_->Items()->Add());
  item->SetSubject("Rewritten");
  item->UserProperties()->Add("Description", kOlText)->SetValue(std::string("first"));
  item->Save();
  int current = 0, largest = 0;
  ASSERT_EQ(sqlite3_status(SQLITE_STATUS_MALLOC_SIZE, &current, &largest, 1), SQLITE_OK);
  item->UserProperties()->Item("Description")->SetValue(std::string("second"));
  item->Save();
  ASSERT_EQ(sqlite3_status(SQLITE_STATUS_MALLOC_SIZE, &current, &largest, 0), SQLITE_OK);
  EXPECT_GT(largest, 0);
  EXPECT_LT(largest, 20 * 4096);
}

TEST_F(StoreTest, ManyCommitsLeaveTheWalNearTheCheckpointThreshold) {
  for (int i = 0; i < 1500; ++i) Appointment("item " + std::to_string(i), FromParts(2009, 1, 5, 9, 0, 0), 30);
  struct stat st {};
  ASSERT_EQ(::stat((StorePath() + "-wal").c_str(), &st), 0);
  // SQLite's default threshold of 1000 pages of 4 KiB, each with its frame
  // header, and room for the commit that passed it.
  EXPECT_LT(st.st_size, 1100 * (4096 + 24));
}

// Inside saves made together the session goes on using the folders'
// records it keeps: each read shows what another connection committed
// before the saves began, and what the saves themselves changed, which a
// dropped group takes back with it.
TEST_F(StoreTest, InsideSavesMadeTogetherAFolderReadsAsTheStoreHoldsIt) {
  auto log = calendar_->Folders()->Add("Log");
  EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Calendar\\Log");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(StorePath().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE folders SET name = 'Diary' WHERE name = 'Calendar'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    SavedTogether together(*calendar_);
    EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Diary\\Log");
    log->SetName("Work Log");
    EXPECT_EQ(log->Name(), "Work Log");
    EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Diary\\Work Log");
  }
  EXPECT_EQ(log->Name(), "Log");
  {
    SavedTogether together(*calendar_);
    log->SetName("Work Log");
    EXPECT_EQ(log->Name(), "Work Log");
    together.Commit();
  }
  EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Diary\\Work Log");
  Reopen();
  EXPECT_EQ(calendar_->Folders()->Item("Work Log")->FolderPath(), "\\\\Personal Folders\\Diary\\Work Log");
}

TEST_F(StoreTest, AnUnreadableStoreRaisesOnIdsFoldersAndItems) {
  ns_->SetStoreReadable(calendar_, false);
  EXPECT_THROW(calendar_->EntryID(), Error);
  EXPECT_THROW(calendar_->Folders(), Error);
  EXPECT_THROW(calendar_->Items(), Error);
  EXPECT_EQ(calendar_->Name(), "Calendar");
  ns_->SetStoreReadable(calendar_, true);
  EXPECT_NO_THROW(calendar_->EntryID());
}

TEST_F(StoreTest, AStoreOfANewerSchemaIsRefused) {
  calendar_.reset();
  ns_.reset();
  app_.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(StorePath().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  try {
    Application::Open("Test");
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("newer version (schema 99"), std::string::npos) << e.what();
  }
}

// A store the user may not write is refused with the reason, before SQLite
// makes anything beside it (a WAL index as unwritable as the store would
// keep failing it once it is writable again); writable, it opens whole.
TEST_F(StoreTest, AStoreThatCannotBeWrittenIsRefusedAndLeftAsItWas) {
  Appointment("kept", FromParts(2009, 1, 5, 9, 0, 0), 30);
  calendar_.reset();
  ns_.reset();
  app_.reset();
  const auto beside = [&] {
    struct stat st {};
    return ::stat((StorePath() + "-shm").c_str(), &st) == 0 || ::stat((StorePath() + "-wal").c_str(), &st) == 0;
  };
  ASSERT_FALSE(beside());
  ASSERT_EQ(::chmod(StorePath().c_str(), 0400), 0);
  // The owner's permissions hold no one with the right to pass over them:
  // for such a user the file is made immutable.
  ImmutableFile immutable(::geteuid() == 0 ? StorePath() : "");
  if (::geteuid() == 0 && !immutable.made()) GTEST_SKIP() << "no file can be made unwritable here";
  try {
    Application::Open("Test");
    ADD_FAILURE() << "an unwritable store was opened";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("store.sqlite: the file cannot be written"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(beside());
  immutable.Undo();
  ASSERT_EQ(::chmod(StorePath().c_str(), 0600), 0);
  Reopen();
  EXPECT_EQ(calendar_->Items()->Count(), 1);
  auto item = AsAppointmentItem(calendar_->Items()->Add());
  item->SetSubject("after");
  EXPECT_NO_THROW(item->Save());
}

// SQLite takes the write-ahead log beside a store for the store's newest
// pages. One that another user left in the profile folder while it was open
// to others would put that user's items into the work log, for good at the
// next checkpoint: the store is refused, naming it, and keeps its own items.
TEST_F(StoreTest, AWriteAheadLogOfAnotherUserBesideTheStoreIsRefused) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  Appointment("kept", FromParts(2009, 1, 5, 9, 0, 0), 30);
  calendar_.reset();
  ns_.reset();
  app_.reset();
  // The other user's log: a copy of the store changed in WAL mode, taken
  // while its connection is open, before a checkpoint empties it.
  const std::string copy = root_ + "/other-copy.sqlite";
  std::filesystem::copy_file(StorePath(), copy);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "UPDATE items SET subject = 'the other user''s'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::string planted = StorePath() + "-wal";
  std::filesystem::copy_file(copy + "-wal", planted);
  sqlite3_close(db);
  ASSERT_EQ(::chown(planted.c_str(), other.uid(), other.gid()), 0);
  try {
    Application::Open("Test");
    ADD_FAILURE() << "a store with another user's write-ahead log was opened";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("store.sqlite-wal belongs to another user"), std::string::npos) << e.what();
  }
  std::filesystem::remove(planted);
  Reopen();
  auto items = calendar_->Items();
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(AsAppointmentItem(items->Item(1))->Subject(), "kept");
}

// A store written before the indexes on item length and recurrence and the
// records table existed opens as it is, keeps its schema version, and
// gains them, and loses the indexes they replace; its items are found as
// before.
TEST_F(StoreTest, AStoreFromBeforeTheLaterObjectsGainsThem) {
  Appointment("kept", FromParts(2009, 1, 5, 9, 0, 0), 30);
  Appointment("week", FromParts(2009, 1, 1, 9, 0, 0), 7 * 1440);
  auto series = Appointment("series", FromParts(2009, 1, 2, 9, 0, 0), 30);
  series->SetIsRecurring(true);
  series->Save();
  series.reset();
  const auto ask = [&](const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(StorePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sql;
    const int64_t answer = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return answer;
  };
  calendar_.reset();
  ns_.reset();
  app_.reset();
  const char* later =
      "SELECT count(*) FROM sqlite_master WHERE name IN ('items_folder_long', 'items_folder_recurring_only', "
      "'records')";
  const char* retired =
      "SELECT count(*) FROM sqlite_master WHERE name IN ('items_folder_length', 'items_folder_recurring')";
  ASSERT_EQ(ask(later), 3);
  ASSERT_EQ(ask(retired), 0);
  // As a store stood before: the later objects missing, or the indexes
  // they replace made, as an older program makes them.
  for (bool made_by_older_program : {false, true}) {
    SCOPED_TRACE(made_by_older_program ? "made by an older program" : "from before");
    calendar_.reset();
    ns_.reset();
    app_.reset();
    if (!made_by_older_program) {
      ask("DROP INDEX items_folder_long");
      ask("DROP INDEX items_folder_recurring_only");
      ask("DROP TABLE records");
      ASSERT_EQ(ask(later), 0);
    }
    ask("CREATE INDEX items_folder_length ON items(folder_id, end_min - start_min)");
    ask("CREATE INDEX items_folder_recurring ON items(folder_id, is_recurring)");
    ASSERT_EQ(ask(retired), 2);
    Reopen();
    EXPECT_EQ(ask(later), 3);
    EXPECT_EQ(ask(retired), 0);
    EXPECT_EQ(ask("PRAGMA user_version"), 1);
    auto ending = calendar_->Items()->Restrict("[End] > \"1/5/2009 9:00 AM\"");
    ASSERT_EQ(ending->Count(), 2);
    EXPECT_EQ(ending->Item(1)->Subject(), "kept");
    EXPECT_EQ(ending->Item(2)->Subject(), "week");
    auto recurring = calendar_->Items()->Restrict("[IsRecurring] = True");
    ASSERT_EQ(recurring->Count(), 1);
    EXPECT_EQ(recurring->Item(1)->Subject(), "series");
  }
}

// Programs that open a new profile at the same moment all find it whole:
// one makes the store and its default folders, the others wait and use it.
// The store is its owner's alone.
TEST_F(StoreTest, ANewStoreOpenedByManyAtOnceIsMadeOnceAndPrivate) {
  constexpr int kOpeners = 6;
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kOpeners; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);  // else no opener would see the start
      ::close(ready[0]);
      char byte = 0;
      ::write(ready[1], &byte, 1);
      ::read(go[0], &byte, 1);  // all start together
      try {
        auto app = Application::Open("Race");
        ::_exit(app->GetNamespace("MAPI")->Folders()->Count() == 1 ? 0 : 2);
      } catch (const std::exception& e) {
        fprintf(stderr, "opener: %s\n", e.what());
        ::_exit(1);
      }
    }
    children.push_back(pid);
  }
  for (int i = 0; i < kOpeners; ++i) {
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);  // every opener waits at the start
  }
  ::close(go[1]);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (int fd : {ready[0], ready[1], go[0]}) ::close(fd);
  struct stat st {};
  ASSERT_EQ(::stat((root_ + "/profiles/Race/store.sqlite").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Application::Open("Race")->GetNamespace("MAPI")->Folders()->Count(), 1);
}

TEST_F(StoreTest, AProfileNameCannotLeaveTheProfilesFolder) {
  for (const char* name : {"", "..", "../escape", "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Application::Open(name), Error);
  }
}

}  // namespace
}  // namespace platform::outlook::testing

namespace platform::outlook::testing {
namespace {

// Every item the session ever touched used to leave an entry behind; a long
// run over many items must keep only the ones still held.
TEST_F(OutlookTest, SessionForgetsItemsNobodyHolds) {
  auto items = calendar_->Items();
  for (int i = 0; i < 2000; ++i) {
    auto item = AsAppointmentItem(items->Add());
    item->SetSubject("item " + std::to_string(i));
    item->Save();
    // The ItemAdd events nobody listens to hold their items until drained.
    if (i % 100 == 0) platform::events::Clear();
  }
  platform::events::Clear();
  for (int i = 1; i <= items->Count(); ++i) EXPECT_FALSE(items->Item(i)->Subject().empty());
  auto held = items->Item(1);
  EXPECT_LT(app_->TrackedItemCount(), 600u);
  EXPECT_EQ(items->Item(1), held);
}

}  // namespace
}  // namespace platform::outlook::testing
