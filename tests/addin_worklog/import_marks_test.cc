#include "addin/worklog/import_marks.h"

#include <gtest/gtest.h>

TEST(ImportMarksTest, ReadsEveryWellFormedText) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"", ""},
      {"20061213_36300", "20061213_36300"},
      {"20061213_36300|20061214_01800", "20061213_36300|20061214_01800"},
      {"|20061212_64800|20061213_36300", "20061212_64800|20061213_36300"},
      {"20061213_00005|20061213_00009", "20061213_00005"},  // a day's first entry counts
      {"20240311_86400|20240312_00000", "20240311_86400|20240312_00000"},  // midnight at either end
      {"20241027_90000", "20241027_90000"},  // the end of a day the clock went back
      {"20241027_99999", "20241027_99999"},  // beyond it, lines after a clock set back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto marks = ImportMarks::Parse(c.text);
    ASSERT_TRUE(marks.has_value());
    EXPECT_EQ(marks->Text(), c.written);
  }
  EXPECT_EQ(ImportMarks::Parse("|20061212_64800|20061213_36300")->Find(20061212), 64800);
}

TEST(ImportMarksTest, RefusesAnythingElse) {
  for (const char* text : {"|", "20061213_3630", "20061213-36300", "2006121_363000", "20061213_36300|",
                           "20061213_36300||20061214_01800", "20061213_9999x", "20061213_100000", "garbage",
                           "20061213_36300\n", "\x01\x02"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ImportMarks::Parse(text).has_value());
  }
}

TEST(ImportMarksTest, SetMovesInPlaceAndRemoveDropsTheDay) {
  ImportMarks marks = *ImportMarks::Parse("20240309_00100|20240310_00200");
  marks.Set(20240309, 500);
  marks.Set(20240311, 123456);  // beyond what a mark holds: the most it holds
  EXPECT_EQ(marks.Text(), "20240309_00500|20240310_00200|20240311_99999");
  marks.Remove(20240310);
  EXPECT_EQ(marks.Text(), "20240309_00500|20240311_99999");
}
