/*
 * Tests FaultInjector, whose rules are keyed by an item kind, a member name and optionally one
 * object. The Once, Times, Always and FromCall plans decide which calls to Check raise an Error
 * with the rule's number. Check also tallies every call under its names. An ExitAfterCall rule
 * ends the process once the named call has returned. Through the fixture's application, faults are
 * then aimed at saves, properties, collections, type tests and the application itself.
 */
#include "platform/outlook/fault_injection.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/outlook/error.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/recipients.h"
#include "tests/platform_outlook/outlook_fixture.h"

namespace platform::outlook::testing {
namespace {

// `fails` holds the expected outcome of each successive call; FromCall(3, ...) lets calls 1 and 2
// pass, giving {false, false, true, true}.
TEST(FaultInjectorTest, FailsOnTheCallsThePlanNames) {
  const struct {
    const char* plan;
    Fault fault;
    std::vector<bool> fails;  // per call, from the first
  } cases[] = {
      {"once", Fault::Once(-2147221233, "x"), {true, false, false, false}},
      {"twice", Fault::Times(2, 1, "x"), {true, true, false, false}},
      {"always", Fault::Always(1, "x"), {true, true, true, true}},
      {"from the third call", Fault::FromCall(3, 1, "x"), {false, false, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    // A fresh injector per case, so call counts do not carry over between plans.
    FaultInjector faults;
    faults.Inject("AppointmentItem", "Save", c.fault);
    for (bool expected : c.fails) {
      bool failed = false;
      try {
        faults.Check("AppointmentItem", "Save", nullptr);
      } catch (const Error& e) {
        failed = true;
        EXPECT_EQ(e.Number(), c.fault.number);
      }
      EXPECT_EQ(failed, expected);
      // A member with no rule never raises, however many calls its neighbour has had.
      EXPECT_NO_THROW(faults.Check("AppointmentItem", "Delete", nullptr));  // other members untouched
    }
  }
}

// Each call is counted under its names, also when they are read from a
// place that held other names before.
TEST(FaultInjectorTest, TalliesEachCallUnderTheNamesItGives) {
  FaultInjector faults;
  std::string kind = "MailItem", member = "Send";
  faults.Check(kind, member, nullptr);
  // The tally of "Send" stays right only if the injector kept its own copy of the name rather than
  // this storage.
  member.assign("Save");  // the same storage, another name
  faults.Check(kind, member, nullptr);
  faults.Check("MailItem", "Send", nullptr);
  EXPECT_EQ(faults.Count("MailItem", "Send"), 2);
  EXPECT_EQ(faults.Count("MailItem", "Save"), 1);
  // Three calls under two distinct kind and member pairs give two entries.
  EXPECT_EQ(faults.Calls().size(), 2u);
}

// The process ends after the rule's call has returned: the call's own work
// is done, nothing after it runs. A call that raised never returned.
TEST(FaultInjectorDeathTest, AnExitRuleEndsTheProcessOnceItsCallHasReturned) {
  // The first call passes and the second is held; the exit comes when `held` goes out of scope,
  // after its message, so "after the second call" is never printed and the exit code is 3.
  EXPECT_EXIT(
      {
        FaultInjector faults;
        faults.Inject("MailItem", "Send", Fault::ExitAfterCall(2));
        faults.Check("MailItem", "Send", nullptr);
        {
          auto held = faults.Check("MailItem", "Send", nullptr);
          std::cerr << "the second call runs\n";
        }
        std::cerr << "after the second call\n";
        std::exit(0);
      },
      ::testing::ExitedWithCode(3),
      "^the second call runs\n" + std::string(program_invocation_short_name) + ": the process ends after MailItem.Send");
  // The held call throws before it returns, so leaving it during the unwinding does not end the
  // process, which then exits with 0 and prints nothing.
  EXPECT_EXIT(
      {
        FaultInjector faults;
        faults.Inject("MailItem", "Send", Fault::ExitAfterCall(1));
        try {
          auto held = faults.Check("MailItem", "Send", nullptr);
          throw Error(kErrorCallFailed, "refused");
        } catch (const Error&) {
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

class InjectedFailureTest : public OutlookTest {};

TEST_F(InjectedFailureTest, ASaveFailsWithTheChosenErrorAndStoresNothing) {
  app_->Faults().Inject("AppointmentItem", "Save", Fault::Once(-2147467259, "the store is full"));
  auto item = AsAppointmentItem(calendar_->Items()->Add());
  try {
    item->Save();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), -2147467259);
    EXPECT_STREQ(e.what(), "the store is full");
  }
  EXPECT_EQ(calendar_->Items()->Count(), 0);
  item->Save();
  EXPECT_EQ(calendar_->Items()->Count(), 1);
}

TEST_F(InjectedFailureTest, AFaultCanAimAtOneObject) {
  auto a = Appointment("a", FromParts(2009, 1, 5, 9, 0, 0), 30);
  auto b = Appointment("b", FromParts(2009, 1, 5, 9, 0, 0), 30);
  // The last argument aims the rule at b alone; the same member on a is unaffected.
  app_->Faults().Inject("AppointmentItem", "EntryID", Fault::Always(1, "dead"), b.get());
  EXPECT_NO_THROW(a->EntryID());
  EXPECT_THROW(b->EntryID(), Error);
}

TEST_F(InjectedFailureTest, CollectionsAndTypeTestsCanFailToo) {
  auto mail = AsMailItem(app_->CreateItem(kOlMailItem));
  app_->Faults().Inject("Recipients", "Add", Fault::Once(-2147024809, "not resolved"));
  app_->Faults().Inject("Explorers", "Count", Fault::Once(1, "busy"));
  // "TypeOf" names the type test that AsMailItem performs.
  app_->Faults().Inject("MailItem", "TypeOf", Fault::Once(1, "gone"));
  app_->Faults().Inject("Application", "Version", Fault::Once(1, "no version"));
  EXPECT_THROW(mail->Recipients()->Add("a@example.com"), Error);
  EXPECT_THROW(app_->Explorers()->Count(), Error);
  EXPECT_THROW(AsMailItem(mail), Error);
  EXPECT_THROW(app_->Version(), Error);
  // Each rule was Once, so every second call goes through.
  EXPECT_NO_THROW(mail->Recipients()->Add("a@example.com"));
  EXPECT_EQ(app_->Explorers()->Count(), 0);
  EXPECT_EQ(AsMailItem(mail), mail);
  // Clears the rules so that none outlives the test in the fixture's application.
  app_->Faults().Clear();
}

}  // namespace
}  // namespace platform::outlook::testing
