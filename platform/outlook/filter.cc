/*
 * Reads Restrict and Find filter text into terms and turns those terms into SQL for the item
 * store. The parser walks the text once, keeping a position that every error message reports. Each
 * bracketed name is checked against kColumns, then against the item's own properties, and any
 * other name is a user property. The SQL builders take column names from the same kColumns and
 * number parameters in term order, so FilterSql, ImpliedStartBoundsSql and SearchSql must agree
 * with ParameterCount on each term.
 */
#include "platform/outlook/filter.h"

#include <strings.h>

#include <cctype>

#include "platform/locale/automation_date.h"
#include "platform/locale/date_parse.h"
#include "platform/outlook/error.h"
#include "platform/outlook/store_schema.h"

namespace platform::outlook {
namespace {

// More terms than any add-in writes; keeps the SQL (and its cache) small.
constexpr size_t kMaxTerms = 16;

// One searchable property: its name as filters write it, its term column, whether its value is a
// quoted date or True/False, and its column in the items table.
struct Column {
  const char* name;
  FilterColumn column;
  bool is_date;
  const char* sql;
};

const Column kColumns[] = {
    {"Start", FilterColumn::kStart, true, "start_min"},
    {"End", FilterColumn::kEnd, true, "end_min"},
    {"ReminderPlaySound", FilterColumn::kReminderPlaySound, false, "reminder_play_sound"},
    {"IsRecurring", FilterColumn::kIsRecurring, false, "is_recurring"},
};

// The item's own properties: a name among them is never a user property's.
// Only those of kColumns can be searched.
const char* const kItemProperties[] = {
    "AllDayEvent", "Body", "BusyStatus", "Categories", "Companies", "ConversationTopic", "CreationTime",
    "Duration", "EntryID", "HTMLBody", "Importance", "LastModificationTime", "Location", "MessageClass",
    "Mileage", "Organizer", "ReceivedTime", "ReminderSet", "SenderEmailAddress", "SenderName", "SentOn",
    "Subject", "To",
};

const char* OperatorSql(FilterOp op) {
  switch (op) {
    case FilterOp::kEqual: return "=";
    case FilterOp::kLess: return "<";
    case FilterOp::kLessOrEqual: return "<=";
    case FilterOp::kGreater: return ">";
    case FilterOp::kGreaterOrEqual: return ">=";
  }
  return "=";
}

class Parser {
 public:
  Parser(std::string_view text, const char* call) : text_(text), call_(call) {}

