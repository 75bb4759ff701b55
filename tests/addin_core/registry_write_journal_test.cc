#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "addin-shared/product_key.h"
#include "addin/core/registry_write_journal.h"
#include "addin/core/tallyvane_utils.h"
#include "platform/win/write_faults.h"
#include "tests/addin_core/fake_hub.h"
#include "tests/addin_shared/add_in_environment.h"
#include "tests/addin_shared/product_values.h"

namespace {

class RegistryWriteJournalTest : public AddInEnvironment {
 protected:
  RegistryWriteJournalTest() { utils_.Initialize(&hub_.log, &hub_); }
  ~RegistryWriteJournalTest() override { platform::win::SetWriteCheck(nullptr); }

  // The `n`-th registry write from now (1 = the next) is refused as a full
  // disk would refuse it.
  static void RefuseWrite(int n) {
    // Counted outside the check, which the registry may copy.
    auto count = std::make_shared<int>(0);
    platform::win::SetWriteCheck([n, count](std::string_view kind, std::string_view member) {
      if (kind != "Hive" || member != "Rename") return platform::win::WriteCheckAnswer{};
      return platform::win::WriteCheckAnswer{++*count == n ? EIO : 0, nullptr};
    });
  }
  static std::string Text(const char* name) {
    return RegistryDataText(RegistryRead(HKEY_CURRENT_USER, kProductKey, name, kRegistryAccessQuery));
  }

  FakeHub hub_;
  TallyvaneUtils utils_;
  RegistryWriteJournal journal_;
};

// A save that changes, creates, deletes, rewrites unchanged or is refused
// a value is put back to the key as it was, each value with its own type;
// a write made outside the save stays.
TEST_F(RegistryWriteJournalTest, ASaveIsPutBackToTheKeyAsItWas) {
  utils_.SetRegistryValue("Changed", "old");
  utils_.SetRegistryValue("Unchanged", "same");
  utils_.SetRegistryValue("Refused", "kept");
  utils_.SetRegistryValue("Untouched", "other");
  PutDword(HKEY_CURRENT_USER, kProductKey, "Deleted", 7);
  auto before = ProductValues(HKEY_CURRENT_USER);
  {
    RegistryWritesRecorded recorded(utils_, journal_);
    EXPECT_TRUE(utils_.SetRegistryValue("Changed", "new"));
    EXPECT_TRUE(utils_.SetRegistryValue("Created", "first time"));
    EXPECT_TRUE(utils_.DeleteRegistryValue("Deleted"));
    EXPECT_TRUE(utils_.SetBoolRegistryValue("Unchanged", true));
    EXPECT_TRUE(utils_.SetRegistryValue("Unchanged", "same"));
    RefuseWrite(1);
    EXPECT_FALSE(utils_.SetRegistryValue("Refused", "lost"));
  }
  utils_.SetRegistryValue("Outside", "stays");
  ASSERT_NE(ProductValues(HKEY_CURRENT_USER), before);
  EXPECT_TRUE(utils_.PutBackRegistryWrites(journal_));
  EXPECT_TRUE(journal_.Empty());
  before["Outside"] = ProductValues(HKEY_CURRENT_USER)["Outside"];
  EXPECT_EQ(ProductValues(HKEY_CURRENT_USER), before);
}

// A record another writer made after the save (a report sent meanwhile,
// its last-sent day stored) is that writer's, not the save's: it stays,
// and so does one it made between two saves, which the later save's
// put-back returns to.
TEST_F(RegistryWriteJournalTest, AValueAnotherWriterChangedIsPutBackAsThatWriterLeftIt) {
  utils_.SetRegistryValue("Daily Report Last Sent", "2/1/2024");
  utils_.SetRegistryValue("Report Type", "1");
  const auto save = [&](const char* last_sent, const char* type) {
    RegistryWritesRecorded recorded(utils_, journal_);
    utils_.SetRegistryValue("Daily Report Last Sent", last_sent);
    utils_.SetRegistryValue("Report Type", type);
  };
  save("3/10/2024", "2");
  utils_.SetRegistryValue("Report Type", "3");
  save("3/10/2024", "4");
  utils_.SetRegistryValue("Daily Report Last Sent", "3/11/2024");
  EXPECT_TRUE(utils_.PutBackRegistryWrites(journal_));
  EXPECT_EQ(Text("Daily Report Last Sent"), "3/11/2024");
  EXPECT_EQ(Text("Report Type"), "3");
}

// A schedule's address is written only once its last-sent day is stored.
// A put-back refused at the address stops there: the last-sent day put
// back without it would leave the address counting from a day long gone.
// The next put-back completes it.
TEST_F(RegistryWriteJournalTest, ARefusedPutBackStopsAtTheLastValueWrittenAndIsTriedAgain) {
  utils_.SetRegistryValue("Daily Report Last Sent", "2/1/2024");
  const auto before = ProductValues(HKEY_CURRENT_USER);
  {
    RegistryWritesRecorded recorded(utils_, journal_);
    utils_.SetRegistryValue("Daily Report Last Sent", "3/10/2024");
    utils_.SetRegistryValue("Daily Report Email Address", "boss@example.com");
  }
  const auto saved = ProductValues(HKEY_CURRENT_USER);
  RefuseWrite(1);
  EXPECT_FALSE(utils_.PutBackRegistryWrites(journal_));
  EXPECT_EQ(ProductValues(HKEY_CURRENT_USER), saved);
  EXPECT_FALSE(journal_.Empty());
  ASSERT_FALSE(hub_.log.lines.empty());
  EXPECT_EQ(hub_.log.lines.back().rfind("TLUtils PutBackRegistryWrites error registry error ", 0), 0u)
      << hub_.log.lines.back();
  EXPECT_NE(hub_.log.lines.back().find("putting back Daily Report Email Address"), std::string::npos)
      << hub_.log.lines.back();

  platform::win::SetWriteCheck(nullptr);
  EXPECT_TRUE(utils_.PutBackRegistryWrites(journal_));
  EXPECT_EQ(ProductValues(HKEY_CURRENT_USER), before);
}

// Writes made once the recording has ended, and a journal forgotten, put
// nothing back.
TEST_F(RegistryWriteJournalTest, OnlyTheRecordedWritesOfAJournalNotForgottenArePutBack) {
  { RegistryWritesRecorded recorded(utils_, journal_); }
  utils_.SetRegistryValue("Report In HTML", "false");
  EXPECT_TRUE(journal_.Empty());
  {
    RegistryWritesRecorded recorded(utils_, journal_);
    utils_.SetRegistryValue("Report Type", "2");
  }
  journal_.Forget();
  EXPECT_TRUE(utils_.PutBackRegistryWrites(journal_));
  EXPECT_EQ(Text("Report In HTML"), "false");
  EXPECT_EQ(Text("Report Type"), "2");
}

}  // namespace
