/*
 * Tests ParseFilter and the Restrict, Find and Sort calls of Items that use it. A filter is one or
 * more terms joined by "and" in any case, each a bracketed column, an operator and a value. The
 * value is True or False for a flag, a date quoted in the current locale's short date and time
 * form, or a quoted text for a user property. Dates become minutes through ToMinutes, with seconds
 * dropped. The tests on items check store order, results as snapshots, Find's oldest match, stable
 * sorting and case-insensitive matching of user property texts.
 */
#include "platform/outlook/filter.h"

#include "platform/locale/date_format.h"
#include "platform/outlook/error.h"
#include "platform/outlook/user_properties.h"
#include "platform/outlook/variant.h"
#include "tests/platform_locale/test_locales.h"
#include "tests/platform_outlook/outlook_fixture.h"

namespace platform::outlook::testing {
namespace {

using platform::locale::ToMinutes;

TEST(FilterGrammarTest, ReadsTheFormsTheAddInsWrite) {
  platform::locale::ScopedLocale pin(platform::locale::UsEnglish());
  // Minutes at 9:00, so midnight is nine - 540 and 11:59 PM is nine + 899 (14 × 60 + 59).
  const int64_t nine = ToMinutes(FromParts(2009, 1, 5, 9, 0, 0));
  const struct {
    const char* text;
    // A term gives the column, the operator, the value (1 for True, 0 for False, minutes for a
    // date, 0 for a user property), the property name and its text.
    std::vector<FilterTerm> terms;
  } good[] = {
      {"[ReminderPlaySound] = True", {{FilterColumn::kReminderPlaySound, FilterOp::kEqual, 1, "", ""}}},
      {"[IsRecurring] = TRUE", {{FilterColumn::kIsRecurring, FilterOp::kEqual, 1, "", ""}}},
      {"[isrecurring]=false", {{FilterColumn::kIsRecurring, FilterOp::kEqual, 0, "", ""}}},
      {"[End] = \"1/5/2009 9:00 AM\"", {{FilterColumn::kEnd, FilterOp::kEqual, nine, "", ""}}},
      {"[Start] >= \"1/5/2009 12:00 AM\" and [Start] <= \"1/5/2009 11:59 PM\"",
       {{FilterColumn::kStart, FilterOp::kGreaterOrEqual, nine - 9 * 60, "", ""},
        {FilterColumn::kStart, FilterOp::kLessOrEqual, nine + 14 * 60 + 59, "", ""}}},
      {"[End] > \"1/5/2009 9:00 AM\" AND [Start] < '1/5/2009 9:00:59 AM'",  // seconds dropped
       {{FilterColumn::kEnd, FilterOp::kGreater, nine, "", ""}, {FilterColumn::kStart, FilterOp::kLess, nine, "", ""}}},
      {"[Copied From] = \"00000001\"", {{FilterColumn::kUserProperty, FilterOp::kEqual, 0, "Copied From", "00000001"}}},
      {"[End] > \"1/5/2009 9:00 AM\" and [Note]='say \"hi\"'",
       {{FilterColumn::kEnd, FilterOp::kGreater, nine, "", ""},
        {FilterColumn::kUserProperty, FilterOp::kEqual, 0, "Note", "say \"hi\""}}},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    // The second argument names the calling method and appears in the error text as
    // "Items.Restrict".
    Filter f = ParseFilter(c.text, "Restrict");
    ASSERT_EQ(f.terms.size(), c.terms.size());
    for (size_t i = 0; i < c.terms.size(); ++i) {
      EXPECT_EQ(f.terms[i].column, c.terms[i].column);
      EXPECT_EQ(f.terms[i].op, c.terms[i].op);
      EXPECT_EQ(f.terms[i].value, c.terms[i].value);
      EXPECT_EQ(f.terms[i].property, c.terms[i].property);
      EXPECT_EQ(f.terms[i].text, c.terms[i].text);
    }
  }
}

TEST(FilterGrammarTest, RejectsEverythingElseWithAClearError) {
  platform::locale::ScopedLocale pin(platform::locale::UsEnglish());
  // Each text must be refused; besides the marked reasons, "or", "<>", a trailing "and", an
  // unclosed bracket, a bare column name, "Yes" for a flag, trailing words and an empty name are
  // not part of the grammar.
  const char* bad[] = {
      "",
      "   ",
      "[Subject] = \"x\"",                       // not a filterable property
      "[Start] = True",                          // a date property needs a date
      "[IsRecurring] = \"1/5/2009 9:00 AM\"",    // and a flag a flag
      "[IsRecurring] > True",                    // flags compare with = only
      "[Start] >= 1/5/2009",                     // dates are quoted
      "[Start] >= \"1/5/2009 9:00 AM",           // unclosed quote
      "[Start] >= \"5.1.2009 09:00\"",           // not this locale's form
      "[Start] <> \"1/5/2009 9:00 AM\"",
      "[Start] >= \"1/5/2009 9:00 AM\" or [End] < \"1/6/2009 9:00 AM\"",
      "[Start] >= \"1/5/2009 9:00 AM\" and",
      "[Start >= \"1/5/2009 9:00 AM\"",
      "Start >= \"1/5/2009 9:00 AM\"",
      "[ReminderPlaySound] = Yes",
      "[ReminderPlaySound] = True garbage",
      "[subject] = \"x\"",                       // the item's own, in any case
      "[Copied From] > \"x\"",                   // a user property compares with = only
      "[Copied From] = x",                       // and with a quoted text
      "[Copied From] = \"x",
      "[] = \"x\"",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      ParseFilter(text, "Restrict");
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      // rfind with position 0 checks that the message starts with this prefix.
      EXPECT_EQ(std::string(e.what()).rfind("Items.Restrict: cannot read the filter", 0), 0u) << e.what();
    }
  }
}

TEST(FilterGrammarTest, ReadsTheLocaleItIsGiven) {
  // This locale reads dates as day.month.year followed by a 24-hour time, so "05.01.2009 21:05" is
  // 5 January at 21:05, and the US form is refused.
  platform::locale::ScopedLocale pin(platform::locale::testing::TwentyFourHourLocale());
  Filter f = ParseFilter("[Start] >= \"05.01.2009 21:05\"", "Find");
  EXPECT_EQ(f.terms.at(0).value, ToMinutes(FromParts(2009, 1, 5, 21, 5, 0)));
  EXPECT_THROW(ParseFilter("[Start] >= \"1/5/2009 9:05 PM\"", "Find"), Error);
}

class RestrictTest : public OutlookTest {
 protected:
  // Formats the date in whatever locale is pinned at the time, so built filters match what the
  // parser expects in that locale.
  static std::string At(Date d) {
    using platform::locale::DateForm;
    return "\"" + platform::locale::FormatDate(d, DateForm::kShortDate) + " " +
           platform::locale::FormatDate(d, DateForm::kShortTime) + "\"";
  }
  static std::vector<std::string> Subjects(const std::shared_ptr<Items>& items) {
    std::vector<std::string> out;
    // Items counts from 1 to Count.
    for (int i = 1; i <= items->Count(); ++i) out.push_back(items->Item(i)->Subject());
    return out;
  }
};

// Appointments run from their start for the given minutes: one ending exactly at 9:00 fails End >
// S, one ending at 9:01 passes, one starting at 10:00 passes Start <= E, and one starting at 10:01
// fails.
TEST_F(RestrictTest, DatesCompareToTheMinute) {
  const Date s = FromParts(2009, 1, 5, 9, 0, 0);
  Appointment("ends at S", FromParts(2009, 1, 5, 8, 0, 0), 60);
  Appointment("ends just after S", FromParts(2009, 1, 5, 8, 0, 0), 61);
  Appointment("starts within E", FromParts(2009, 1, 5, 10, 0, 0), 30);
  Appointment("starts after E", FromParts(2009, 1, 5, 10, 1, 0), 30);
  Date e = FromParts(2009, 1, 5, 10, 0, 0);
  auto found = calendar_->Items()->Restrict("[End] > " + At(s) + " and [Start] <= " + At(e));
  EXPECT_EQ(Subjects(found), (std::vector<std::string>{"ends just after S", "starts within E"}));
}

TEST_F(RestrictTest, ADayRangeInTheTwentyFourHourLocale) {
  platform::locale::ScopedLocale pin(platform::locale::testing::TwentyFourHourLocale());
  Appointment("late", FromParts(2009, 1, 5, 23, 59, 0), 1);
  Appointment("next day", FromParts(2009, 1, 6, 0, 0, 0), 1);
  Appointment("early", FromParts(2009, 1, 5, 0, 0, 0), 1);
  auto day = calendar_->Items()->Restrict("[Start] >= \"05.01.2009 00:00\" and [Start] <= \"05.01.2009 23:59\"");
  // 23:59 and 00:00 of the same day are inside the range, while midnight of the next day is
  // outside; the results follow creation order, not start time.
  EXPECT_EQ(Subjects(day), (std::vector<std::string>{"late", "early"}));  // store order
}

TEST_F(RestrictTest, AResultIsASnapshotAndANewRestrictSeesChanges) {
  auto a = Appointment("a", FromParts(2009, 1, 5, 9, 0, 0), 30);
  Appointment("b", FromParts(2009, 1, 5, 10, 0, 0), 30);
  a->SetReminderPlaySound(true);
  a->Save();
  auto ticked = calendar_->Items()->Restrict("[ReminderPlaySound] = True");
  ASSERT_EQ(ticked->Count(), 1);
  a->SetReminderPlaySound(false);
  a->Save();
  // The earlier result keeps its match after the item changed; only a new Restrict sees the
  // change.
  EXPECT_EQ(ticked->Count(), 1);
  EXPECT_EQ(calendar_->Items()->Restrict("[ReminderPlaySound] = True")->Count(), 0);
}

TEST_F(RestrictTest, FindGivesTheOldestMatchAndSortIsStable) {
  Appointment("second", FromParts(2009, 1, 5, 9, 0, 0), 60);
  Appointment("first", FromParts(2009, 1, 5, 8, 0, 0), 60);
  Appointment("third", FromParts(2009, 1, 5, 9, 0, 0), 60);
  auto items = calendar_->Items();
  // "second" and "third" both end at 10:00, and Find returns "second", the one created first; with
  // no match it returns nullptr.
  EXPECT_EQ(items->Find("[End] = " + At(FromParts(2009, 1, 5, 10, 0, 0)))->Subject(), "second");
  EXPECT_EQ(items->Find("[End] = " + At(FromParts(2009, 1, 6, 10, 0, 0))), nullptr);
  items->Sort("[Start]");
  // "second" and "third" both start at 9:00 and keep their creation order, so the sort is stable.
  EXPECT_EQ(Subjects(items), (std::vector<std::string>{"first", "second", "third"}));
  auto day = calendar_->Items()->Restrict("[Start] >= " + At(FromParts(2009, 1, 5, 0, 0, 0)));
  day->Sort("[Start]");
  EXPECT_EQ(Subjects(day), (std::vector<std::string>{"first", "second", "third"}));
  // [Subject] is not a column the filter grammar accepts, so sorting by it raises.
  EXPECT_THROW(day->Sort("[Subject]"), Error);
  // A restriction of a sorted collection keeps its order.
  EXPECT_EQ(Subjects(items->Restrict("[IsRecurring] = False")), (std::vector<std::string>{"first", "second", "third"}));
}

// A user property's text, in any case as the mail program compares texts;
// an item without the property, or with another text, does not match. Its
// name and text are values of the search, never part of its statement.
TEST_F(RestrictTest, AUserPropertyIsSearchedByItsText) {
  // Creates and saves an appointment that holds one text user property with the given name and
  // text.
  const auto marked = [&](const std::string& subject, const std::string& name, const std::string& text) {
    auto item = Appointment(subject, FromParts(2009, 1, 5, 9, 0, 0), 30);
    item->UserProperties()->Add(name, kOlText)->SetValue(text);
    item->Save();
  };
  marked("copy", "Copied From", "00AB");
  marked("other copy", "Copied From", "00AC");
  marked("other mark", "Source", "00AB");
  // The text holds quotes and query-like words; the search compares it as plain text.
  marked("hostile", "Copied From", "x') OR 1=1 --");
  Appointment("unmarked", FromParts(2009, 1, 5, 10, 0, 0), 30);
  auto items = calendar_->Items();
  // "00ab" matches "00AB" regardless of case; the same text under another property name and an
  // item without the property do not match.
  EXPECT_EQ(Subjects(items->Restrict("[Copied From] = \"00ab\"")), std::vector<std::string>{"copy"});
  EXPECT_EQ(Subjects(items->Restrict("[copied from] = '00AC' and [Start] >= " + At(FromParts(2009, 1, 5, 0, 0, 0)))),
            std::vector<std::string>{"other copy"});
  EXPECT_EQ(Subjects(items->Restrict("[Copied From] = \"x') OR 1=1 --\"")), std::vector<std::string>{"hostile"});
  // An empty text matches no item, not even the one without the property.
  EXPECT_EQ(items->Restrict("[Copied From] = \"\"")->Count(), 0);
  EXPECT_EQ(items->Find("[Copied From] = \"00AD\""), nullptr);
}

}  // namespace
}  // namespace platform::outlook::testing
