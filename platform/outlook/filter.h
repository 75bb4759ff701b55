// Restrict and Find filters, exactly in the forms the add-ins write:
//   [Prop] op value { and [Prop] op value }
// Prop: Start or End (a quoted date-time in the locale's short date and
// short time) or ReminderPlaySound or IsRecurring (True or False, any case,
// compared with "="). op: = < <= > >=. "and" in any case. Dates compare at
// whole minutes. Anything else raises an Error that says what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::outlook {

enum class FilterColumn { kStart, kEnd, kReminderPlaySound, kIsRecurring };
enum class FilterOp { kEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

struct FilterTerm {
  FilterColumn column;
  FilterOp op;
  int64_t value;  // whole minutes for dates, 0/1 for Booleans
};

struct Filter {
  std::vector<FilterTerm> terms;
};

// `call` names the member in the error ("Restrict", "Find").
Filter ParseFilter(std::string_view text, const char* call);

// "column op ?N" for each term, joined by " AND ", numbering parameters from
// `first_parameter`; column names and operators come from fixed tables only.
std::string FilterSql(const Filter& filter, int first_parameter);

// What each lower bound on End implies for Start, given `longest_sql`, an SQL
// expression for the longest End - Start of the items searched: "[End] > x"
// means start_min > x - longest ("=" and ">=" likewise with >=). Each is
// " AND start_min op ?N - (longest_sql)" on FilterSql's parameter numbers;
// "" when no term bounds End from below. The bounds change no result: they
// let the store seek on Start where End alone would read every later item.
std::string ImpliedStartBoundsSql(const Filter& filter, int first_parameter, std::string_view longest_sql);

}  // namespace platform::outlook
