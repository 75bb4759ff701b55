/*
 * Tests WholeNumber, which reads a signed 32-bit integer from text with optional surrounding
 * spaces and sign, and raises AutomationError 13 for unreadable text or 6 for a value outside the
 * int32 range.
 */
#include "addin/core/whole_number.h"

#include <gtest/gtest.h>

#include "addin-shared/step_error.h"

namespace {

TEST(WholeNumberTest, ReadsOrRaises) {
  struct Case {
    const char* text;
    int32_t value;
    int32_t error;  // 0: read; 13 type mismatch; 6 overflow
  } cases[] = {
      {"3600", 3600, 0},       {" 480 ", 480, 0},     {"-5", -5, 0},          {"+7", 7, 0},
      {"2147483647", 2147483647, 0}, {"-2147483648", INT32_MIN, 0}, {"2147483648", 0, 6},
      {"99999999999999999999999", 0, 6}, {"None", 0, 13}, {"", 0, 13}, {"  ", 0, 13},
      {"-", 0, 13},            {"12a", 0, 13},        {"1 2", 0, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A case expecting an error that returns instead fails the error check; the value is not
    // compared when it raises.
    try {
      EXPECT_EQ(WholeNumber(c.text), c.value);
      EXPECT_EQ(c.error, 0);
    } catch (const platform::office::AutomationError& e) {
      EXPECT_EQ(e.Number(), c.error);
    }
  }
}

}  // namespace
