// The value of a user property or a form control: empty, text, a number, a
// Boolean or a date.
#pragma once

#include <string>
#include <variant>

namespace platform::outlook {

// A date as Automation values carry it: days since 30 December 1899, the
// time of day as the fraction. Apart from a plain number, so that whoever
// reads the value knows it for a date.
struct VariantDate {
  double serial = 0;
  bool operator==(const VariantDate&) const = default;
};

using Variant = std::variant<std::monostate, std::string, double, bool, VariantDate>;

// User property types, as the object model numbers them.
constexpr int kOlText = 1;
constexpr int kOlDateTime = 5;
constexpr int kOlYesNo = 6;

// The value as text, by what it holds: a date in the general date form of
// the locale ("None" for no date), a Boolean as "True"/"False", empty as "".
std::string VariantText(const Variant& value);
// The same, taking the text out of a value that is no longer needed.
std::string VariantText(Variant&& value);

// Converts `value` for a property of `type`; throws Error ("Type mismatch")
// naming `where` when it cannot.
Variant CoerceVariant(const Variant& value, int type, const char* where);

// The value a new property of `type` starts with.
Variant EmptyValue(int type);

}  // namespace platform::outlook
