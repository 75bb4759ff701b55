/*
 * Tests the year, month and day pickers that TallyvaneUtils fills on a form, and the weekday
 * picker. It also tests reading a picked or typed date back and reading times from slot XML. Each
 * test starts with pickers filled by DateSelectorInit and a hub whose log records error lines.
 */
#include <gtest/gtest.h>

#include "addin/core/tallyvane_utils.h"
#include "platform/locale/automation_date.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/form.h"
#include "platform/xml/dom_document.h"
#include "tests/addin_core/fake_hub.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

using platform::locale::FromParts;

class DateSelectorsTest : public AddInEnvironment {
 protected:
  DateSelectorsTest() : form_("ReportForm") {
    utils_.Initialize(&hub_.log, &hub_);
    year_ = form_.Add<platform::ui::ComboBox>("YearCombo");
    month_ = form_.Add<platform::ui::ComboBox>("MonthCombo");
    day_ = form_.Add<platform::ui::ComboBox>("DayCombo");
    utils_.DateSelectorInit(*year_, *month_, *day_);
  }
  FakeHub hub_;
  TallyvaneUtils utils_;
  platform::ui::Form form_;
  std::shared_ptr<platform::ui::ComboBox> year_, month_, day_;
};

TEST_F(DateSelectorsTest, PickersListTheYearsMonthsAndDays) {
  // Now is in 2009.
  ASSERT_EQ(year_->ListCount(), 6);
  // Six years are listed, from three before the current year to two after: 2006 to 2011.
  EXPECT_EQ(year_->List(0), "2006");
  EXPECT_EQ(year_->List(5), "2011");
  ASSERT_EQ(month_->ListCount(), 12);
  EXPECT_EQ(month_->List(0), "Jan");
  EXPECT_EQ(day_->List(30), "31");
  utils_.DateSelectorToday(*year_, *month_, *day_);
  // Picking today selects 5 January 2009 in the three pickers, and reading them back gives that
  // date.
  EXPECT_EQ(utils_.DateSelectorGet(*year_, *month_, *day_), FromParts(2009, 1, 5));
}

TEST_F(DateSelectorsTest, ChosenDatesCarryOverAndBadTextsAreRefused) {
  struct Case {
    const char* year;
    int month_index;  // -1: typed, not picked
    const char* month_text;
    const char* day;
    platform::locale::Date date;  // 0: refused, with one error line
  } cases[] = {
      {"2008", 3, "Apr", "30", FromParts(2008, 4, 30)},
      {"2008", 3, "Apr", "31", FromParts(2008, 5, 1)},  // 31 April is 1 May
      {"2008", 1, "Feb", "29", FromParts(2008, 2, 29)},
      {"2008", -1, "Dec", "24", FromParts(2008, 12, 24)},
      {"2008", -1, "Month", "24", 0},  // not read as December 2007
      {"2008", -1, "", "24", 0},
      {"two", 0, "Jan", "1", 0},
      {"2008", 0, "Jan", "first", 0},
      {"99999", 0, "Jan", "1", 0},
  };
  // Each case sets the year and day texts, then either picks a month by index or clears the index
  // and types the month text. A refused date must return 0 and log exactly one line; an accepted
  // date must log nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << " " << c.month_text << " " << c.day);
    hub_.log.lines.clear();
    year_->SetText(c.year);
    day_->SetText(c.day);
    if (c.month_index >= 0) {
      month_->SetListIndex(c.month_index);
    } else {
      month_->SetListIndex(-1);
      month_->SetText(c.month_text);
    }
    EXPECT_EQ(utils_.DateSelectorGet(*year_, *month_, *day_), c.date);
    EXPECT_EQ(hub_.log.lines.size(), c.date == 0 ? 1u : 0u);
  }
  // The log is cleared for each case, so this line comes from the last case, "99999".
  EXPECT_EQ(hub_.log.lines[0].rfind("TLUtils DateSelectorToday error ", 0), 0u);
}

TEST_F(DateSelectorsTest, WeekdaysStartWithTheFirstDayOfTheWeek) {
  auto weekdays = form_.Add<platform::ui::ComboBox>("WeekdayCombo");
  utils_.WeekdaySelectorInit(*weekdays);
  ASSERT_EQ(weekdays->ListCount(), 7);
  // The list starts on Sunday and ends on Saturday, the environment's first and last days of the
  // week.
  EXPECT_EQ(weekdays->List(0), "Sunday");
  EXPECT_EQ(weekdays->List(6), "Saturday");
}

TEST_F(DateSelectorsTest, TimesOfSlotElements) {
  platform::xml::DOMDocument doc;
  ASSERT_TRUE(doc.loadXML("<slot><StartTime>3600</StartTime><AppName>Word</AppName></slot>"));
  const platform::locale::Date day = FromParts(2009, 1, 5);
  // 3600 seconds after midnight of 5 January is 01:00 that day.
  EXPECT_EQ(utils_.GetTimeFromXML(day, doc, "slot/StartTime"), FromParts(2009, 1, 5, 1, 0, 0));
  EXPECT_EQ(utils_.GetTextValue(doc, "slot/EndTime"), "None");
  EXPECT_TRUE(hub_.log.lines.empty());
  // The missing EndTime and the non-numeric AppName each log one line. The first line names the
  // "Type mismatch" and the path.
  EXPECT_EQ(utils_.GetTimeFromXML(day, doc, "slot/EndTime"), std::nullopt);
  EXPECT_EQ(utils_.GetTimeFromXML(day, doc, "slot/AppName"), std::nullopt);
  ASSERT_EQ(hub_.log.lines.size(), 2u);
  EXPECT_EQ(hub_.log.lines[0], "TLUtils GetGetFromXML error Type mismatch SelectSingleNode slot/EndTime");
}

}  // namespace
