#include "common/slot_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Lines of different shapes, so that each is built in storage another left.
const std::vector<std::string> kLines = {
    "|StartTime:1|EndTime:2|AppName:WINWORD|WindowText:A rather long window title - Microsoft Word|KeyEntry:x|",
    "|StartTime:3|EndTime:4|",
    "|B:1|A:2|B:3|",  // a key given twice keeps its later value
    "<slot><StartTime>5</StartTime><Subject>a &amp; b</Subject></slot>",
    "no keys at all",
    "|StartTime:6|EndTime:7|AppName:OUTLOOK|OutlookSubject:Budget review|OutlookFrom:Ann Smith <ann@example.com>|"
    "OutlookTo:Me <me@example.com>|HWND:3d0020|MouseMoves:26|",
};

TEST(SlotPoolTest, SlotsBuiltInLeftStorageEqualFreshOnes) {
  for (int round = 0; round < 3; ++round) {
    std::vector<std::pair<std::string, SlotPtr>> held;
    for (size_t i = 0; i < kLines.size(); ++i) {
      // Each round takes the lines in another order.
      const std::string& line = kLines[(i * (round + 1) + round) % kLines.size()];
      SlotPtr slot = slot_pool::fromLine(line);
      EXPECT_EQ(SlotMap(*slot), SlotMap(Slot(line))) << line;
      SlotPtr copy = slot_pool::copyOf(*slot);
      EXPECT_EQ(SlotMap(*copy), SlotMap(*slot)) << line;
      if (i % 2 == 0) held.emplace_back(line, slot);  // some stay held while others go
    }
    // Slots built later took nothing from the ones still held.
    for (const auto& [line, slot] : held) EXPECT_EQ(SlotMap(*slot), SlotMap(Slot(line))) << line;
  }
}

// A slot outlives the thread that made it, and goes back to the spares of
// the thread that lets it go.
TEST(SlotPoolTest, ASlotLivesOnAfterTheThreadThatMadeIt) {
  SlotPtr made;
  std::thread([&made] { made = slot_pool::fromLine(kLines[0]); }).join();
  EXPECT_EQ(SlotMap(*made), SlotMap(Slot(kLines[0])));
  made.reset();
  SlotPtr next = slot_pool::fromLine(kLines[1]);
  EXPECT_EQ(SlotMap(*next), SlotMap(Slot(kLines[1])));

  SlotPtr mine = slot_pool::fromLine(kLines[5]);
  std::thread([held = std::move(mine)]() mutable { held.reset(); }).join();
}

}  // namespace
