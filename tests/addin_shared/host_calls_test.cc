/*
 * Tests HostCalls, which frees retired objects at once outside any call, but while a HostCall
 * scope is open holds them until the outermost scope closes. Tracked appends its name to ends when
 * destroyed, which gives the order of frees.
 */
#include "addin-shared/host_calls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records its own end, and can retire another object from its destructor.
struct Tracked {
  Tracked(std::vector<std::string>& ends, std::string name) : ends(ends), name(std::move(name)) {}
  // The name is recorded before next is retired, so a parent appears ahead of the child it hands
  // back.
  ~Tracked() {
    ends.push_back(name);
    if (calls != nullptr) calls->Retire(std::move(next));
  }
  std::vector<std::string>& ends;
  std::string name;
  HostCalls* calls = nullptr;
  std::unique_ptr<Tracked> next;
};

TEST(HostCallsTest, OutsideACallFreesAtOnce) {
  std::vector<std::string> ends;
  HostCalls calls;
  calls.Retire(std::make_unique<Tracked>(ends, "a"));
  EXPECT_EQ(ends, std::vector<std::string>{"a"});
  // Retiring a null pointer is accepted and frees nothing.
  calls.Retire(std::unique_ptr<Tracked>());  // nothing to free
  EXPECT_FALSE(calls.InCall());
}

TEST(HostCallsTest, FreesWhenTheOutermostCallEnds) {
  std::vector<std::string> ends;
  HostCalls calls;
  {
    HostCall outer(calls);
    {
      HostCall inner(calls);  // a nested host entry, such as an event pumped by a dialog
      calls.Retire(std::make_unique<Tracked>(ends, "a"));
    }
    // Closing the inner scope frees nothing, because the outer call is still open.
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(calls.InCall());
    calls.Retire(std::make_unique<Tracked>(ends, "b"));
  }
  // Both objects are freed when the outer scope ends, in the order they were retired.
  EXPECT_EQ(ends, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(calls.InCall());
}

TEST(HostCallsTest, WhatADestructorRetiresIsFreedInTheSamePass) {
  std::vector<std::string> ends;
  HostCalls calls;
  {
    HostCall call(calls);
    auto parent = std::make_unique<Tracked>(ends, "parent");
    parent->calls = &calls;
    parent->next = std::make_unique<Tracked>(ends, "child");
    calls.Retire(std::move(parent));
  }
  // The child, retired from inside the parent's destructor during the freeing pass, is also gone
  // by the time the scope has closed.
  EXPECT_EQ(ends, (std::vector<std::string>{"parent", "child"}));
}

}  // namespace
