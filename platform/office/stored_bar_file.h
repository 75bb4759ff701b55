// The stored command bars of item windows kept per profile in a text file,
// so that what one session left in them (an add-in's bar, a hidden
// "Standard") is there in the next, as the mail program keeps them.
//
// Format: one line per bar ("bar" and its fields) followed by one line per
// control ("control", its depth below the bar, then its fields); fields are
// separated by tabs, and a field's tab, newline, carriage return, comma and
// percent sign are written as %09, %0A, %0D, %2C and %25. A combo box's
// entries are one field, joined by commas. Pictures are kept by path and
// loaded again when read; one that no longer loads is dropped.
#pragma once

#include <string>
#include <vector>

#include "platform/office/bar_spec.h"

namespace platform::office {

std::string FormatStoredBars(const std::vector<BarSpec>& bars);
// Raises AutomationError (kErrInvalidCall) naming the line for text that
// is not such a file.
std::vector<BarSpec> ParseStoredBars(const std::string& text);

// The set kept at `path`: `fallback` when there is no file. Only a regular
// file of the user's is read, without blocking; any other (a FIFO, a link,
// another user's file) or one that cannot be read is left where it is and
// `fallback` used. A file that was read but does not parse is renamed to
// `path` + ".bad" and `fallback` used. `problem` then says what happened
// (else it is emptied).
std::vector<BarSpec> LoadStoredBars(const std::string& path, const std::vector<BarSpec>& fallback,
                                    std::string* problem);
// Writes the set to `path` through a temporary file, synced, and one rename
// (ReplaceFile), so the file is always whole, also after a crash of the
// machine; false, the file left as it was, when it could not be written.
bool SaveStoredBars(const std::string& path, const std::vector<BarSpec>& bars);

}  // namespace platform::office
