// The value of a user property or a form control: empty, text, a number or
// date (an Automation date), or a Boolean.
#pragma once

#include <string>
#include <variant>

namespace platform::outlook {

using Variant = std::variant<std::monostate, std::string, double, bool>;

// User property types, as the object model numbers them.
constexpr int kOlText = 1;
constexpr int kOlDateTime = 5;
constexpr int kOlYesNo = 6;

// The value as text: dates in the general date form of the locale, Booleans
// as "True"/"False", empty as "".
std::string VariantText(const Variant& value, int type);

// Converts `value` for a property of `type`; throws Error ("Type mismatch")
// naming `where` when it cannot.
Variant CoerceVariant(const Variant& value, int type, const char* where);

// The value a new property of `type` starts with.
Variant EmptyValue(int type);

}  // namespace platform::outlook
