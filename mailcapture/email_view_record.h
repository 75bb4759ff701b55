// One line of the day's e-mail record file, which the tracker's
// granularizer reads as slots in the pipe form:
//   |StartTime:<s>[|OutlookFolder:<f>]|OutlookTo:<to>|OutlookCc:<cc>
//   |OutlookFrom:<from>|OutlookSubject:<subject>|OutlookEntryID:<id>|
// (one line, ended by CR LF in the file). Values pass through the system's
// code page and are cleaned: line ends and "|" become blanks, so a value
// never adds a pair or a line; and each is held to the bound the tracker
// keeps (common/value_bound.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/locale/automation_date.h"

// CR LF, then LF, then CR, then "|" each replaced by one blank; nothing
// else changes but the cut of a value longer than the bound.
std::string CleanField(std::string_view value);

// A value as the record holds it: through the code page, then cleaned.
std::string RecordValue(std::string_view value);

// The sender: the address when it holds an at sign, else the name.
std::string RecordSender(const std::string& address, const std::string& name);

// Seconds since local midnight of `instant`, 0 to 86399.
int64_t SecondsOfDay(platform::locale::Date instant);

// "tracker_email" + yyyymmdd of `instant` + ".out".
std::string EmailRecordFileName(platform::locale::Date instant);
