#include "mailcapture/email_view_record.h"

#include <cstdio>

#include "common/value_bound.h"
#include "platform/locale/code_page.h"

namespace {

bool HoldsAt(const std::string& address) { return address.find('@') != std::string::npos; }

}  // namespace

std::string CleanField(std::string_view value) {
  // One pass does what the four replacements in turn do: a CR LF pair gives
  // one blank, any other CR or LF one, and so does "|".
  std::string text;
  text.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    text.push_back(c == '\r' || c == '\n' || c == '|' ? ' ' : c);
  }
  boundValueAt(text, 0);
  return text;
}

std::string RecordValue(std::string_view value) { return CleanField(platform::locale::ThroughCodePage(value)); }

std::string RecordSender(const std::string& address, const std::string& name) {
  return HoldsAt(address) ? address : name;
}

int64_t SecondsOfDay(platform::locale::Date instant) {
  platform::locale::DateParts parts = platform::locale::Split(instant);
  return int64_t{parts.hour} * 3600 + parts.minute * 60 + parts.second;
}

std::string EmailRecordFileName(platform::locale::Date instant) {
  platform::locale::DateParts parts = platform::locale::Split(instant);
  char name[64];
  std::snprintf(name, sizeof name, "tracker_email%04d%02d%02d.out", parts.year, parts.month, parts.day);
  return name;
}
