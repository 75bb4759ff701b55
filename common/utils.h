// Numbers in text, day numbers and day-dated files.
//
// A day number is an int yyyymmdd of a local calendar day (20080229). Every
// data file covers one day and carries it in its name: prefix + the eight
// digits + ".out", relative to the current directory. Times are 64-bit
// seconds since the epoch; `clockOffset` (set only by setTimeOffset, the
// granularizer's -D) is added wherever a time becomes a day number or
// seconds since midnight.
#pragma once

#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

#include "common/version.h"

TV_VERSION_RECORD(utils_h)

// The leading-integer reading of every numeric slot value and option: white
// space skipped, an optional sign, the digits up to the first other
// character; no digits give 0. Saturates at the 64-bit range.
int64_t leadingInteger(std::string_view text);
// The same, saturated to the int range (counts, levels, percentages).
int leadingInt(std::string_view text);

// Process-wide offset in seconds; 0 until setTimeOffset.
extern int64_t clockOffset;

// Makes the clock pretend to be at "%d-%d-%d %d:%d:%d" (2006-06-30 15:45:21)
// now. Returns false, changing nothing, when the text lacks any of the six
// numbers.
bool setTimeOffset(const std::string& text);

int dateOf(int64_t time);           // day number of time + clockOffset
int secondsSinceMidnight(int64_t time);  // of time + clockOffset, local time
int nextDate(int day);
int previousDate(int day);
bool isValidDate(int day);          // years 1900 to 2200, real months and days
int64_t dateToTime(int day);        // 12:00:00 local standard time of the day
int daysBetween(int later, int earlier);  // whole calendar days from `earlier` to `later`
std::string intToString(int64_t n);
// Writes n's decimal text over the text, whose storage serves again.
void assignInteger(std::string& text, int64_t n);
std::string dateString(int64_t time);  // intToString(dateOf(time))

// Opens `stream` on the input file `name` for reading (binary, shared with
// writers) without blocking: only a regular file or a pipe handed over by
// the caller. False, the stream closed, when it is missing or refused; a
// refusal (a FIFO, a device, a folder at the name) is traced and told once on
// standard error with the path and the reason, and *why receives it.
bool openInputFile(std::ifstream& stream, const std::string& name, const char* what, std::string* why = nullptr);

// Closes the stream and opens prefix + day + ".out" as an input file (see
// above); `name` receives that name. A missing file leaves the stream closed
// and is not reported.
void openDatedFile(std::ifstream& stream, int day, const std::string& prefix, std::string& name,
                   const char* what = "slot");

// Follows the dated files towards today: with the cursor before today, moves
// it day by day, opening each day's file, until one opens or today is
// reached (when none opened, the cursor goes back to the day before the last
// one tried, so the next call tries it again); with the cursor after today
// (the clock went back), opens today's file. True when the cursor was not on
// today and a change of file was tried.
bool openNextDatedFile(std::ifstream& stream, int& cursor, const std::string& prefix, std::string& name);

// Deletes from the current directory every prefix + 8 digits + ".out" whose
// day is valid and more than maxAge days before today. Never reports errors.
void cleanupOldFiles(int today, int maxAge, const std::string& prefix);
void removeIfOld(const std::string& name, int today, int maxAge, const std::string& prefix);
