#include "common/recycling_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <thread>

namespace {

struct Record {
  int64_t a, b, c;
};

TEST(RecyclingAllocatorTest, AFreedBlockServesTheNextRecordOfItsSize) {
  RecyclingAllocator<Record> records;
  Record* first = records.allocate(1);
  records.deallocate(first, 1);
  Record* second = records.allocate(1);
  EXPECT_EQ(second, first);
  // Arrays are not kept: they come from the heap and go back to it.
  Record* many = records.allocate(3);
  EXPECT_NE(many, first);
  records.deallocate(many, 3);
  records.deallocate(second, 1);
}

// Blocks cross threads both ways and outlive the thread that made them; a
// thread's spares go with it (the sanitizer build's leak check sees to the
// rest).
TEST(RecyclingAllocatorTest, BlocksCrossThreadsAndOutliveThem) {
  using Records = std::list<Record, RecyclingAllocator<Record>>;
  Records made;
  std::thread([&made] {
    for (int i = 0; i < 100; ++i) made.push_back({i, i, i});
  }).join();
  int64_t sum = 0;
  for (const Record& r : made) sum += r.a;
  EXPECT_EQ(sum, 4950);

  Records mine(50, Record{1, 2, 3});
  std::thread([given = std::move(mine)]() mutable { given.clear(); }).join();
  made.clear();
  made.push_back({7, 8, 9});
  EXPECT_EQ(made.front().c, 9);
}

}  // namespace
