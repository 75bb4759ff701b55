/*
 * Checks the shared event queue: a pump runs only events queued before it began, a handler may
 * pump again from inside, a throwing event reaches the error sink with its label while the pump
 * goes on, and Drain stops at its round limit. The fixture empties the queue and drops the sink
 * around each test.
 */
#include "platform/events/event_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace platform::events {
namespace {

class EventQueueTest : public ::testing::Test {
 protected:
  EventQueueTest() { Clear(); }
  ~EventQueueTest() override {
    Clear();
    SetErrorSink(nullptr);
  }
};

TEST_F(EventQueueTest, EventsPostedDuringAPumpWaitForTheNextOne) {
  std::vector<int> order;
  Post([&] {
    order.push_back(1);
    Post([&] { order.push_back(3); });
  });
  Post([&] { order.push_back(2); });
  // Two ran; event 3, posted during this pump, waits for the next one.
  EXPECT_EQ(PumpPending(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(Drain(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(EventQueueTest, AHandlerMayPumpReentrantly) {
  std::vector<int> order;
  Post([&] {
    order.push_back(1);
    PumpPending();  // a progress dialog inside a long operation
    order.push_back(3);
  });
  Post([&] { order.push_back(2); });
  Drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(EventQueueTest, AFailingEventGoesToTheSinkAndThePumpGoesOn) {
  std::string failed;
  SetErrorSink([&](const std::string& label, const std::string& what) { failed = label + ": " + what; });
  bool ran = false;
  Post([] { throw std::runtime_error("boom"); }, "ItemAdd");
  Post([&] { ran = true; });
  Drain();
  EXPECT_EQ(failed, "ItemAdd: boom");
  EXPECT_TRUE(ran);
}

TEST_F(EventQueueTest, DrainStopsAtTheRoundLimit) {
  std::function<void()> again = [&] { Post(again); };
  Post(again);
  // again reposts itself, so each round leaves one event behind; Drain(5) runs five rounds and one
  // event stays pending.
  EXPECT_EQ(Drain(5), 5u);
  EXPECT_EQ(PendingCount(), 1u);
}

}  // namespace
}  // namespace platform::events
