// Restrict and Find filters, exactly in the forms the add-ins write:
//   [Prop] op value { and [Prop] op value }
// Prop: Start or End (a quoted date-time in the locale's short date and
// short time) or ReminderPlaySound or IsRecurring (True or False, any case,
// compared with "="), or the name of a user property (a quoted text,
// compared with "=" as the mail program compares texts, in any case; an
// item without the property does not match). op: = < <= > >=. "and" in any
// case. Dates compare at whole minutes. The item's own properties that are
// not listed cannot be searched. Anything else raises an Error that says
// what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::outlook {

enum class FilterColumn { kStart, kEnd, kReminderPlaySound, kIsRecurring, kUserProperty };
enum class FilterOp { kEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

struct FilterTerm {
  FilterColumn column;
  FilterOp op;
  int64_t value;  // whole minutes for dates, 0/1 for Booleans
  // A user property term's name and text.
  std::string property;
  std::string text;
};

struct Filter {
  std::vector<FilterTerm> terms;
};

// `call` names the member in the error ("Restrict", "Find").
Filter ParseFilter(std::string_view text, const char* call);

// "column op ?N" for each term, joined by " AND ", numbering parameters from
// `first_parameter`; column names and operators come from fixed tables only.
// A user property term takes two parameters, its name and its text, and
// reads the table `user_properties` of the items searched as `items`; that
// of the store's indexed user property reads its index.
std::string FilterSql(const Filter& filter, int first_parameter);
// The number of parameters FilterSql gives `term`.
int ParameterCount(const FilterTerm& term);

// The search of a folder's items by `filter`: their ids and starts, the
// folder's id as parameter 1 and the filter's from 2. A filter that names
// the store's indexed user property starts from that index, as it holds
// few items, and reads each of them by its id, never the folder's items.
std::string SearchSql(const Filter& filter);

// What each lower bound on End implies for Start, given `longest_sql`, an SQL
// expression for the longest End - Start of the items searched: "[End] > x"
// means start_min > x - longest ("=" and ">=" likewise with >=). Each is
// " AND start_min op ?N - (longest_sql)" on FilterSql's parameter numbers;
// "" when no term bounds End from below. The bounds change no result: they
// let the store seek on Start where End alone would read every later item.
std::string ImpliedStartBoundsSql(const Filter& filter, int first_parameter, std::string_view longest_sql);

}  // namespace platform::outlook
