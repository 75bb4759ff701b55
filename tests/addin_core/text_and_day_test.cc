/*
 * Tests TallyvaneUtils' address check, weekday lookup and date-time text through a fixture that
 * wires the utilities to a fake hub's log.
 */
#include <gtest/gtest.h>

#include "addin/core/tallyvane_utils.h"
#include "tests/addin_core/fake_hub.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

class TextAndDayTest : public AddInEnvironment {
 protected:
  TextAndDayTest() { utils_.Initialize(&hub_.log, &hub_); }
  FakeHub hub_;
  TallyvaneUtils utils_;
};

// Accepted: one '@' with a dot after it, even with spaces or nothing before it. Rejected: a second
// '@', no dot after the '@', nothing after it, or an empty string.
TEST_F(TextAndDayTest, SingleEmailAddress) {
  struct Case {
    const char* email;
    bool valid;
  } cases[] = {
      {"pat@example.com", true},      {"pat.smith@example", false}, {"a@b.c;d@e.f", false},
      {"a@b.c, d@e.f", false},        {"a@@b.c", false},            {"a@b@c.d", false},
      {"@example.com", true},         {"p a t@ex ample.com", true}, {"", false},
      {"pat@", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    EXPECT_EQ(utils_.IsValidEmail(c.email), c.valid);
  }
}

// Per the table, matching is case-sensitive and on part of a name: "" and "day" hit Sunday (1),
// "urs" hits Thursday (5), and "mon" or "Funday" give 8.
TEST_F(TextAndDayTest, WeekdayIndexAndDayTexts) {
  struct Case {
    const char* weekday;
    int32_t index;
  } weekdays[] = {{"Mon", 2}, {"Sunday", 1}, {"", 1}, {"day", 1}, {"urs", 5}, {"mon", 8}, {"Funday", 8}};
  for (const auto& c : weekdays) {
    SCOPED_TRACE(c.weekday);
    EXPECT_EQ(utils_.GetWeekdayIndex(c.weekday), c.index);
  }
  // Minutes since midnight become zero-padded HH:MM after the date: 545 is 9*60+5, giving "09:05".
  struct TimeCase {
    int32_t minutes;
    const char* text;
  } times[] = {{545, "1/5/2009 09:05"}, {0, "1/5/2009 00:00"}, {1439, "1/5/2009 23:59"}, {1020, "1/5/2009 17:00"}};
  for (const auto& c : times) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(utils_.ConvertToDateString("1/5/2009", c.minutes), c.text);
  }
}

}  // namespace