  Filter Parse() {
    Filter filter;
    SkipBlanks();
    if (AtEnd()) Fail("the filter is empty");
    for (;;) {
      // Checked before each term, so a sixteenth term is accepted and a seventeenth fails.
      if (filter.terms.size() == kMaxTerms) Fail("more than " + std::to_string(kMaxTerms) + " terms");
      filter.terms.push_back(Term());
      SkipBlanks();
      if (AtEnd()) return filter;
      // Anything after a term other than the end or "and", such as "or", fails here.
      if (!Keyword("and")) Fail("expected \"and\" or the end");
    }
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  [[noreturn]] void Fail(const std::string& why) const {
    Raise("Items", call_,
          "cannot read the filter \"" + std::string(text_) + "\": " + why + " (at character " +
              std::to_string(pos_ + 1) + ")");
  }

  // A word (letters only) equal to `word` in any case, followed by a blank.
  bool Keyword(const char* word) {
    size_t n = std::char_traits<char>::length(word);
    // Needs at least one character after the word, so a text ending in "and" does not match here
    // and Parse reports that it expected "and" or the end.
    if (text_.size() - pos_ <= n || strncasecmp(text_.data() + pos_, word, n) != 0) return false;
    char after = text_[pos_ + n];
    // A bracket may follow directly, as in "and[End]".
    if (!std::isspace(static_cast<unsigned char>(after)) && after != '[') return false;
    pos_ += n;
    SkipBlanks();
    return true;
  }

  FilterTerm Term() {
    if (Peek() != '[') Fail("expected [Property]");
    size_t close = text_.find(']', pos_);
    if (close == std::string_view::npos) Fail("the property name has no closing ]");
    std::string_view name = text_.substr(pos_ + 1, close - pos_ - 1);
    const Column* column = nullptr;
    for (const auto& c : kColumns) {
      // Compared by length first, because name is a view into the text and is not terminated at
      // the bracket.
      if (name.size() == std::char_traits<char>::length(c.name) && strncasecmp(name.data(), c.name, name.size()) == 0) {
        column = &c;
      }
    }
    // The position moves past ] before the user-property branch, so that branch's errors point
    // after the name.
    pos_ = close + 1;
    SkipBlanks();
    if (!column) return UserPropertyTerm(name);
    FilterOp op = Operator();
    SkipBlanks();
    FilterTerm term{column->column, op, 0, {}, {}};
    term.value = column->is_date ? DateValue() : BooleanValue(op);
    return term;
  }

  FilterTerm UserPropertyTerm(std::string_view name) {
    for (const char* own : kItemProperties) {
      if (name.size() == std::char_traits<char>::length(own) && strncasecmp(name.data(), own, name.size()) == 0) {
        Fail("[" + std::string(name) + "] cannot be searched");
      }
    }
    // Reached only for names outside both tables; a name of blanks only, like "[  ]", fails here.
    if (name.empty() || name.find_first_not_of(' ') == std::string_view::npos) Fail("the property name is empty");
    if (Operator() != FilterOp::kEqual) Fail("a user property is compared with = only");
    SkipBlanks();
    // The value field is 0 and unused here; the name and the quoted text go into property and
    // text.
    return {FilterColumn::kUserProperty, FilterOp::kEqual, 0, std::string(name), QuotedText()};
  }

  FilterOp Operator() {
    static const struct {
      const char* symbol;
      FilterOp op;
    } kOperators[] = {{"<=", FilterOp::kLessOrEqual}, {">=", FilterOp::kGreaterOrEqual},
                      {"<", FilterOp::kLess},         {">", FilterOp::kGreater},
                      {"=", FilterOp::kEqual}};
    // Tested first, because "<" would otherwise match and leave ">" as the value's first
    // character.
    if (text_.substr(pos_, 2) == "<>") Fail("the operator <> is not supported");
    for (const auto& o : kOperators) {
      size_t n = std::char_traits<char>::length(o.symbol);
      if (text_.substr(pos_, n) == o.symbol) {
        pos_ += n;
        return o.op;
      }
    }
    Fail("expected one of = < <= > >=");
  }

  // The text between a pair of quotes, double or single.
  std::string QuotedText() {
    char quote = Peek();
    if (quote != '"' && quote != '\'') Fail("a value must be quoted");
    // There is no escape: the value ends at the next quote of the same kind, so it cannot contain
    // that quote, though it may contain the other kind.
    size_t close = text_.find(quote, pos_ + 1);
    if (close == std::string_view::npos) Fail("the value has no closing quote");
    std::string value(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    return value;
  }

  int64_t DateValue() {
    const size_t start = pos_;
    const std::string value = QuotedText();
    try {
      return platform::locale::ToMinutes(platform::locale::ParseDateTime(value));
    } catch (const platform::locale::ParseError& e) {
      // Rewinds to the opening quote so the error gives the value's position rather than its end.
      pos_ = start;
      Fail(e.what());
    }
  }

  int64_t BooleanValue(FilterOp op) {
    if (op != FilterOp::kEqual) Fail("a True/False property is compared with = only");
    size_t start = pos_;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    std::string_view word = text_.substr(start, pos_ - start);
    if (word.size() == 4 && strncasecmp(word.data(), "true", 4) == 0) return 1;
    if (word.size() == 5 && strncasecmp(word.data(), "false", 5) == 0) return 0;
    pos_ = start;
    Fail("expected True or False");
  }

  std::string_view text_;
  const char* call_;
  size_t pos_ = 0;
};

}  // namespace

Filter ParseFilter(std::string_view text, const char* call) { return Parser(text, call).Parse(); }

int ParameterCount(const FilterTerm& term) { return term.column == FilterColumn::kUserProperty ? 2 : 1; }

std::string FilterSql(const Filter& filter, int first_parameter) {
  std::string sql;
  int parameter = first_parameter;
  for (const auto& term : filter.terms) {
    if (!sql.empty()) sql += " AND ";
    if (term.column == FilterColumn::kUserProperty) {
      // The items that carry the text, read first: the indexed property's
      // from its index, where the index's own condition says so.
      sql += "items.id IN (SELECT item_id FROM user_properties WHERE name = ?" + std::to_string(parameter) +
             " COLLATE NOCASE AND text_value = ?" + std::to_string(parameter + 1) + " COLLATE NOCASE";
      // When the term names the store's indexed property, in any case, the index's own condition
      // is added so the search can use that index.
      if (strcasecmp(term.property.c_str(), kIndexedUserProperty) == 0) {
        sql += " AND ";
        sql += kIndexedUserPropertySql;
      }
      sql += ')';
      // Two parameters, name then text: starting at ?2, a user term takes ?2 and ?3 and the next
      // term starts at ?4.
      parameter += 2;
      continue;
    }
    for (const auto& c : kColumns) {
      // Each column other than kUserProperty appears once in kColumns, so exactly one name is
      // appended.
      if (c.column == term.column) sql += c.sql;
    }
    sql += ' ';
    sql += OperatorSql(term.op);
    sql += " ?" + std::to_string(parameter++);
  }
  return sql;
}

std::string ImpliedStartBoundsSql(const Filter& filter, int first_parameter, std::string_view longest_sql) {
  std::string sql;
  int parameter = first_parameter;
  for (const auto& term : filter.terms) {
    // Counted for every term, skipped ones included, so the numbers line up with FilterSql's.
    const int this_parameter = parameter;
    parameter += ParameterCount(term);
    if (term.column != FilterColumn::kEnd) continue;
    // Only =, > and >= bound End from below, and = is treated like >=. Example: [End] >= x with x
    // as ?3 adds " AND start_min >= ?3 - (longest)".
    if (term.op == FilterOp::kLess || term.op == FilterOp::kLessOrEqual) continue;
    sql += term.op == FilterOp::kGreater ? " AND start_min > ?" : " AND start_min >= ?";
    sql += std::to_string(this_parameter);
    sql += " - (";
    sql += longest_sql;
    sql += ')';
  }
  return sql;
}

std::string SearchSql(const Filter& filter) {
  bool by_index = false;
  for (const auto& term : filter.terms) {
    // Set when any term names the indexed property, in any case.
    by_index |= term.column == FilterColumn::kUserProperty && strcasecmp(term.property.c_str(), kIndexedUserProperty) == 0;
  }
  // "+" keeps the folder's own indexes out of the plan, which would read all
  // its items and test each against the few the property's index gives.
  return std::string("SELECT id, start_min FROM items WHERE ") + (by_index ? "+folder_id" : "folder_id") +
         " = ?1 AND " + FilterSql(filter, 2) + ImpliedStartBoundsSql(filter, 2, kLongestItemSql);
}

}  // namespace platform::outlook
