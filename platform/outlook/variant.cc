/*
 * Converts property values between the Variant alternatives, both to display text and to the one
 * alternative that a text, yes/no or date-time property stores. An empty Variant becomes the
 * type's starting value. A date-time property that was never set holds a fixed serial, which shows
 * as "None". Failures raise Error under the UserProperty kind and name the member passed as where.
 */
#include "platform/outlook/variant.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/locale/date_format.h"
#include "platform/locale/date_parse.h"
#include "platform/outlook/error.h"

namespace platform::outlook {
namespace {

// The date a date-time property holds when nothing was set ("None").
constexpr double kNoDate = 949998.0;  // 1 January 4501

// Compares characters after tolower, and both strings must end together, so "True" matches "true"
// but "truer" does not.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && b[i] == 0;
}

[[noreturn]] void Mismatch(const char* where, const char* wanted) {
  Raise("UserProperty", where, std::string("Type mismatch: the value is not ") + wanted);
}

}  // namespace

std::string VariantText(const Variant& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  if (const auto* date = std::get_if<VariantDate>(&value)) {
    // The no-date serial shows as "None" instead of a formatted date.
    return date->serial == kNoDate ? "None"
                                   : platform::locale::FormatDate(date->serial, platform::locale::DateForm::kGeneralDate);
  }
  if (const auto* d = std::get_if<double>(&value)) {
    char buffer[64];
    // %.15g gives up to 15 significant digits with no trailing zeros: 2.5 gives "2.5" and 3.0
    // gives "3".
    std::snprintf(buffer, sizeof buffer, "%.15g", *d);
    return buffer;
  }
  return "";
}

std::string VariantText(Variant&& value) {
  // Only the text alternative can be moved out; every other alternative is formatted as the const
  // overload does.
  if (auto* s = std::get_if<std::string>(&value)) return std::move(*s);
  return VariantText(std::as_const(value));
}

Variant CoerceVariant(const Variant& value, int type, const char* where) {
  // An empty input resets the property to its type's starting value instead of being converted.
  if (std::holds_alternative<std::monostate>(value)) return EmptyValue(type);
  switch (type) {
    case kOlText:
      return VariantText(value);
    case kOlYesNo:
      if (const auto* b = std::get_if<bool>(&value)) return *b;
      // Numbers and dates count as true when they are non-zero, so 0.0 is false and 2 is true.
      if (const auto* d = std::get_if<double>(&value)) return *d != 0;
      if (const auto* date = std::get_if<VariantDate>(&value)) return date->serial != 0;
      // Only the text alternative can remain here, since the empty case returned above.
      if (EqualsIgnoringCase(std::get<std::string>(value), "true")) return true;
      if (EqualsIgnoringCase(std::get<std::string>(value), "false")) return false;
      Mismatch(where, "True or False");
    case kOlDateTime:
      if (std::holds_alternative<VariantDate>(value)) return value;
      // A plain number is taken as a date serial as it stands.
      if (const auto* d = std::get_if<double>(&value)) return VariantDate{*d};
      if (const auto* s = std::get_if<std::string>(&value)) {
        try {
          return VariantDate{platform::locale::ParseDateTime(*s)};
        } catch (const platform::locale::ParseError& e) {
          // The parser's own message is kept after the "Type mismatch" prefix.
          Raise("UserProperty", where, std::string("Type mismatch: ") + e.what());
        }
      }
      Mismatch(where, "a date");
    default:
      Raise("UserProperty", where, "unknown property type " + std::to_string(type));
  }
}

Variant EmptyValue(int type) {
  switch (type) {
    case kOlYesNo: return false;
    case kOlDateTime: return VariantDate{kNoDate};
    // Any other type, unknown ones included, starts as empty text.
    default: return std::string();
  }
}

}  // namespace platform::outlook
